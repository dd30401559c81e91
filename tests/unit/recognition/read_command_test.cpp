// `orvid read` as a user runs it: the built program, a Documents directory of its own, the real
// recognizer on a real card image, and a loopback parameters service when configured.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>
#include <sstream>

#include "SandboxServer.h"
#include "core/orvIdDataFile.h"
#include "support/TemporaryFolder.h"

// Under ThreadSanitizer this test's own image writing meets the same third-party reports as the
// program it starts (see tests/sanitizers/tsan.supp); other builds never call this.
extern "C" const char* __tsan_default_suppressions() { return "deadlock:libgdal.so\nrace:libtbb.so\n"; }

namespace orvid {
namespace {

namespace fs = std::filesystem;

const std::string kProgram = std::string(ORVID_BINARY_DIR) + "/bin/orvid";
const std::string kCard = std::string(ORVID_SOURCE_DIR) + "/tests/data/pipeline/fra-id-card.jpg";
// Used only when the program is built with ThreadSanitizer.
const std::string kSuppressions = std::string(ORVID_SOURCE_DIR) + "/tests/sanitizers/tsan.supp";

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ReadCommand : public ::testing::Test {
protected:
    struct Run {
        int exitCode = -1;
        std::string out;
        std::string err;
    };

    void SetUp() override { ASSERT_FALSE(directory_.empty()); }

    Run read(const std::string& arguments) {
        const fs::path out = directory_ / "out.txt", err = directory_ / "err.txt";
        const std::string command =
            "ORVID_DOCUMENTS_DIR='" + directory_.string() +
            "' OMP_THREAD_LIMIT=1 ORVID_PARAMS_URL= TSAN_OPTIONS='suppressions=" + kSuppressions + "' '" +
            kProgram + "' read " + arguments + " >'" + out.string() + "' 2>'" + err.string() + "'";
        const int status = std::system(command.c_str());
        Run run;
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = readFile(out);
        run.err = readFile(err);
        return run;
    }

    std::string blankImage(const std::string& name) {
        const fs::path path = directory_ / name;
        cv::imwrite(path.string(), cv::Mat(480, 640, CV_8UC3, cv::Scalar(200, 200, 200)));
        return path.string();
    }

    testing::TemporaryFolder folder_{"orvid-read"};
    const fs::path directory_ = folder_.path();
};

TEST_F(ReadCommand, RefusesWhatItCannotRead) {
    struct Case {
        std::string arguments;
        int exitCode;
        std::string message;
    };
    const std::string blank = blankImage("blank.png");
    const fs::path notAnImage = directory_ / "notes.txt";
    std::ofstream(notAnImage) << "not a picture";
    const std::vector<Case> cases = {
        {"", 2, "usage: orvid read --type CODE"},
        {"--type 01fra", 2, "usage: orvid read --type CODE"},
        {"--type", 2, "--type needs a value"},
        {"--type 01fra --frobnicate " + blank, 2, "unknown option '--frobnicate'"},
        {"--type 01fra --step 0 " + blank, 2, "--step takes a whole number of at least 1"},
        {"--type 0405civ " + blank, 2, "unknown document type '0405civ': no reader for its side 04"},
        {"--type mar " + blank, 2, "unknown document type 'mar'"},
        {"--type 01fra '" + (directory_ / "missing.jpg").string() + "'", 1, "no such file"},
        {"--type 01fra '" + notAnImage.string() + "'", 1, "as an image or a video"},
        {"--type 01fra --url ftp://example.org/get_parameters " + blank, 2,
         "is not an http or https address"},
    };
    for (const Case& c : cases) {
        const Run run = read(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << "\n" << run.err;
        EXPECT_EQ(run.out, "") << c.arguments;
    }
    // A file that is no picture says so in the command's one line, without what the video back
    // ends log while trying it.
    EXPECT_EQ(read("--type 01fra '" + notAnImage.string() + "'").err,
              "orvid read: cannot read '" + notAnImage.string() +
                  "' as an image or a video: it is neither a PNG, JPEG, BMP, TIFF or WebP picture nor a "
                  "video the decoders take\n");
}

TEST_F(ReadCommand, ReadsACardFromAStillImageWithoutConfiguration) {
    const fs::path images = directory_ / "sides";
    const Run run = read("--type 01fra --images '" + images.string() + "' '" + kCard + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto output = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_FALSE(output.is_discarded()) << run.out;
    EXPECT_EQ(output["documentType"], "01fra");
    // The fields the zone's check digits vouch for are exact whatever the recognizer's slips
    // elsewhere on the line (how well names are read is the blackbox sets' concern).
    const auto& fields = output["fields"];
    EXPECT_EQ(fields["document_number"], "940992310285");
    EXPECT_EQ(fields["birth_date"], "06.12.1965");
    EXPECT_EQ(fields["mrz_type"], "ID");
    EXPECT_TRUE(fields.contains("last_name"));
    EXPECT_TRUE(fields.contains("first_name"));
    // The side with the holder's photo keeps an image of each of its three read frames.
    for (const char* name : {"01-1.jpg", "01-2.jpg", "01-3.jpg"})
        EXPECT_TRUE(fs::exists(images / name)) << name;
}

TEST_F(ReadCommand, ReadsTheFramesOfAClipAfterBlankOnes) {
    const fs::path clip = directory_ / "clip.avi";
    const cv::Mat card = cv::imread(kCard);
    ASSERT_FALSE(card.empty());
    const cv::Mat blank(card.size(), card.type(), cv::Scalar(30, 30, 30));
    cv::VideoWriter writer(clip.string(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10, card.size());
    ASSERT_TRUE(writer.isOpened());
    for (int i = 0; i < 2; ++i) writer.write(blank);
    for (int i = 0; i < 4; ++i) writer.write(card);
    writer.release();

    const Run run = read("--type 01fra '" + clip.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto output = nlohmann::json::parse(run.out, nullptr, false);
    EXPECT_EQ(output["fields"]["document_number"], "940992310285");
}

// The demo's card as its bundled clips film it: the address's second line (RABAT) is set so close
// under the first that the page layout takes both lines' starts for one tall word.
TEST_F(ReadCommand, ReadsTheDemoCardsWholeAddressFromItsClips) {
    const std::string samples = std::string(ORVID_SOURCE_DIR) + "/data/samples/";
    const Run run = read("--type 0102mar '" + samples + "mar-id-front.mp4' '" + samples + "mar-id-back.mp4'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto output = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_FALSE(output.is_discarded()) << run.out;
    EXPECT_EQ(output["fields"]["address"], "45 AVENUE HASSAN II HAY RIAD RABAT");
    EXPECT_EQ(output["fields"]["register_civil"], "456/1979");
    EXPECT_EQ(output["fields"]["last_name"], "BENNANI");
}

TEST_F(ReadCommand, SideNotReadIsNamedWithTheReason) {
    const std::string blank = blankImage("blank.png");
    const Run still = read("--type 01fra " + blank);
    EXPECT_EQ(still.exitCode, 1);
    EXPECT_NE(still.err.find("side 01 of 01fra was not read from " + blank +
                             ": no sign of the document was found in 3 frames"),
              std::string::npos)
        << still.err;
    EXPECT_EQ(still.out, "");

    // One file per side: the side whose file did not show it is named.
    const std::string front = blankImage("front.png"), back = blankImage("back.png");
    const Run perSide = read("--type 0102deu " + front + " " + back);
    EXPECT_EQ(perSide.exitCode, 1);
    EXPECT_NE(perSide.err.find("side 01 of 0102deu was not read from " + front + ":"), std::string::npos)
        << perSide.err;
}

// A clip longer than what is read of one video stopped as if it ended there, with "no sign of the
// document was found": the line now says the rest was left unread, and only when something was.
TEST_F(ReadCommand, AVideoCutShortAtItsLimitSaysTheRestWasLeftUnread) {
    const auto clipOf = [&](const std::string& name, int frames) {
        const fs::path clip = directory_ / name;
        cv::VideoWriter writer(clip.string(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30,
                               cv::Size(16, 16));
        EXPECT_TRUE(writer.isOpened());
        const cv::Mat blank(16, 16, CV_8UC3, cv::Scalar(200, 200, 200));
        for (int i = 0; i < frames; ++i) writer.write(blank);
        return clip.string();
    };
    struct Case {
        int frames;
        std::string after;  // what follows the reason
    };
    const std::vector<Case> cases = {
        {9000, "\n"},  // it ends at the limit: nothing is left
        {9100, "; the rest of '" + (directory_ / "9100.avi").string() +
                   "' was left unread (of one video, at most 9000 frames and 4 gigapixels are read)\n"},
    };
    for (const Case& c : cases) {
        const std::string clip = clipOf(std::to_string(c.frames) + ".avi", c.frames);
        // Every 3000th frame is read: the limit counts the frames skipped too.
        const Run run = read("--type 03fra --step 3000 '" + clip + "'");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "orvid read: side 03 of 03fra was not read from " + clip +
                               ": no sign of the document was found in 3 frames" + c.after);
    }
}

TEST_F(ReadCommand, ConfiguredFromAParametersServiceOverLoopback) {
    sandbox::SandboxServer server;
    ASSERT_TRUE(server.start());
    const std::string url = server.url("/get_parameters");
    // The service configures French and English only.
    std::string error;
    ASSERT_TRUE(server.applyControl(nlohmann::json::parse(R"({"get_parameters": {"patch": {"response_data":
        {"products_params": {"01": {"active_languages": ["fra", "eng"]}}}}}})"),
                                    error))
        << error;
    // A language the readers do not know is refused the same way with a stored configuration or
    // without one (it was read with none).
    const auto refusesUnknownLanguage = [&] {
        const Run run = read("--type 01fra --lang deu '" + kCard + "'");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "orvid read: --lang takes fra, ara or eng\n");
        EXPECT_EQ(run.out, "");
    };
    refusesUnknownLanguage();

    const Run run = read("--type 01fra --url " + url + " '" + kCard + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(nlohmann::json::parse(run.out, nullptr, false)["fields"]["document_number"], "940992310285");

    // The stored configuration now names the services: a type it lacks is refused.
    const Run unknown = read("--type 03deu '" + kCard + "'");
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("not among the configured services"), std::string::npos) << unknown.err;

    refusesUnknownLanguage();
    const Run notConfigured = read("--type 01fra --lang ara '" + kCard + "'");
    EXPECT_EQ(notConfigured.exitCode, 2);
    EXPECT_NE(notConfigured.err.find("language 'ara' is not configured"), std::string::npos)
        << notConfigured.err;
}

}  // namespace
}  // namespace orvid
