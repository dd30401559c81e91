// Every program notices that its standard output or error did not take what it wrote (/dev/full,
// a full file system, a pipe whose reader is gone) and exits 1 with one line that says so, where
// each exited 0 before; a command that sent something to the service first says what it sent.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ChildProcess.h"
#include "support/Instrumented.h"
#include "support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using orvid::testing::ChildOptions;
using orvid::testing::ChildOutcome;

// Under a sanitizer a screen's whole run takes minutes; the end of every program is the same check,
// run here on the quick commands.
using orvid::testing::kInstrumented;

const std::string kOrvid = std::string(ORVID_BINARY_DIR) + "/bin/orvid";
const std::string kSandbox = std::string(ORVID_BINARY_DIR) + "/bin/orvid-sandbox";
const std::string kPassport = std::string(ORVID_SOURCE_DIR) + "/data/samples/passport-mar.jpg";
const std::string kSelfie = std::string(ORVID_SOURCE_DIR) + "/data/samples/selfie.mp4";
const std::string kFace = std::string(ORVID_SOURCE_DIR) + "/tests/data/faces/Paul.jpeg";
const std::string kNoSpace = "cannot write to standard output: No space left on device";

std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::string lastLine(const std::string& text) {
    if (text.size() < 2 || text.back() != '\n') return {};
    const std::size_t start = text.find_last_of('\n', text.size() - 2) + 1;  // 0 when a single line
    return text.substr(start, text.size() - 1 - start);
}

// A descriptor the test opened for a child's standard output, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The writing end of a pipe whose reading end is already closed.
int pipeWithoutReader() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
    ::close(ends[0]);
    return ends[1];
}

class OutputFaults : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder.path().empty()); }

    std::string at(const std::string& name) const { return (folder.path() / name).string(); }

    ChildOptions options() const {
        return ChildOptions()
            .set("ORVID_DOCUMENTS_DIR", at("documents"))
            .remove("ORVID_PARAMS_URL")
            .set("QT_QPA_PLATFORM", "offscreen")
            .killAfter(std::chrono::seconds(300));
    }

    ChildOutcome run(const std::string& program, const std::vector<std::string>& args,
                     const ChildOptions& how) const {
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), args.begin(), args.end());
        return orvid::testing::runChild(argv, how);
    }

    const orvid::testing::TemporaryFolder folder{"orvid-output-faults"};
};

TEST_F(OutputFaults, AResultThatStandardOutputDoesNotTakeExitsOneWithOneLine) {
    struct Case {
        std::string program;
        std::vector<std::string> args;
        std::string line;       // the last line of standard error
        std::size_t lines = 1;  // of standard error in all
        bool screen = false;    // a whole screen's run
    };
    const std::vector<Case> cases = {
        {kOrvid, {"help"}, "orvid: " + kNoSpace},
        {kOrvid, {"--version"}, "orvid: " + kNoSpace},
        {kOrvid, {"help", "scan"}, "orvid: " + kNoSpace},
        {kOrvid, {"types", "--json"}, "orvid types: " + kNoSpace},
        // configure says first where its sandbox listens, as it always does.
        {kOrvid, {"configure", "--sandbox", "--json"}, "orvid configure: " + kNoSpace, 2},
        {kOrvid, {"faces", kFace}, "orvid faces: " + kNoSpace},
        {kOrvid, {"ocr", kFace}, "orvid ocr: " + kNoSpace},
        {kOrvid, {"read", "--type", "03mar", kPassport}, "orvid read: " + kNoSpace},
        // The upload has gone out: the line says so.
        {kOrvid,
         {"scan", "--type", "03mar", "--sandbox", "--out", at("scan"), kPassport},
         "orvid scan: " + kNoSpace + " (the extracted data was uploaded)",
         1,
         true},
        {kOrvid,
         {"selfie", "--sandbox", "--moves", "04", "--out", at("selfie"), kSelfie},
         "orvid selfie: " + kNoSpace + " (the selfie was sent to the face matching)",
         1,
         true},
        {kOrvid,
         {"verify", "--type", "03mar", "--sandbox", "--moves", "04", "--out", at("verify"), kPassport,
          "--selfie", kSelfie},
         "orvid verify: " + kNoSpace +
             " (the extracted data was uploaded; the selfie was sent to the face matching)",
         1,
         true},
        {kSandbox, {"--help"}, "orvid-sandbox: " + kNoSpace},
        {kSandbox, {"--version"}, "orvid-sandbox: " + kNoSpace},
        // Nobody learns the port of a sandbox whose "listening" line is lost: it does not serve.
        {kSandbox, {"--port", "0"}, "orvid-sandbox: " + kNoSpace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fs::path(c.program).filename().string() + " " + c.args.front());
        if (kInstrumented && c.screen) continue;
        const Descriptor full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
        ASSERT_GE(full.get(), 0);
        // A sandbox that serves on is stopped, and fails.
        const auto time = c.program == kSandbox ? std::chrono::seconds(30) : std::chrono::seconds(300);
        const ChildOutcome outcome = run(c.program, c.args, options().outputTo(full.get()).killAfter(time));
        EXPECT_FALSE(outcome.timedOut);
        EXPECT_EQ(outcome.exitStatus, 1) << outcome.err;
        EXPECT_EQ(lastLine(outcome.err), c.line) << outcome.err;
        EXPECT_EQ(lineCount(outcome.err), c.lines) << outcome.err;
    }
}

