// `orvid verify` as a user runs it: the program in a child process, configured by and sending to
// the sandbox service over loopback, on a two-sided Moroccan identity card made by docgen and a
// selfie cut from a real webcam recording (tests/data/faces/video/head-turns.mp4).
//
// The holder's photo on the card is frame 300 of that recording: the man, frontal, eyes open. The
// selfie is frames 512-548, where he turns his head to his own left and back at 520-544 (the "04"
// move, see tests/e2e/selfie), written losslessly at a slow rate.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>
#include <set>

#include "CoreFixture.h"
#include "platform/capture/FrameSource.h"
#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"

namespace orvid::testing {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

#if defined(ORVID_SANITIZE_THREAD) || defined(ORVID_SANITIZE_ADDRESS)
// An instrumented debug build takes seconds to read a document frame and about 9 s to judge a
// selfie frame: each card side is a page held still, and the selfie is played slower.
constexpr bool kInstrumented = true;
constexpr double kSelfieRate = 0.075;
#else
constexpr bool kInstrumented = false;
constexpr double kSelfieRate = 1.5;
#endif
constexpr auto kCommandTimeLimit = std::chrono::seconds(kInstrumented ? 1400 : 600);

constexpr int kHolderFrame = 300;
constexpr int kFirstSelfieFrame = 512;
constexpr int kLastSelfieFrame = 548;
// The man's face in the upright 400x300 frame, in the proportions of the card's photo box.
const cv::Rect kHolderFace(125, 40, 170, 218);
const std::string kMove = "04";
const std::string kMatchingPath = "/compare_multi_doc_vs_selfie";

std::string inSource(const std::string& path) { return std::string(ORVID_SOURCE_DIR) + "/" + path; }
std::string program(const std::string& name) { return std::string(ORVID_BINARY_DIR) + "/bin/" + name; }

json readJson(const fs::path& path) {
    std::ifstream file(path);
    return json::parse(file, nullptr, false);
}

bool writeJson(const fs::path& path, const json& value) {
    std::ofstream file(path);
    file << value.dump(2);
    return static_cast<bool>(file);
}

// The video's first frames, upright, as the capture source turns them.
std::vector<cv::Mat> videoFrames(int count) {
    std::vector<cv::Mat> frames;
    CaptureSetup setup;
    auto source =
        FrameSource::open(CaptureSource::fromFiles({inSource("tests/data/faces/video/head-turns.mp4")}),
                          CapturePreset::IFrame960x540, setup);
    if (!source) return frames;
    // Only the frames used are kept: the others stay empty.
    const auto used = [](int index) {
        return index == kHolderFrame || (index >= kFirstSelfieFrame && index <= kLastSelfieFrame);
    };
    for (cv::Mat frame = source->next(); !frame.empty() && static_cast<int>(frames.size()) < count;
         frame = source->next())
        frames.push_back(used(static_cast<int>(frames.size())) ? frame.clone() : cv::Mat());
    return frames;
}

// The printed value of the layout's text item that fills the field.
std::string layoutValue(const json& layout, const std::string& field) {
    for (const auto& item : layout.at("items"))
        if (item.value("field", "") == field) return item.at("text").get<std::string>();
    return {};
}

void setLayoutValue(json& layout, const std::string& field, const std::string& text) {
    for (auto& item : layout.at("items"))
        if (item.value("field", "") == field) item["text"] = text;
}

// The card's layouts: the front with the video's frame as the holder's photo, the back carrying
// the front's number and validity date, as both sides of one card do.
std::pair<json, json> cardLayouts(const fs::path& holderPhoto) {
    json front = readJson(inSource("tools/docgen/layouts/mar-id-front.json"));
    json back = readJson(inSource("tools/docgen/layouts/mar-id-back.json"));
    for (auto& item : front.at("items")) {
        if (item.at("type") != "photo") continue;
        item["file"] = holderPhoto.string();
        item["crop"] = {kHolderFace.x, kHolderFace.y, kHolderFace.width, kHolderFace.height};
    }
    setLayoutValue(back, "cin_id_back", layoutValue(front, "cin_id"));
    setLayoutValue(back, "validity_date_back", layoutValue(front, "validity_date"));
    return {front, back};
}

// A page held still in front of the camera, one frame a second.
bool writeHeldPage(const fs::path& page, const fs::path& video, int seconds) {
    const cv::Mat picture = cv::imread(page.string(), cv::IMREAD_COLOR);
    if (picture.empty()) return false;
    cv::VideoWriter writer(video.string(), cv::CAP_FFMPEG, cv::VideoWriter::fourcc('m', 'p', '4', 'v'), 1.0,
                           picture.size());
    if (!writer.isOpened()) return false;
    for (int second = 0; second < seconds; ++second) writer.write(picture);
    return true;
}

// Frames written without loss (FFV1), so the detector sees the pixels the selfie test judges.
bool writeLosslessVideo(const std::vector<cv::Mat>& frames, const fs::path& video, double rate) {
    cv::VideoWriter writer(video.string(), cv::CAP_FFMPEG, cv::VideoWriter::fourcc('F', 'F', 'V', '1'), rate,
                           frames.front().size());
    if (!writer.isOpened()) return false;
    for (const auto& frame : frames) writer.write(frame);
    return true;
}

// The sandbox control `orvid verify --sandbox --moves 04` applies: only that move, to pass once.
json onlyMove(const std::string& move) {
    const json service = {
        {"active_checks", {move}},
        {"serviceConfigs", {{"security", {{"NumberOfChecks", "1"}, {"numberOfToleratedCheks", "1"}}}}}};
    return {{"patch",
             {{"response_data", {{"products_params", {{"02", {{"services_params", {{"01", service}}}}}}}}}}}};
}

// An answer no default could give, so the printed one can only be the sandbox's.
const json kMatchingAnswer = {
    {"status_code", "000"},
    {"status_label", "Success"},
    {"response_data", {{"matching_score", "0.87"}, {"decision", "match"}, {"reference", "verify-e2e"}}}};

std::string describeReceived(const std::vector<sandbox::ReceivedRequest>& requests) {
    std::string text;
    for (const auto& request : requests) text += " " + request.method + " " + request.path;
    return text.empty() ? " nothing" : text;
}

class VerifyCommandEndToEnd : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        ASSERT_FALSE(folder_.empty());
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }

    // Runs a tool of the project to its end; its standard error when it fails.
    void runTool(const std::vector<std::string>& argv) {
        const ChildOutcome outcome = runChild(argv, ChildOptions().killAfter(std::chrono::seconds(300)));
        ASSERT_EQ(outcome.exitStatus, 0) << argv.front() << " " << argv.at(1) << ":\n" << outcome.err;
    }

    // The card's two sides as the camera films them, one file per side.
    void makeCard(const cv::Mat& holder, std::vector<std::string>& sides) {
        const fs::path holderPhoto = folder_ / "holder.png";
        ASSERT_TRUE(cv::imwrite(holderPhoto.string(), holder));
        const auto [front, back] = cardLayouts(holderPhoto);
        cardNumber_ = layoutValue(front, "cin_id");
        lastName_ = layoutValue(front, "last_name");
        ASSERT_FALSE(cardNumber_.empty()) << "the front's layout has no card number";
        int seed = 11;
        for (const auto& [name, layout] : {std::pair{"front", front}, std::pair{"back", back}}) {
            const fs::path layoutFile = folder_ / (std::string(name) + ".json");
            const fs::path page = folder_ / (std::string(name) + ".png");
            ASSERT_TRUE(writeJson(layoutFile, layout));
            ASSERT_NO_FATAL_FAILURE(
                runTool({program("orvid-docgen"), "render", layoutFile.string(), "-o", page.string(),
                         "--expected", (folder_ / (std::string(name) + "-page.json")).string()}));
            const fs::path clip = folder_ / (std::string(name) + ".mp4");
            if (kInstrumented) {
                ASSERT_TRUE(writeHeldPage(page, clip, 1200));
            } else {
                // A frame a second for up to a minute a side: a loaded machine still reads enough of
                // them, and the scan ends as soon as the side is read.
                ASSERT_NO_FATAL_FAILURE(
                    runTool({program("orvid-docgen"), "clip", "--image", page.string(), "-o", clip.string(),
                             "--frames", "60", "--fps", "1", "--seed", std::to_string(seed++), "--expected",
                             (folder_ / (std::string(name) + "-clip.json")).string()}));
            }
            sides.push_back(clip.string());
        }
    }

    const TemporaryFolder scratch_{"orvid-verify-e2e"};
    const fs::path folder_ = scratch_.path();
    std::string cardNumber_;
    std::string lastName_;
};

