// Hostile and damaged files through the `orvid ocr` and `orvid read` programs as a user runs them:
// each is refused with one line on standard error and a failing exit status, in bounded memory
// and time, without the decoders' own log lines and without a crash.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"
#include "unit/image_input/PictureBytes.h"

namespace orvid {
namespace {

using namespace picture_bytes;
using orvid::testing::ChildOptions;
using orvid::testing::ChildOutcome;
using orvid::testing::runChild;
using orvid::testing::TemporaryFolder;
namespace fs = std::filesystem;

#if defined(ORVID_SANITIZE_ADDRESS) || defined(ORVID_SANITIZE_THREAD)
// An instrumented program starts at about 250 MB of its own (shadow memory, the sanitizer's heap).
constexpr long kMemoryCeilingKb = 450 * 1024;
#else
constexpr long kMemoryCeilingKb = 200 * 1024;
#endif
#if defined(ORVID_SANITIZE_ADDRESS)
// AddressSanitizer keeps up to 256 MB of freed memory aside before reusing it.
constexpr long kFreedMemoryKeptKb = 256 * 1024;
#else
constexpr long kFreedMemoryKeptKb = 0;
#endif
// What a command may hold for pictures within the frame limit, however large and however many.
constexpr long kLargePictureCeilingKb = kMemoryCeilingKb + 400 * 1024 + kFreedMemoryKeptKb;
constexpr auto kTimeCeiling = std::chrono::seconds(20);  // a few seconds, with room for a busy machine

// Runs `orvid ARGS` with its own Documents folder and no service; one recognizer thread keeps the
// peak memory the program's own.
ChildOutcome runOrvid(const std::vector<std::string>& args, const fs::path& documents) {
    std::vector<std::string> argv = {std::string(ORVID_BINARY_DIR) + "/bin/orvid"};
    argv.insert(argv.end(), args.begin(), args.end());
    return runChild(argv, ChildOptions()
                              .set("ORVID_DOCUMENTS_DIR", documents.string())
                              .set("ORVID_PARAMS_URL", "")
                              .set("OMP_THREAD_LIMIT", "1"));
}

class HostileFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.path().empty());
        fs::create_directories(directory_ / "documents");
    }
    std::string file(const std::string& name, const Bytes& bytes) const {
        writeBytes(directory_ / name, bytes);
        return (directory_ / name).string();
    }
    ChildOutcome orvid(const std::vector<std::string>& args) const {
        return runOrvid(args, directory_ / "documents");
    }

    TemporaryFolder folder_{"orvid-hostile"};
    const fs::path& directory_ = folder_.path();
};

Bytes randomBytes(std::size_t count) {
    std::mt19937 random(15);
    Bytes bytes(count);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
    return bytes;
}

std::string lineCount(const std::string& text) {
    return std::to_string(std::count(text.begin(), text.end(), '\n')) + " lines";
}

