// The progress line of the long commands: on a terminal it is rewritten in place and taken away at
// the end; in captured output (a pipe, a log) it never appears.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace orvid::testing {
namespace {

using namespace std::chrono_literals;

const std::string kPage = std::string(ORVID_SOURCE_DIR) + "/tests/blackbox/mrz/set/td3-fra/clean.jpg";

struct LongCommand {
    std::vector<std::string> args;
    std::string progress;  // how each of its progress lines starts
};

// Runs `orvid ARGS` without a stored configuration.
ChildOutcome orvid(const std::vector<std::string>& args, ChildOptions options = {}) {
    char pattern[] = "/tmp/orvid-progress-XXXXXX";
    if (!mkdtemp(pattern)) return {};
    std::vector<std::string> argv = {std::string(ORVID_BINARY_DIR) + "/bin/orvid"};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildOutcome run = runChild(argv, options.set("ORVID_DOCUMENTS_DIR", pattern).remove("ORVID_PARAMS_URL"));
    std::filesystem::remove_all(pattern);
    return run;
}

TEST(ProgressLine, OnATerminalIsRewrittenInPlaceAndTakenAwayAndNeverReachesAPipe) {
    const std::vector<LongCommand> commands = {
        {{"ocr", kPage}, "\rorvid ocr: reading " + kPage + ": "},
        {{"read", "--type", "03fra", kPage}, "\rorvid read: "},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.args.front());
        const ChildOutcome piped = orvid(command.args);
        ASSERT_EQ(piped.exitStatus, 0) << piped.err;
        EXPECT_EQ(piped.err.find_first_of("\r\033"), std::string::npos) << piped.err;

        const ChildOutcome shown = orvid(command.args, ChildOptions().errorToTerminal());
        ASSERT_EQ(shown.exitStatus, 0) << shown.err;
        EXPECT_EQ(shown.out, piped.out);
        // The line waits a second before it appears: a run of two has shown it.
        if (shown.took > 2s) {
            EXPECT_EQ(shown.err.rfind(command.progress, 0), 0u) << shown.err;
        }
        const std::size_t last = shown.err.rfind(command.progress);
        if (last == std::string::npos) continue;
        const std::size_t end = shown.err.find("\033[K", last);
        ASSERT_NE(end, std::string::npos) << shown.err;
        // No line feed inside a progress line, and the last one is cleared before anything else.
        EXPECT_EQ(shown.err.find('\n'), std::string::npos) << shown.err;
        EXPECT_EQ(shown.err.substr(end + 3, 4), "\r\033[K") << shown.err;
    }
}

}  // namespace
}  // namespace orvid::testing
