// The document screen as a host runs it, offscreen, on cards and passports filmed from the bundled
// sample pages at 1280x720 and 1920x1080, with the real recognizer and face detector and no
// configuration (three readings per side, no checks, no upload). Frames are handed to the screen
// from a thread of ours, as the camera would, the next one as soon as the screen takes frames again,
// and without the tenth of a second the screen waits before reading one.
//
//   scanDocument  frame_ms    hand-off of a frame to its outcome on the main queue (detection +
//                             reading + the outcome's handling), mean over the frames read
//                 detect_ms   the face detector's share of it
//                 delivery_s  first frame to the delivery of the result (the iteration's time)
//   detectFaces   the face detector's document call alone on a filmed card frame
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <opencv2/imgcodecs.hpp>
#include <thread>
#include <tuple>
#include <utility>

#include "Clip.h"
#include "docscreen/OrvIdDocAnalysisScreen.h"
#include "platform/image/ImageCv.h"
#include "platform/queue/MainQueue.h"
#include "support/OffscreenApp.h"
#include "ui/QtMainQueue.h"

namespace {

using namespace orvid;
using Clock = std::chrono::steady_clock;

constexpr int kFramesPerSide = 8;
constexpr auto kScanTimeout = std::chrono::milliseconds(120000);

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

double msSince(std::int64_t startNs) { return (nowNs() - startNs) / 1e6; }

// A page filmed hand-held as the bundled sample clips are (same camera model, page at 60 % of the
// frame's width), a few frames of it.
const std::vector<Image>& filmed(const std::string& page, int width, int height, std::uint32_t seed) {
    static std::map<std::tuple<std::string, int, int>, std::vector<Image>> clips;
    auto& frames = clips[{page, width, height}];
    if (!frames.empty()) return frames;
    const cv::Mat document =
        cv::imread(std::string(ORVID_SOURCE_DIR) + "/data/samples/" + page, cv::IMREAD_COLOR);
    if (document.empty()) return frames;
    docgen::ClipOptions options;
    options.frameSize = {width, height};
    options.frames = kFramesPerSide;
    options.seed = seed;
    docgen::filmDocument(document, options, [&](int, const cv::Mat& frame, const docgen::Quad&) {
        frames.push_back(fromMat(frame));
        return true;
    });
    return frames;
}

// The real detector, timed, noting which hand-off the frame it reads came from (the screen reads
// one frame at a time).
class TimedFaceDetector : public orvFaceDetector {
public:
    using orvFaceDetector::recognize;
    void recognize(const Image& image, bool isFace, const Completion& completion) override {
        frameHandOffNs = handOffNs.load();
        const std::int64_t start = nowNs();
        orvFaceDetector::recognize(image, isFace, completion);
        std::lock_guard lock(mutex);
        detectMs += msSince(start);
    }
    double takeDetectMs() {
        std::lock_guard lock(mutex);
        return std::exchange(detectMs, 0.0);
    }

    std::atomic<std::int64_t> handOffNs{0};       // set by the frame feeder
    std::atomic<std::int64_t> frameHandOffNs{0};  // of the frame being read

private:
    std::mutex mutex;
    double detectMs = 0;
};

struct Receiver : OrvDocumentsAnalyzerResultReadyDelegate {
    std::atomic<std::int64_t> deliveredNs{0};
    std::shared_ptr<OrvIdDocAnalysisResult> result;  // main queue
    void didDocumentAnalysisEnd(std::shared_ptr<OrvIdDocAnalysisResult> with) override {
        result = std::move(with);
        deliveredNs = nowNs();
    }
};

// What one scan measured.
struct ScanFigures {
    bool delivered = false;
    double seconds = 0;
    int frames = 0;
    double frameMs = 0;  // summed over the frames
    double maxFrameMs = 0;
    double detectMs = 0;  // summed over the frames
    std::size_t fields = 0;
};

// Hands the current side's frames to the screen in turn, each as soon as the screen takes frames.
class FrameFeeder {
public:
    FrameFeeder(std::shared_ptr<OrvIdDocAnalysisScreen> screen, std::shared_ptr<TimedFaceDetector> detector,
                std::vector<const std::vector<Image>*> sides)
        : screen_(std::move(screen)), detector_(std::move(detector)), sides_(std::move(sides)) {}
    ~FrameFeeder() { stop(); }