TEST_F(VerifyCommandEndToEnd, CardThenSelfieUploadsOnceAndMatchesEveryDocumentPhotoOnce) {
#if defined(ORVID_SANITIZE_THREAD)
    GTEST_SKIP()
        << "both screens in one run are expected to exceed 20 minutes under ThreadSanitizer (6.6 under "
           "AddressSanitizer); each screen's own end-to-end test runs there";
#endif
    const auto frames = videoFrames(kLastSelfieFrame + 3);
    ASSERT_GT(frames.size(), static_cast<std::size_t>(kHolderFrame)) << "cannot read the selfie video";
    std::vector<std::string> sides;
    ASSERT_NO_FATAL_FAILURE(makeCard(frames[kHolderFrame], sides));
    const fs::path selfie = folder_ / "selfie.mkv";
    ASSERT_TRUE(writeLosslessVideo(
        {frames.begin() + kFirstSelfieFrame, frames.begin() + kLastSelfieFrame + 1}, selfie, kSelfieRate));

    std::string error;
    ASSERT_TRUE(sandbox_.applyControl(
        {{"get_parameters", onlyMove(kMove)}, {"matching", {{"answer", kMatchingAnswer}}}}, error))
        << error;
    sandbox_.clearReceived();

    std::vector<std::string> argv = {program("orvid"), "verify",
                                     "--type",         "0102mar",
                                     "--url",          sandbox_.url("/get_parameters"),
                                     "--token",        "sandbox-token",
                                     "--out",          (folder_ / "out").string()};
    argv.insert(argv.end(), sides.begin(), sides.end());
    argv.insert(argv.end(), {"--selfie", selfie.string()});
    const ChildOutcome verify = runChild(argv, ChildOptions().killAfter(kCommandTimeLimit));
    ASSERT_TRUE(verify.started);
    ASSERT_FALSE(verify.timedOut) << verify.err;
    ASSERT_EQ(verify.exitStatus, 0) << verify.err
                                    << "\nsandbox received:" << describeReceived(sandbox_.received());

    const json printed = json::parse(verify.out, nullptr, false);
    ASSERT_TRUE(printed.is_object()) << verify.out;
    const json& document = printed.at("document");
    const json& fields = document.at("fields");
    EXPECT_EQ(fields.value("cin_id", ""), cardNumber_) << fields.dump();
    EXPECT_EQ(fields.value("cin_id_back", ""), cardNumber_) << fields.dump();
    EXPECT_EQ(fields.value("last_name", ""), lastName_) << fields.dump();
    EXPECT_EQ(document.at("uploaded"), true);
    const std::size_t documentPhotos = document.at("facePhotos").size();
    ASSERT_GE(documentPhotos, 1u) << "the holder's photo";

    // The selfie's answer is printed only from the screen's delivery: its moves, and the matching
    // answer the sandbox gave.
    const json& selfieResult = printed.at("selfie");
    EXPECT_EQ(selfieResult.at("liveness"), "passed");
    EXPECT_EQ(selfieResult.at("moves"), (json{{kMove + "_1", true}}));
    EXPECT_EQ(selfieResult.at("matching"), kMatchingAnswer);
    ASSERT_TRUE(selfieResult.at("selfie").is_string());
    EXPECT_TRUE(fs::is_regular_file(selfieResult.at("selfie").get<std::string>()));

    // The program has ended: nothing more can arrive.
    const auto received = sandbox_.received();
    EXPECT_EQ(sandbox_.received("/log_text").size(), 1u)
        << "one document upload;" << describeReceived(received);
    const auto matching = sandbox_.received(kMatchingPath);
    ASSERT_EQ(matching.size(), 1u) << describeReceived(received);
    std::set<std::string> files;
    for (const auto& part : matching.front().parts) {
        if (part.filename.empty()) continue;
        EXPECT_FALSE(part.body.empty()) << part.name;
        EXPECT_TRUE(files.insert(part.name).second) << part.name << " sent twice";
    }
    std::set<std::string> expected{"slf"};
    for (std::size_t photo = 1; photo <= documentPhotos; ++photo)
        expected.insert("doc_1_" + std::to_string(photo));
    EXPECT_EQ(files, expected) << "the selfie and every photo the document screen kept";
}

}  // namespace
}  // namespace orvid::testing
