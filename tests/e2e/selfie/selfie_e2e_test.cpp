// The selfie screen as a host runs it: offscreen, with the real face detector, on clips cut from a
// real webcam recording (tests/data/faces/video/head-turns.mp4, 25 frames a second: one man turning
// his head either way, labelled in tests/data/faces/README.md), configured by and sending its face
// matching to the sandbox service over loopback.
//
// What the detector and the liveness machine make of it (frames counted from 0, each brought into
// the 960x540 selfie buffer, the machine reset after every rejected frame as the screen does):
// - 478-485 frontal; he turns to his own right (R beyond 16.3 from 488, about 49 at 500) and back
//   (R 2.1 at 517): "05" and "02". Then to his own left (R -15.8 at 520, about -22 at 527) and
//   back (R -2.2 at 544): "04".
// - He blinks at 640-643 and at 774-776, 130 frames apart: more than a move's 100 frames. The blink
//   clip puts 630-650 and 766-784 one after the other: his two real blinks. He sits low in the
//   webcam's frame there, so those frames are filmed with 60 more rows below.
// The clips are the frames themselves as PNG pictures, one frame each, at the video's rate slowed
// ten times: the same pixels as above, and time enough for every frame to be judged.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <ostream>
#include <set>

#include "CoreFixture.h"
#include "platform/capture/FrameSource.h"
#include "platform/image/ImageCv.h"
#include "platform/queue/MainQueue.h"
#include "selfie/OrvIdFaceRecScreen.h"
#include "support/OffscreenApp.h"
#include "support/TemporaryFolder.h"
#include "ui/QtMainQueue.h"

namespace orvid::testing {
namespace {

using namespace std::chrono_literals;

#if defined(ORVID_SANITIZE_THREAD) || defined(ORVID_SANITIZE_ADDRESS)
// An instrumented build judges a frame several times slower, and its pace varies with the machine's
// load: its clips are read at the screen's own pace, each frame waiting for the one before.
constexpr bool kInstrumented = true;
constexpr double kClipSpeed = 0;
#else
constexpr bool kInstrumented = false;
constexpr double kClipSpeed = 0.1;
#endif
constexpr double kVideoRate = 25;
constexpr int kTimeoutMs = kInstrumented ? 900000 : 180000;
constexpr int kAfterInputEndMs = 5000;  // the last frames' judging and the matching answer

const std::string kMatchingPath = "/compare_multi_doc_vs_selfie";

std::string videoPath() { return std::string(ORVID_SOURCE_DIR) + "/tests/data/faces/video/head-turns.mp4"; }

bool processEventsUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Frames of the clips below, and the photo frame.
constexpr int kLastFrameUsed = 800;
// From here on the man sits low in the webcam's frame: filmed with 60 more rows below, as a selfie
// camera would centre him.
constexpr int kFirstLowFrame = 600;

// The video's frames up to kLastFrameUsed, upright, read once for the whole program and kept
// as PNG-encoded bytes (the decoded frames would take a few hundred megabytes).
const std::vector<std::vector<std::uint8_t>>& encodedFrames() {
    static const std::vector<std::vector<std::uint8_t>> frames = [] {
        std::vector<std::vector<std::uint8_t>> read;
        CaptureSetup setup;
        auto source =
            FrameSource::open(CaptureSource::fromFiles({videoPath()}), CapturePreset::IFrame960x540, setup);
        if (!source) return read;
        for (cv::Mat frame = source->next(); !frame.empty() && read.size() <= kLastFrameUsed;
             frame = source->next()) {
            if (static_cast<int>(read.size()) >= kFirstLowFrame)
                cv::copyMakeBorder(frame, frame, 0, 60, 0, 0, cv::BORDER_REPLICATE);
            read.emplace_back();
            cv::imencode(".png", frame, read.back());
        }
        return read;
    }();
    return frames;
}

cv::Mat videoFrame(int index) {
    if (index < 0 || index >= static_cast<int>(encodedFrames().size())) return {};
    return cv::imdecode(encodedFrames()[index], cv::IMREAD_COLOR);
}

std::vector<int> range(int first, int last) {
    std::vector<int> frames;
    for (int frame = first; frame <= last; ++frame) frames.push_back(frame);
    return frames;
}

// A clip of the video's frames in a temporary folder, one picture per frame, delivered at the
// video's rate slowed down (at the screen's own pace in an instrumented build).
class Clip {
public:
    explicit Clip(const std::vector<int>& frames) {
        if (folder_.path().empty()) return;
        int number = 0;
        for (const int frame : frames) {
            const std::string path = (folder_.path() / (std::to_string(number++) + ".png")).string();
            const cv::Mat picture = videoFrame(frame);
            if (picture.empty() || !cv::imwrite(path, picture)) return;
            files_.push_back(path);
        }
        complete_ = true;
    }
    bool complete() const { return complete_; }
    std::size_t size() const { return files_.size(); }
    CaptureSource source() const {
        CaptureSource source = CaptureSource::fromFiles(files_);
        source.framesPerStill = 1;
        source.stillRate = kVideoRate;
        source.speed = kClipSpeed;
        return source;
    }

private:
    TemporaryFolder folder_{"orvid-selfie-clip"};
    std::vector<std::string> files_;
    bool complete_ = false;
};

// The document photo: the man's face cut from a frame outside the clips (300).
FacePhotoMap documentPhoto() {
    const cv::Mat face = videoFrame(300)(cv::Rect(120, 40, 170, 220)).clone();
    return {{"front", {orvIdFacePhoto(fromMat(face), 80)}}};
}

struct Receiver : OrvFaceRecognitionResultReadyDelegate {
    std::mutex mutex;
    std::vector<std::shared_ptr<OrvIdFaceRecResult>> results;
    int failures = 0;
    void didFaceRecEnd(std::shared_ptr<OrvIdFaceRecResult> with) override {
        std::lock_guard lock(mutex);
        results.push_back(std::move(with));
    }
    void didFaceFailed() override {
        std::lock_guard lock(mutex);
        ++failures;
    }
    int answers() {
        std::lock_guard lock(mutex);
        return static_cast<int>(results.size()) + failures;
    }
};

// What the screen reported on the way, all on the main queue.
struct Journal {
    int reports = 0;
    int framesAccepted = 0;
    std::vector<SelfieMoveEnd> ends;
};

std::ostream& operator<<(std::ostream& out, const Journal& journal) {
    out << journal.reports << " progress reports, " << journal.framesAccepted
        << " frames accepted, moves ended:";
    for (const auto& end : journal.ends) out << " " << end.move << (end.passed ? " passed" : " timed out");
    return out;
}

class SelfieScreenEndToEnd : public CoreFixture {
protected:
    void SetUp() override {
        test::offscreenApp();
        CoreFixture::SetUp();
        QtMainQueue::bind();
        ASSERT_GT(encodedFrames().size(), static_cast<std::size_t>(kLastFrameUsed))
            << "cannot read " << videoPath();
        // Loaded now, not on the clip's first frame: the frames behind it would go unjudged.
        std::string problem;
        ASSERT_TRUE(orvFaceDetector::modelsReady(&problem)) << problem;
    }
    void TearDown() override {
        if (screen) {
            screen->setObserver({});
            screen->dismissScreen();
            processEventsUntil([] { return false; }, 100);
            // A frame still being judged holds the screen: released last on the screen's own
            // processing queue, the screen would destroy that queue from its own thread.
            processEventsUntil([this] { return screen.use_count() == 1; }, kInstrumented ? 60000 : 5000);
        }
        screen.reset();
        QtMainQueue::unbind();
        CoreFixture::TearDown();
    }

