// Each fault of an input is told in one line saying why, with the same exit status in every
// command: a folder, a name holding a line break or an escape sequence, a video without a frame,
// a picture above the size read, a file that is neither, a bad address, an unreachable service,
// an --out folder that is a file (an image that cannot be written: output_files_command_test).
// A JPEG with a damaged stretch is read without libjpeg's warnings reaching standard error.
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

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class InputFaults : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        fs::create_directories(at("a folder"));
        write(at("notes\nline.jpg"), "not a picture");
        write(at("red\x1b[31m.jpg"), "not a picture");
        write(at("text.jpg"), "not a picture");
        write(at("empty.jpg"), "");
        fs::copy_file(std::string(ORVID_SOURCE_DIR) + "/tests/integration/cli/fixtures/zero-frames.mp4",
                      at("zero-frames.mp4"));
        // A real JPEG's header, then zeros up to 300 MB (a sparse file).
        fs::copy_file(kPage, at("huge.jpg"));
        fs::resize_file(at("huge.jpg"), 300u << 20);
        // Bytes slipped in before the end marker: libjpeg warns of them, and decodes the picture.
        const std::string page = bytesOf(kPage);
        write(at("corrupt.jpg"),
              page.substr(0, page.size() - 2) + std::string("\x00\x11\x22", 3) + "\xFF\xD9");
    }

    std::string at(const std::string& name) const { return (folder.path() / name).string(); }

    ChildOutcome orvid(const std::vector<std::string>& args) const {
        std::vector<std::string> argv = {std::string(ORVID_BINARY_DIR) + "/bin/orvid"};
        argv.insert(argv.end(), args.begin(), args.end());
        return orvid::testing::runChild(argv, ChildOptions()
                                                  .set("ORVID_DOCUMENTS_DIR", at("documents"))
                                                  .remove("ORVID_PARAMS_URL")
                                                  .set("QT_QPA_PLATFORM", "offscreen")
                                                  .killAfter(std::chrono::seconds(120)));
    }

    const orvid::testing::TemporaryFolder folder{"orvid-input-faults"};
};