TEST_F(OutputFaults, APipeWithoutReaderOrAnUnwritableStandardErrorIsAFailureToo) {
    // Ended by SIGPIPE before, without a word.
    const Descriptor pipe(pipeWithoutReader());
    ASSERT_GE(pipe.get(), 0);
    const ChildOutcome closed = run(kOrvid, {"types", "--json"}, options().outputTo(pipe.get()));
    EXPECT_EQ(closed.signal, 0);
    EXPECT_EQ(closed.exitStatus, 1);
    EXPECT_EQ(closed.err, "orvid types: cannot write to standard output: Broken pipe\n");

    // configure writes where its sandbox listens on standard error, and exited 0 without it.
    const ChildOutcome quiet =
        run(kOrvid, {"configure", "--sandbox", "--json"}, options().errorInto("/dev/full"));
    EXPECT_EQ(quiet.exitStatus, 1);
    EXPECT_NE(quiet.out.find("\"configured\": true"), std::string::npos) << quiet.out;
}

// A result written into a file on a full disk left an empty file and exit 0. A small file system,
// filled up, is mounted where the test may (in a user and mount namespace of its own).
TEST_F(OutputFaults, AResultOnAFullFileSystemExitsOne) {
    const std::string unshare = "/usr/bin/unshare";
    if (!fs::exists(unshare)) GTEST_SKIP() << "no unshare to mount a small file system with";
    fs::create_directories(at("mount"));
    const std::string script = R"sh(
        mnt=$1; report=$2; shift 2
        mount -t tmpfs -o size=64k orvid-full "$mnt" || exit 77
        head -c 1048576 /dev/zero > "$mnt/filler" 2>/dev/null
        "$@" > "$mnt/result.json"
        status=$?
        echo "$status $(wc -c < "$mnt/result.json")" > "$report"
        exit $status)sh";
    const ChildOutcome outcome = run(unshare,
                                     {"--user", "--map-root-user", "--mount", "/bin/sh", "-c", script, "sh",
                                      at("mount"), at("report"), kOrvid, "types", "--json"},
                                     options());
    if (!fs::exists(at("report"))) GTEST_SKIP() << "no small file system could be mounted: " << outcome.err;
    std::ifstream report(at("report"));
    int status = -1;
    long bytes = -1;
    report >> status >> bytes;
    EXPECT_EQ(status, 1);
    EXPECT_EQ(bytes, 0);
    EXPECT_EQ(outcome.err, "orvid types: " + kNoSpace + "\n");
}

}  // namespace