    // Serves a selfie service with only these moves, and loads the configuration.
    void configureMoves(const std::vector<std::string>& moves, int tolerated) {
        const nlohmann::json service = {
            {"active_checks", moves},
            {"serviceConfigs",
             {{"security",
               {{"NumberOfChecks", "1"}, {"numberOfToleratedCheks", std::to_string(tolerated)}}}}}};
        answerParameters({{"patch",
                           {{"response_data",
                             {{"products_params", {{"02", {{"services_params", {{"01", service}}}}}}}}}}}});
        const LoadOutcome outcome = load();
        ASSERT_TRUE(outcome.success);
        sandbox_.clearReceived();
    }

    // Runs the screen on the source until the delegate hears of the outcome, or shortly after the
    // source ran out without one.
    bool run(const CaptureSource& source) {
        // The moves are presented in the configuration's order.
        screen = std::make_shared<OrvIdFaceRecScreen>(std::make_unique<orvFaceDetector>(),
                                                      [](std::size_t) { return std::size_t{0}; });
        screen->setDelegate(receiver);
        screen->setParams(documentPhoto(), "fra", "e2e-guid");
        screen->setCaptureSource(source);
        SelfieObserver observer;
        observer.progress = [this](const SelfieProgress& progress) {
            ++journal.reports;
            if (progress.faceWellPlaced) ++journal.framesAccepted;
        };
        observer.moveEnded = [this](const SelfieMoveEnd& end) { journal.ends.push_back(end); };
        observer.inputEnded = [this] { inputEnd.start(); };
        screen->setObserver(observer);
        screen->presentScreen();
        return processEventsUntil(
                   [this] {
                       return receiver->answers() > 0 ||
                              (inputEnd.isValid() && inputEnd.elapsed() > kAfterInputEndMs);
                   },
                   kTimeoutMs) &&
               receiver->answers() > 0;
    }