TEST_F(InputFaults, EachFaultIsToldInOneLineWithTheSameExitStatusInEveryCommand) {
    struct Case {
        std::vector<std::string> args;
        int exitStatus;
        std::string line;  // the whole of standard error
    };
    const std::string dir = folder.string() + "/";
    const std::string unreachable = "http://127.0.0.1:1/get_parameters";
    const std::string neither =
        "' as an image or a video: it is neither a PNG, JPEG, BMP, TIFF or WebP picture nor a video the "
        "decoders take";
    const std::vector<Case> cases = {
        {{"read", "--type", "03fra", at("a folder")},
         1,
         "orvid read: cannot read '" + dir + "a folder': it is a folder"},
        {{"scan", "--type", "03fra", at("a folder")},
         1,
         "orvid scan: cannot read '" + dir + "a folder': it is a folder"},
        {{"selfie", at("a folder")}, 1, "orvid selfie: cannot read '" + dir + "a folder': it is a folder"},
        {{"verify", "--type", "03fra", kPage, "--selfie", at("a folder")},
         1,
         "orvid verify: selfie: cannot read '" + dir + "a folder': it is a folder"},
        {{"read", "--type", "03fra", at("missing.jpg")},
         1,
         "orvid read: cannot read '" + dir + "missing.jpg': no such file"},
        {{"scan", "--type", "03fra", at("missing.jpg")},
         1,
         "orvid scan: cannot read '" + dir + "missing.jpg': no such file"},
        {{"read", "--type", "03fra", at("notes\nline.jpg")},
         1,
         "orvid read: cannot read '" + dir + "notes\\nline.jpg" + neither},
        {{"scan", "--type", "03fra", at("red\x1b[31m.jpg")},
         1,
         "orvid scan: cannot read '" + dir + "red\\e[31m.jpg" + neither},
        {{"read", "--type", "03fra", at("zero-frames.mp4")},
         1,
         "orvid read: cannot read '" + dir +
             "zero-frames.mp4' as an image or a video: the video holds no frame that can be read"},
        {{"selfie", at("zero-frames.mp4")},
         1,
         "orvid selfie: cannot read '" + dir +
             "zero-frames.mp4' as an image or a video: the video holds no frame that can be read"},
        {{"read", "--type", "03fra", at("huge.jpg")},
         1,
         "orvid read: cannot read '" + dir +
             "huge.jpg' as an image or a video: it is larger than the 256 MB read for a picture"},
        {{"read", "--type", "03fra", at("text.jpg")},
         1,
         "orvid read: cannot read '" + dir + "text.jpg" + neither},
        // An empty file is said to be empty in every command, not "not a PNG, JPEG...".
        {{"read", "--type", "03fra", at("empty.jpg")},
         1,
         "orvid read: cannot read '" + dir + "empty.jpg' as an image or a video: it is empty"},
        {{"ocr", at("empty.jpg")},
         1,
         "orvid ocr: cannot read '" + dir + "empty.jpg' as an image or a video: it is empty"},
        {{"faces", at("empty.jpg")},
         1,
         "orvid faces: cannot read an image from '" + dir + "empty.jpg': it is empty"},
        // The screen says a camera it cannot open on the console; the command's line says it once.
        {{"scan", "--type", "03fra", "--sandbox", "--camera", "7"},
         1,
         "orvid scan: Missing capture devices."},
        {{"selfie", "--sandbox", "--camera", "7"}, 1, "orvid selfie: Missing capture devices."},
        // A bad address is a wrong value, in read as in configure.
        {{"read", "--type", "03fra", "--url", "notaurl", kPage},
         2,
         "orvid read: 'notaurl' is not an http or https address"},
        {{"configure", "--url", unreachable},
         1,
         "orvid configure: the configuration could not be loaded from " + unreachable +
             ": domain OrvId-Conf, code 500, the service could not be reached (Failed to connect to "
             "127.0.0.1 "
             "port 1"},
        {{"read", "--type", "03fra", "--url", unreachable, kPage},
         1,
         "orvid read: the configuration could not be loaded from " + unreachable +
             ": domain OrvId-Conf, code 500, the service could not be reached (Failed to connect"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        const ChildOutcome run = orvid(c.args);
        EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
        EXPECT_EQ(run.err.rfind(c.line, 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    // configure refuses the bad address as read does.
    const ChildOutcome configure = orvid({"configure", "--url", "notaurl"});
    EXPECT_EQ(configure.exitStatus, 2);
    EXPECT_EQ(configure.err.rfind("orvid configure: 'notaurl' is not an http or https address\n", 0), 0u)
        << configure.err;
}

TEST_F(InputFaults, ADamagedJpegIsReadWithoutTheDecodersWarnings) {
    const ChildOutcome run = orvid({"read", "--type", "03fra", at("corrupt.jpg")});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err.find("JPEG"), std::string::npos) << run.err;
    EXPECT_EQ(run.err, "");
}

// The document was uploaded (its holder's data included), then the result thrown away for want of
// a folder: the folder is checked first, so nothing reaches the service.
TEST_F(InputFaults, AnOutThatIsAFileIsRefusedBeforeAnythingIsSent) {
    orvid::sandbox::SandboxServer sandbox;
    std::string error;
    ASSERT_TRUE(sandbox.start(&error)) << error;
    const std::string url = sandbox.url("/get_parameters");
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    const std::vector<Case> cases = {
        {{"scan", "--type", "03fra", "--url", url, "--out", at("text.jpg"), kPage},
         "orvid scan: cannot write images into '" + at("text.jpg") + "': "},
        {{"scan", "--type", "03fra", "--url", url, "--out", at("text.jpg") + "/inside", kPage},
         "orvid scan: cannot write images into '" + at("text.jpg") + "/inside': "},
        {{"selfie", "--url", url, "--out", at("text.jpg"), kClip},
         "orvid selfie: cannot write images into '" + at("text.jpg") + "': "},
        {{"verify", "--type", "03fra", "--url", url, "--out", at("text.jpg"), kPage, "--selfie", kClip},
         "orvid verify: cannot write images into '" + at("text.jpg") + "': "},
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

}  // namespace