    void start() {
        thread_ = std::thread([this] { run(); });
    }
    void stop() {
        stopped_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // The screen turned to its next side (1-based).
    void turnTo(std::int64_t side) { side_ = static_cast<std::size_t>(side - 1); }
    std::int64_t firstHandOffNs() const { return firstHandOffNs_; }

private:
    void run() {
        std::size_t index = 0;
        while (!stopped_) {
            if (!screen_->isOut()) {
                std::this_thread::sleep_for(std::chrono::microseconds(500));
                continue;
            }
            const auto& frames = *sides_[std::min(side_.load(), sides_.size() - 1)];
            const std::int64_t now = nowNs();
            if (firstHandOffNs_ == 0) firstHandOffNs_ = now;
            detector_->handOffNs = now;
            screen_->captureOutput(frames[index++ % frames.size()]);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    std::shared_ptr<OrvIdDocAnalysisScreen> screen_;
    std::shared_ptr<TimedFaceDetector> detector_;
    std::vector<const std::vector<Image>*> sides_;
    std::atomic<std::size_t> side_{0};
    std::atomic<std::int64_t> firstHandOffNs_{0};
    std::atomic<bool> stopped_{false};
    std::thread thread_;
};

// Runs the main queue until done: waits for events rather than polling, so that the main thread
// leaves the processor to the screen's reading; the timer wakes it to look at the clock.
void pumpEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    QTimer tick;
    tick.start(20);
    while (!done() && Clock::now() < end) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// No camera: frames come from the feeder alone.
CaptureSource noCamera() {
    static const std::filesystem::path empty = [] {
        auto dir = std::filesystem::temp_directory_path() / "orvid-docscreen-bench-no-camera";
        std::filesystem::create_directories(dir);
        return dir;
    }();
    CaptureSource source = CaptureSource::camera();
    source.discovery = CaptureDeviceDiscovery(empty.string());
    return source;
}

ScanFigures scanOnce(const std::string& type, const std::vector<const std::vector<Image>*>& sides) {
    auto detector = std::make_shared<TimedFaceDetector>();
    auto receiver = std::make_shared<Receiver>();
    auto screen = std::make_shared<OrvIdDocAnalysisScreen>();
    screen->setDelegate(receiver);
    screen->setFaceDetector(detector);
    screen->setProcessingDelay(std::chrono::milliseconds(0));
    screen->setCaptureSource(noCamera());
    screen->setParams(type, "fra", "bench-guid");

    ScanFigures figures;
    FrameFeeder feeder(screen, detector, sides);
    ScanObserver observer;
    observer.progress = [&figures, &detector](const ScanProgress&) {
        const double ms = msSince(detector->frameHandOffNs);
        ++figures.frames;
        figures.frameMs += ms;
        figures.maxFrameMs = std::max(figures.maxFrameMs, ms);
        figures.detectMs += detector->takeDetectMs();
    };
    observer.sideStarted = [&feeder](std::int64_t side) { feeder.turnTo(side); };
    screen->setObserver(observer);
    screen->presentScreen();
    QCoreApplication::processEvents();

    feeder.start();
    pumpEventsUntil([&] { return receiver->deliveredNs != 0; }, kScanTimeout);
    feeder.stop();
    figures.delivered = receiver->deliveredNs != 0;
    if (figures.delivered) {
        figures.seconds = (receiver->deliveredNs - feeder.firstHandOffNs()) / 1e9;
        figures.fields = receiver->result ? receiver->result->documentFields().size() : 0;
    }
    screen->setObserver({});
    screen->dismissScreen();
    pumpEventsUntil([] { return false; }, std::chrono::milliseconds(100));
    return figures;
}

void setUpQt() {
    static const bool bound = [] {
        test::offscreenApp();
        return QtMainQueue::bind();
    }();
    (void)bound;
}

struct Document {
    std::string type;
    std::vector<std::pair<std::string, std::uint32_t>> pages;  // per side: page and filming seed
};

const Document kCard{"0102mar", {{"mar-id-front.jpg", 11}, {"mar-id-back.jpg", 12}}};
const Document kPassport{"03mar", {{"passport-mar.jpg", 13}}};

void scanDocument(benchmark::State& state, const Document& document, int width, int height) {
    setUpQt();
    std::vector<const std::vector<Image>*> sides;
    for (const auto& [page, seed] : document.pages) {
        sides.push_back(&filmed(page, width, height, seed));
        if (sides.back()->empty()) return state.SkipWithError(("cannot read " + page).c_str());
    }
    ScanFigures total;
    for (auto _ : state) {
        const ScanFigures scan = scanOnce(document.type, sides);
        if (!scan.delivered) {
            state.SkipWithError("no delivery within the time");
            break;
        }
        state.SetIterationTime(scan.seconds);
        total.frames += scan.frames;
        total.frameMs += scan.frameMs;
        total.maxFrameMs = std::max(total.maxFrameMs, scan.maxFrameMs);
        total.detectMs += scan.detectMs;
        total.fields = scan.fields;
    }
    const double frames = std::max(1, total.frames);
    state.counters["frame_ms"] = total.frameMs / frames;
    state.counters["max_frame_ms"] = total.maxFrameMs;
    state.counters["detect_ms"] = total.detectMs / frames;
    state.counters["frames"] = total.frames / static_cast<double>(state.iterations());
    state.counters["fields"] = static_cast<double>(total.fields);
}

void detectFaces(benchmark::State& state, int width, int height) {
    const auto& frames = filmed(kCard.pages.front().first, width, height, kCard.pages.front().second);
    if (frames.empty()) return state.SkipWithError("cannot read the card's front");
    orvFaceDetector detector;
    std::size_t found = 0, index = 0;
    detector.recognize(frames.front(), false, [](const std::vector<FaceFeature>&) {});  // loads the models
    for (auto _ : state) {
        detector.recognize(frames[index++ % frames.size()], false,
                           [&found](const std::vector<FaceFeature>& faces) { found += faces.size(); });
    }
    state.counters["faces_per_frame"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

}  // namespace

// Each filmed frame of the front twice.
BENCHMARK_CAPTURE(detectFaces, card_1280x720, 1280, 720)
    ->Iterations(2 * kFramesPerSide)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(detectFaces, card_1920x1080, 1920, 1080)
    ->Iterations(2 * kFramesPerSide)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scanDocument, card_1280x720, kCard, 1280, 720)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scanDocument, card_1920x1080, kCard, 1920, 1080)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scanDocument, passport_1280x720, kPassport, 1280, 720)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scanDocument, passport_1920x1080, kPassport, 1920, 1080)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
