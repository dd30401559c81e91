// The selfie screen as a host runs it: offscreen, with the real face detector, on clips cut from a
// real hand-held selfie video (tests/data/faces/video/new_face_video-90.mp4), configured by and
// sending its face matching to the sandbox service over loopback.
//
// What the detector and the liveness machine make of the video (frames counted from 0, turned
// upright, each brought into the 960x540 selfie buffer, the machine reset after every rejected
// frame as the screen does):
// - 114-118, the man in the helmet turns his head back from his own left: R -18.8 at 114 arms the
//   left turn, 116 (R -9.5, eyes open) records a frontal face, 117 (R -5.5) ends the turn, which
//   passes "04" and "02". 112-113 lie 77 % in the guide band and 119-120 83 %: both rejected.
// - 121-131, the same man blinks: eyes closed 121-124, open again from 125 (R 1.7, frontal). It is
//   the one blink of the video inside a run of accepted frames. A blink move needs two, and no
//   run holds two: the woman blinking at 34-38 and 40-42 leans her head (R -20 to -28, and blinks
//   only count below 15) and her eyes read closed at 24-33 and open at 34-36; the woman blinking
//   at 200-204 lies 32 to 45 % in the band; at 250-254 the eyes close at 252-253 and 254 is
//   rejected. The blink clip therefore shows 121-131 twice: the man's one real blink, seen twice.
// - "05" never passes: its turn must go beyond R 70, and no accepted frame does (67.0 at 233).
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
#include "platform/FrameSource.h"
#include "platform/ImageCv.h"
#include "platform/MainQueue.h"
#include "selfie/OrvIdFaceRecScreen.h"
#include "support/OffscreenApp.h"
#include "support/TemporaryFolder.h"
#include "ui/QtMainQueue.h"

namespace orvid::testing {
namespace {

using namespace std::chrono_literals;

#if defined(ORVID_SANITIZE_THREAD) || defined(ORVID_SANITIZE_ADDRESS)
// An instrumented debug build takes about 9 s to judge a frame (dlib's detector is compiled in).
constexpr bool kInstrumented = true;
constexpr double kClipSpeed = 0.0025;
#else
constexpr bool kInstrumented = false;
constexpr double kClipSpeed = 0.1;
#endif
constexpr double kVideoRate = 29.97;
constexpr int kTimeoutMs = kInstrumented ? 900000 : 180000;
constexpr int kAfterInputEndMs = 5000;  // the last frames' judging and the matching answer

const std::string kMatchingPath = "/compare_multi_doc_vs_selfie";

std::string videoPath() {
    return std::string(ORVID_SOURCE_DIR) + "/tests/data/faces/video/new_face_video-90.mp4";
}

bool processEventsUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The video's first frames, upright, read once for the whole program.
const std::vector<cv::Mat>& videoFrames() {
    static const std::vector<cv::Mat> frames = [] {
        std::vector<cv::Mat> read;
        CaptureSetup setup;
        auto source =
            FrameSource::open(CaptureSource::fromFiles({videoPath()}), CapturePreset::IFrame960x540, setup);
        if (!source) return read;
        for (cv::Mat frame = source->next(); !frame.empty() && read.size() < 200; frame = source->next())
            read.push_back(frame.clone());
        return read;
    }();
    return frames;
}

std::vector<int> range(int first, int last) {
    std::vector<int> frames;
    for (int frame = first; frame <= last; ++frame) frames.push_back(frame);
    return frames;
}

// A clip of the video's frames in a temporary folder, one picture per frame, delivered at the
// video's rate slowed down.
class Clip {
public:
    explicit Clip(const std::vector<int>& frames) {
        if (folder_.path().empty()) return;
        int number = 0;
        for (const int frame : frames) {
            const std::string path = (folder_.path() / (std::to_string(number++) + ".png")).string();
            if (frame >= static_cast<int>(videoFrames().size()) || !cv::imwrite(path, videoFrames()[frame]))
                return;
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

// The document photo: the man's face cut from a frame outside the clips (133).
FacePhotoMap documentPhoto() {
    const cv::Mat face = videoFrames().at(133)(cv::Rect(140, 60, 300, 340)).clone();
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
        ASSERT_FALSE(videoFrames().empty()) << "cannot read " << videoPath();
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

INSTANTIATE_TEST_SUITE_P(
    ManInTheHelmet, MoveOnRealVideo,
    ::testing::Values(
        // From 108 (no face) to 122: the turn back at 114-117, the pass seen on the next frame.
        PassingCase{"TurnLeftAndBack", "04", range(108, 122)},
        PassingCase{"TurnEitherWayAndBack", "02", range(108, 122)},
        // 121-131 twice: closed 121-124, open 125-131, closed again, open again.
        PassingCase{"BlinkShownTwice", "01",
                    [] {
                        auto frames = range(121, 131);
                        const auto again = range(121, 128);
                        frames.insert(frames.end(), again.begin(), again.end());
                        return frames;
                    }()}),
    [](const auto& info) { return std::string(info.param.name); });

// A printed photo held before the camera: one frame of the man, frontal and well placed, held for
// every move in turn. Each presentation runs out of frames, the challenge fails, and nothing is sent.
TEST_F(SelfieScreenEndToEnd, StillPhotoFailsBlinkAndBothTurns) {
    if (kInstrumented) GTEST_SKIP() << "300 judged frames take about 45 minutes in an instrumented build";
    configureMoves({"01", "04", "05"}, 3);
    const Clip photo({130});
    ASSERT_TRUE(photo.complete());
    CaptureSource held = photo.source();
    held.framesPerStill = 100000;  // far longer than three presentations take
    held.stillRate = 30;
    held.speed = 1;  // frames the screen is too busy for are dropped, as from a camera
    ASSERT_TRUE(run(held)) << "no outcome: " << journal;
    processEventsUntil([] { return false; }, 300);

    EXPECT_EQ(receiver->failures, 1) << journal;
    EXPECT_TRUE(receiver->results.empty()) << journal;
    ASSERT_EQ(journal.ends.size(), 3u) << journal;
    std::vector<std::string> presented;
    for (const auto& end : journal.ends) {
        EXPECT_FALSE(end.passed) << end.move;
        presented.push_back(end.move);
    }
    EXPECT_EQ(presented, (std::vector<std::string>{"01", "04", "05"}));
    // The photo was judged a well-placed face all along: the moves, not the placing, failed it.
    EXPECT_GE(journal.framesAccepted, 290) << journal;
    EXPECT_TRUE(sandbox_.received(kMatchingPath).empty());
}

}  // namespace
}  // namespace orvid::testing
