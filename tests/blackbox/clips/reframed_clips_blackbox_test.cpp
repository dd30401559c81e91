// The bundled card and passport clips filmed other ways, as a new user films them (padded with
// grey, scaled to 480p and to 4K, darker, brighter, blurred, turned a few degrees, cropped),
// read by the real `orvid read`. Each re-framing is made here with OpenCV, as an MJPG clip, from
// the bundled clip. No field may be delivered wrong: each is the value `orvid read` gives on the
// clip as filmed, or it is left out with a warning on standard error that names it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "BundledSampleFields.h"
#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"

namespace orvid {
namespace {

namespace fs = std::filesystem;
using bundled::Fields;

const Fields& kCard = bundled::kCardFields;
const Fields& kPassport = bundled::kPassportFields;

enum class Framing {
    asFilmed,
    padded,
    scaled480p,
    scaled4k,
    darker,
    brighter,
    blurred,
    turned,
    turnedBack,
    cropped
};

struct Document {
    const char* name;
    const char* type;
    std::vector<const char*> clips;  // one per side, in the order of the type's sides
    const Fields* expected;
};

const Document kCardDocument{"card", "0102mar", {"mar-id-front.mp4", "mar-id-back.mp4"}, &kCard};
const Document kPassportDocument{"passport", "03mar", {"passport-mar.mp4"}, &kPassport};

struct Case {
    const char* name;
    Framing framing;
    const Document* document;
    // The first frames of each bundled clip (40 at 4 frames a second) that are re-framed.
    int frames = 40;
    // A side may be refused whole ("was not read", exit status 1): nothing is delivered then.
    bool mayBeLeftUnread = false;
};

// "card padded" in the test's report instead of the bytes of the case.
void PrintTo(const Case& c, std::ostream* out) { *out << c.document->name << " " << c.name; }

// The frame as the framing films it. Grey is the grey of a video filter's fill (128).
cv::Mat reframed(const cv::Mat& frame, Framing framing) {
    const cv::Scalar grey = cv::Scalar::all(128);
    cv::Mat out;
    switch (framing) {
        case Framing::asFilmed: return frame;
        case Framing::padded:  // the card smaller in a frame half as large again, grey around it
            cv::copyMakeBorder(frame, out, frame.rows / 4, frame.rows / 4, frame.cols / 4, frame.cols / 4,
                               cv::BORDER_CONSTANT, grey);
            return out;
        case Framing::scaled480p: cv::resize(frame, out, {854, 480}, 0, 0, cv::INTER_AREA); return out;
        case Framing::scaled4k: cv::resize(frame, out, {3840, 2160}, 0, 0, cv::INTER_CUBIC); return out;
        case Framing::darker: frame.convertTo(out, -1, 1.0, -46); return out;
        case Framing::brighter: frame.convertTo(out, -1, 1.0, 46); return out;
        case Framing::blurred: cv::GaussianBlur(frame, out, {0, 0}, 1.6); return out;
        case Framing::turned:
        case Framing::turnedBack: {  // the camera turned 3 degrees one way or the other
            const double degrees = framing == Framing::turned ? -3.0 : 3.0;
            const cv::Mat turn =
                cv::getRotationMatrix2D(cv::Point2f(frame.cols / 2.0f, frame.rows / 2.0f), degrees, 1.0);
            cv::warpAffine(frame, out, turn, frame.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, grey);
            return out;
        }
        case Framing::cropped: {  // the middle 80 % of the frame: the card's edges cut off
            const cv::Size size(frame.cols * 4 / 5 & ~1, frame.rows * 4 / 5 & ~1);
            return frame(cv::Rect((frame.cols - size.width) / 2, (frame.rows - size.height) / 2, size.width,
                                  size.height))
                .clone();
        }
    }
    return frame;
}

// Writes the bundled clip re-framed as an MJPG clip at the bundled clip's rate; "" when it could
// not, with the reason in `problem`.
std::string writeReframedClip(const std::string& clip, const Case& c, const fs::path& folder,
                              std::string& problem) {
    cv::VideoCapture in(std::string(ORVID_SOURCE_DIR) + "/data/samples/" + clip, cv::CAP_FFMPEG);
    if (!in.isOpened()) {
        problem = "cannot open the bundled clip " + clip;
        return "";
    }
    const double rate = in.get(cv::CAP_PROP_FPS);
    const fs::path out = folder / (fs::path(clip).stem().string() + "-" + c.name + ".avi");
    cv::VideoWriter writer;
    cv::Mat frame;
    for (int index = 0; index < c.frames && in.read(frame); ++index) {
        const cv::Mat shown = reframed(frame, c.framing);
        if (!writer.isOpened() &&
            !writer.open(out.string(), cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'),
                         rate, shown.size())) {
            problem = "cannot write " + out.string();
            return "";
        }
        writer.write(shown);
    }
    if (!writer.isOpened()) problem = "no frame in the bundled clip " + clip;
    return writer.isOpened() ? out.string() : "";
}

// Whether standard error holds a warning naming the field, by its key or in words.
bool warnsAbout(const std::string& err, const std::string& key) {
    std::string words = key;
    std::replace(words.begin(), words.end(), '_', ' ');
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("warning:", 0) == 0 &&
            (line.find(key) != std::string::npos || line.find(words) != std::string::npos))
            return true;
    return false;
}

class ReframedClipsBlackbox : public ::testing::TestWithParam<Case> {
protected:
    testing::TemporaryFolder folder{"orvid-reframed-clips"};
};

TEST_P(ReframedClipsBlackbox, DeliversEachFieldRightOrLeavesItOutWithAWarning) {
    const Case& c = GetParam();
    const Document& document = *c.document;
    std::vector<std::string> argv = {std::string(ORVID_BINARY_DIR) + "/bin/orvid", "read", "--type",
                                     document.type};
    for (const char* clip : document.clips) {
        std::string problem;
        const std::string path = writeReframedClip(clip, c, folder.path(), problem);
        ASSERT_FALSE(path.empty()) << problem;
        argv.push_back(path);
    }

    // No stored configuration: `read` as a new user runs it, straight after installing.
    const auto read =
        testing::runChild(argv, testing::ChildOptions()
                                    .set("ORVID_DOCUMENTS_DIR", (folder.path() / "documents").string())
                                    .remove("ORVID_PARAMS_URL")
                                    .killAfter(std::chrono::minutes(5)));
    if (c.mayBeLeftUnread && read.exitStatus == 1) {
        EXPECT_NE(read.err.find("was not read"), std::string::npos) << read.err;
        EXPECT_EQ(read.out, "");
        return;
    }
    ASSERT_EQ(read.exitStatus, 0) << "the document was not read:\n" << read.err;
    const auto output = nlohmann::json::parse(read.out, nullptr, false);
    ASSERT_TRUE(output.is_object() && output.contains("fields")) << read.out;
    const auto& fields = output["fields"];

    for (const auto& [key, value] : fields.items())
        EXPECT_TRUE(document.expected->count(key))
            << "a field the document does not print: " << key << " = " << value;
    for (const auto& [key, right] : *document.expected) {
        if (!fields.contains(key)) {
            // The clip as filmed is read whole: nothing read right there may be lost.
            EXPECT_NE(c.framing, Framing::asFilmed) << key << " left out";
            EXPECT_TRUE(warnsAbout(read.err, key)) << key << " left out without a warning:\n" << read.err;
        } else {
            EXPECT_EQ(fields[key], right) << key;
        }
    }
}

// Every framing for both documents. The 4K clips are the first 12 frames (three seconds): a 4K
// frame takes several times as long to read as a 720p one.
const std::vector<Case> kCases = [] {
    const std::vector<std::pair<const char*, Framing>> framings = {
        {"as_filmed", Framing::asFilmed}, {"padded", Framing::padded}, {"scaled_480p", Framing::scaled480p},
        {"scaled_4k", Framing::scaled4k}, {"darker", Framing::darker}, {"brighter", Framing::brighter},
        {"blurred", Framing::blurred},    {"turned", Framing::turned}, {"turned_back", Framing::turnedBack},
        {"cropped", Framing::cropped},
    };
    std::vector<Case> cases;
    for (const Document* document : {&kCardDocument, &kPassportDocument})
        for (const auto& [name, framing] : framings)
            cases.push_back({name, framing, document, framing == Framing::scaled4k ? 12 : 40,
                             // The blurred back loses its small grey validity label, and the number's
                             // and the date's areas placed from the other labels end above them.
                             document == &kCardDocument && framing == Framing::blurred});
    return cases;
}();

INSTANTIATE_TEST_SUITE_P(Framings, ReframedClipsBlackbox, ::testing::ValuesIn(kCases), [](const auto& info) {
    return std::string(info.param.document->name) + "_" + info.param.name;
});

}  // namespace
}  // namespace orvid