    std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();
    std::shared_ptr<OrvIdFaceRecScreen> screen;
    Journal journal;
    QElapsedTimer inputEnd;
};

// A move the man does passes on the real frames, the kept selfie goes to the matching service with
// the document photo, and the service's answer reaches the host once.
struct PassingCase {
    const char* name;
    std::string move;
    std::vector<int> frames;
};

void PrintTo(const PassingCase& c, std::ostream* out) { *out << c.name; }

class MoveOnRealVideo : public SelfieScreenEndToEnd, public ::testing::WithParamInterface<PassingCase> {};

TEST_P(MoveOnRealVideo, PassesAndIsMatched) {
    const PassingCase& c = GetParam();
    configureMoves({c.move}, 1);
    const Clip clip(c.frames);
    ASSERT_TRUE(clip.complete());
    ASSERT_TRUE(run(clip.source())) << "no outcome: " << journal;
    processEventsUntil([] { return false; }, 300);

    ASSERT_EQ(receiver->failures, 0) << journal;
    ASSERT_EQ(receiver->results.size(), 1u) << journal;
    const auto& result = *receiver->results.front();
    EXPECT_EQ(result.antispoofingCheck(), (std::map<std::string, bool>{{c.move + "_1", true}}));
    EXPECT_TRUE(result.antispoofingStatus());
    ASSERT_TRUE(result.matchingResult().has_value());
    const auto answer = nlohmann::json::parse(*result.matchingResult());
    EXPECT_EQ(answer.value("status_code", ""), "000") << *result.matchingResult();
    ASSERT_EQ(journal.ends.size(), 1u);
    EXPECT_TRUE(journal.ends.front().passed);

    const auto requests = sandbox_.received(kMatchingPath);
    ASSERT_EQ(requests.size(), 1u);
    std::set<std::string> parts;
    for (const auto& part : requests.front().parts) parts.insert(part.name);
    EXPECT_TRUE(parts.count("slf")) << "the selfie crop";
    EXPECT_TRUE(parts.count("doc_1_1")) << "the document photo";
}

std::vector<int> joined(std::vector<int> first, const std::vector<int>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

INSTANTIATE_TEST_SUITE_P(
    ManAtAWebcam, MoveOnRealVideo,
    ::testing::Values(
        // Frontal, a turn to his own right and back at 486-517, the pass seen on the next frame.
        PassingCase{"TurnRightAndBack", "05", range(478, 520)},
        // Frontal at 512-519, a turn to his own left and back at 520-544.
        PassingCase{"TurnLeftAndBack", "04", range(512, 548)},
        PassingCase{"TurnEitherWayAndBack", "02", range(512, 548)},
        // His two real blinks, 640-643 and 774-776, one after the other.
        PassingCase{"BlinkTwice", "01", joined(range(630, 650), range(766, 784))}),
    [](const auto& info) { return std::string(info.param.name); });

// A printed photo held before the camera: one frame of the man, frontal and well placed, held for
// every move in turn. Each presentation runs out of frames, the challenge fails, and nothing is sent.
TEST_F(SelfieScreenEndToEnd, StillPhotoFailsBlinkAndBothTurns) {
#if defined(ORVID_SANITIZE_THREAD)
    // Under the thread checker one move takes the threads through every step the three take.
    const std::vector<std::string> moves = {"01"};
#else
    const std::vector<std::string> moves = {"01", "04", "05"};
#endif
    configureMoves(moves, static_cast<int>(moves.size()));
    const Clip photo({480});
    ASSERT_TRUE(photo.complete());
    CaptureSource held = photo.source();
    held.framesPerStill = 100000;  // far longer than three presentations take
    held.stillRate = 30;
    held.speed = 1;  // frames the screen is too busy for are dropped, as from a camera
    ASSERT_TRUE(run(held)) << "no outcome: " << journal;
    processEventsUntil([] { return false; }, 300);

    EXPECT_EQ(receiver->failures, 1) << journal;
    EXPECT_TRUE(receiver->results.empty()) << journal;
    ASSERT_EQ(journal.ends.size(), moves.size()) << journal;
    std::vector<std::string> presented;
    for (const auto& end : journal.ends) {
        EXPECT_FALSE(end.passed) << end.move;
        presented.push_back(end.move);
    }
    EXPECT_EQ(presented, moves);
    // The photo was judged a well-placed face all along: the moves, not the placing, failed it.
    EXPECT_GE(journal.framesAccepted, 290 * static_cast<int>(moves.size()) / 3) << journal;
    EXPECT_TRUE(sandbox_.received(kMatchingPath).empty());
}

}  // namespace
}  // namespace orvid::testing
