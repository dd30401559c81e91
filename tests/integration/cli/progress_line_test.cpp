// The progress line of the long commands: on a terminal it is rewritten in place and taken away at
// the end; in captured output (a pipe, a log) it never appears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"

namespace orvid::testing {
namespace {

using namespace std::chrono_literals;

const std::string kPage = std::string(ORVID_SOURCE_DIR) + "/tests/blackbox/mrz/set/td3-fra/clean.jpg";

struct LongCommand {
    std::vector<std::string> args;
    std::string progress;  // how each of its progress lines starts
    // Whether it surely reads the page, the same each time: a screen films a picture for a time,
    // and reads fewer frames of it on a busy machine.
    bool deterministic = true;
};

// Runs `orvid ARGS` without a stored configuration, in a folder of its own.
ChildOutcome orvid(std::vector<std::string> args, ChildOptions options = {}) {
    const TemporaryFolder folder("orvid-progress");
    for (auto& arg : args)
        if (arg == "FOLDER") arg = folder.string();
    std::vector<std::string> argv = {std::string(ORVID_BINARY_DIR) + "/bin/orvid"};
    argv.insert(argv.end(), args.begin(), args.end());
    return runChild(argv, options.set("ORVID_DOCUMENTS_DIR", folder.string())
                              .remove("ORVID_PARAMS_URL")
                              .set("QT_QPA_PLATFORM", "offscreen"));
}

// Each progress line is rewritten in place, on one line, and the last is taken away.
void expectRewrittenAndTakenAway(const std::string& err, const std::string& progress) {
    std::size_t end = std::string::npos;
    for (std::size_t at = err.find(progress); at != std::string::npos; at = err.find(progress, end)) {
        end = err.find("\033[K", at);
        ASSERT_NE(end, std::string::npos) << err;
        EXPECT_EQ(err.substr(at, end - at).find('\n'), std::string::npos) << err;
    }
    if (end != std::string::npos) {
        EXPECT_EQ(err.substr(end + 3, 4), "\r\033[K") << err;
    }
}

TEST(ProgressLine, OnATerminalIsRewrittenInPlaceAndTakenAwayAndNeverReachesAPipe) {
    std::vector<LongCommand> commands = {
        {{"ocr", kPage}, "\rorvid ocr: reading " + kPage + ": "},
        {{"read", "--type", "03fra", kPage}, "\rorvid read: "},
        {{"scan", "--type", "03fra", "--sandbox", "--out", "FOLDER", kPage}, "\rside 03 (1): ", false},
    };
#if defined(ORVID_SANITIZE_THREAD)
    // Under the thread checker one command shows the line's thread at work; the others run it alike.
    commands.resize(1);
#endif
    for (const auto& command : commands) {
        SCOPED_TRACE(command.args.front());
        const ChildOutcome piped = orvid(command.args);
        EXPECT_EQ(piped.err.find_first_of("\r\033"), std::string::npos) << piped.err;

        const ChildOutcome shown = orvid(command.args, ChildOptions().errorToTerminal());
        if (command.deterministic) {
            EXPECT_EQ(piped.exitStatus, 0) << piped.err;
            EXPECT_EQ(shown.exitStatus, 0) << shown.err;
            EXPECT_EQ(shown.out, piped.out);
        }
        // The line waits a second before it appears: a run of two has shown it.
        if (shown.took > 2s) {
            EXPECT_NE(shown.err.find(command.progress), std::string::npos) << shown.err;
        }
        expectRewrittenAndTakenAway(shown.err, command.progress);
    }
}

}  // namespace
}  // namespace orvid::testing