TEST_F(HostileFiles, EachIsRefusedInOneLineInBoundedMemoryAndTime) {
    const std::string samples = std::string(ORVID_SOURCE_DIR) + "/data/samples/";
    const Bytes clip = fileBytes(samples + "passport-mar.mp4");  // its index is at its end
    ASSERT_FALSE(clip.empty());
    struct Case {
        std::string name;
        std::string path;
        std::string reason;  // what the line says after the file's name
    };
    const std::string tooLarge = "pixels is larger than the 16384 pixels a side taken";
    const std::vector<Case> cases = {
        {"PNG header bomb", file("bomb.png", pngClaiming(100000, 100000)), tooLarge},
        {"JPEG header bomb", file("bomb.jpg", jpegClaiming(65000, 65000)), tooLarge},
        {"GIF header bomb", file("bomb.gif", gifClaiming(65535, 65535)), ""},
        // 46 KB: each of its 2000 frames would be painted on a 48-megapixel screen.
        {"GIF of a wide screen", file("wide.gif", gifOfFrames(16000, 3000, 2000)), ""},
        {"valid PNG above the limit", file("large.png", onePngColour(20000, 3000)),
         "20000 x 3000 " + tooLarge},
        {"cut PNG", file("cut.png", firstHalf(encoded(noise(640, 480), ".png"))), "it is cut short"},
        {"cut JPEG", file("cut.jpg", firstHalf(fileBytes(samples + "passport-mar.jpg"))), "it is cut short"},
        {"cut video", file("cut.mp4", firstHalf(clip)), ""},
        {"random bytes", file("random.bin", randomBytes(5000)), ""},
        {"empty file", file("empty.jpg", {}), ""},
        {"directory", directory_.string(), "it is a folder"},
    };
    for (const Case& c : cases) {
        for (const std::string command : {"ocr", "read"}) {
            SCOPED_TRACE(command + " of the " + c.name);
            const ChildOutcome run =
                command == "ocr" ? orvid({"ocr", c.path}) : orvid({"read", "--type", "0102mar", c.path});
            EXPECT_EQ(run.signal, 0);
            EXPECT_NE(run.exitStatus, 0);
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << lineCount(run.err) << ":\n"
                                                                           << run.err;
            EXPECT_EQ(run.err.rfind("orvid " + command + ": cannot read", 0), 0) << run.err;
            EXPECT_NE(run.err.find(c.path), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
            EXPECT_LT(run.peakResidentKb, kMemoryCeilingKb);
            EXPECT_LT(run.took, kTimeCeiling);
        }
    }
}

TEST_F(HostileFiles, ReadSaysWhichFilesItCannotTakeInItsOwnWords) {
    const std::string picture = std::string(ORVID_SOURCE_DIR) + "/tests/data/pipeline/fra-id-card.jpg";
    const std::string bomb = file("bomb.png", pngClaiming(100000, 100000));
    const std::string gif = file("bomb.gif", gifClaiming(65535, 65535));
    const std::string cut = file("cut.jpg", firstHalf(fileBytes(picture)));
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    const std::vector<Case> cases = {
        {{"read", "--type", "0102mar", bomb},
         "orvid read: cannot read '" + bomb +
             "' as an image or a video: 100000 x 100000 pixels is larger than the 16384 pixels a side "
             "taken\n"},
        {{"read", "--type", "0102mar", gif},
         "orvid read: cannot read '" + gif +
             "' as an image or a video: 65535 x 65535 pixels is larger than the 16384 pixels a side taken\n"},
        {{"ocr", cut}, "orvid ocr: cannot read '" + cut + "' as an image or a video: it is cut short\n"},
        // The folder for the side images is checked before the reading, once, with the reason.
        {{"read", "--type", "01fra", "--images", "/proc/nope", picture},
         "orvid read: cannot write images into '/proc/nope': No such file or directory\n"},
    };
    for (const Case& c : cases) {
        const ChildOutcome run = orvid(c.args);
        EXPECT_EQ(run.err, c.line);
        EXPECT_NE(run.exitStatus, 0) << run.err;
    }
}

TEST_F(HostileFiles, ReadTakesOnlyDocumentTypesOfSideCodesAndACountry) {
    const std::string picture = std::string(ORVID_SOURCE_DIR) + "/tests/data/pipeline/fra-id-card.jpg";
    for (const std::string type : {"01", "0102", "01日本", "010mar", "01MAR", "01mar!", "mar01"}) {
        const ChildOutcome run = orvid({"read", "--type", type, picture});
        EXPECT_EQ(run.exitStatus, 2) << type << ": " << run.err;
        EXPECT_EQ(run.err.rfind("orvid read: unknown document type '" + type + "'", 0), 0) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

// A 49-megapixel picture of 16-bit RGBA samples, within the limit, compressed to a few hundred
// kilobytes: decoded whole and copied as it goes through a command it would take gigabytes.
Bytes largeDeepPicture() {
    cv::Mat picture(7000, 7000, CV_16UC4, cv::Scalar(20000, 30000, 40000, 65535));
    cv::circle(picture, {3500, 3500}, 1750, cv::Scalar(60000, 10000, 5000, 65535), cv::FILLED);
    return encoded(picture, ".png");
}

TEST_F(HostileFiles, LargePicturesTakeBoundedMemoryHoweverMany) {
    const Bytes picture = largeDeepPicture();
    std::vector<std::string> copies;
    for (int i = 0; i < 4; ++i) copies.push_back(file("large-" + std::to_string(i) + ".png", picture));
    std::vector<std::string> faces = {"faces"};
    faces.insert(faces.end(), copies.begin(), copies.end());
    const std::vector<std::vector<std::string>> commands = {
        {"read", "--type", "0102mar", copies[0]},
        // Read at its own size, but never held twice.
        {"ocr", copies[0]},
        // The faces of several pictures: each is decoded in its turn, not all before the first.
        faces,
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args.front());
        const ChildOutcome run = orvid(args);
        EXPECT_EQ(run.signal, 0) << run.err;
        if (args.front() == "faces") EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_LT(run.peakResidentKb, kLargePictureCeilingKb);
    }
}

}  // namespace
}  // namespace orvid
