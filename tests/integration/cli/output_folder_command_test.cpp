// Where the commands write their images: an --out that cannot take them is told in one line before
// anything is read or sent, and an image that cannot be written says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SandboxServer.h"
#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using orvid::testing::ChildOptions;
using orvid::testing::ChildOutcome;

const std::string kPage = std::string(ORVID_SOURCE_DIR) + "/tests/blackbox/mrz/set/td3-fra/clean.jpg";
const std::string kClip = std::string(ORVID_SOURCE_DIR) + "/data/samples/selfie.mp4";

class OutputFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        std::string error;
        ASSERT_TRUE(sandbox.start(&error)) << error;
    }
    void TearDown() override { sandbox.stop(); }

    std::string at(const std::string& name) const { return (folder.path() / name).string(); }

    ChildOutcome orvid(const std::vector<std::string>& args) const {
        std::vector<std::string> argv = {std::string(ORVID_BINARY_DIR) + "/bin/orvid"};
        argv.insert(argv.end(), args.begin(), args.end());
        return orvid::testing::runChild(argv, ChildOptions()
                                                  .set("ORVID_DOCUMENTS_DIR", at("documents"))
                                                  .remove("ORVID_PARAMS_URL")
                                                  .set("QT_QPA_PLATFORM", "offscreen")
                                                  .killAfter(std::chrono::seconds(300)));
    }

    const orvid::testing::TemporaryFolder folder{"orvid-output-folder"};
    orvid::sandbox::SandboxServer sandbox;
};

// The document was uploaded (its holder's data included), then the result thrown away for want of
// a folder: the folder is checked first, so nothing reaches the service.
TEST_F(OutputFolder, AnOutThatIsAFileIsRefusedBeforeAnythingIsSent) {
    std::ofstream(at("a file")) << "not a folder";
    const std::string url = sandbox.url("/get_parameters");
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    const std::vector<Case> cases = {
        {{"scan", "--type", "03fra", "--url", url, "--out", at("a file"), kPage},
         "orvid scan: cannot write images into '" + at("a file") + "': "},
        {{"scan", "--type", "03fra", "--url", url, "--out", at("a file") + "/inside", kPage},
         "orvid scan: cannot write images into '" + at("a file") + "/inside': "},
        {{"selfie", "--url", url, "--out", at("a file"), kClip},
         "orvid selfie: cannot write images into '" + at("a file") + "': "},
        {{"verify", "--type", "03fra", "--url", url, "--out", at("a file"), kPage, "--selfie", kClip},
         "orvid verify: cannot write images into '" + at("a file") + "': "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " --out " + c.args[c.args.size() - 2]);
        const ChildOutcome run = orvid(c.args);
        EXPECT_EQ(run.exitStatus, 1) << run.err;
        EXPECT_EQ(run.err.rfind(c.line, 0), 0u) << run.err;
        EXPECT_GT(run.err.size(), c.line.size() + 1) << "the reason is said: " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(sandbox.received().empty()) << sandbox.received().front().path;
    }
}

// A full disk: the side image's name leads to /dev/full, which takes the file but none of its bytes.
TEST_F(OutputFolder, AnImageThatCannotBeWrittenSaysWhy) {
    fs::create_directories(at("out"));
    std::error_code error;
    fs::create_symlink("/dev/full", at("out/03-1.jpg"), error);
    ASSERT_FALSE(error) << error.message();
    const ChildOutcome run = orvid({"scan", "--type", "03fra", "--sandbox", "--out", at("out"), kPage});
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_NE(run.err.find("orvid scan: cannot write '" + at("out/03-1.jpg") + "': No space left on device\n"),
              std::string::npos)
        << run.err;
}

}  // namespace
