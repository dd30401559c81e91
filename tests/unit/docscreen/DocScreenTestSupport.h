#pragma once
// Fakes and a fixture for the document screen's tests: side readers and a face detector answering
// from a script, a speech engine that records what it is asked to say, a recording receiver of
// the result, and a capture thread of the test's own that hands frames to the screen.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/orvIdDataFile.h"
#include "docscreen/OrvIdDocAnalysisScreen.h"
#include "platform/capture/CaptureSource.h"
#include "platform/queue/MainQueue.h"
#include "platform/queue/SerialQueue.h"
#include "support/OffscreenApp.h"
#include "support/TemporaryFolder.h"
#include "ui/QtMainQueue.h"
#include "ui/SilentAudioSink.h"
#include "ui/SpeechEngine.h"
#include "ui/SpeechSynthesizer.h"
#include "ui/VoiceUtils.h"
#include "unit/recognition/PipelineTestSupport.h"

namespace orvid::docscreen_test {

// The document types scanned: a passport (one side) and a card, front "01" (with the holder's
// photo) and back "02" (without).
constexpr const char* kPassport = "03fra";
constexpr const char* kCard = "0102mar";

using namespace std::chrono_literals;

// Runs the Qt event loop (the main queue is bound to it) until the condition holds or the time
// runs out; true when it held.
inline bool processEventsUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

inline void processEventsFor(int milliseconds) {
    processEventsUntil([] { return false; }, milliseconds);
}

// Runs everything queued on the main queue so far.
inline void drainMainQueue() {
    auto done = std::make_shared<std::atomic<bool>>(false);
    dispatch::MainQueue::shared().async([done] { *done = true; });
    processEventsUntil([done] { return done->load(); });
}

// Camera frames of 240 x 200, BGRA, whose blue byte is the column and green byte the row: a crop
// tells where it was cut by its first pixel.
inline constexpr int kFrameWidth = 240;
inline constexpr int kFrameHeight = 200;

inline Image gradientFrame() {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kFrameWidth) * kFrameHeight * 4);
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * kFrameWidth + x) * 4];
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = 0;
            p[3] = 255;
        }
    }
    return Image(kFrameWidth, kFrameHeight, 4, std::move(pixels));
}

// A still picture on disk for the screen's capture session: a camera held over a document.
class PictureSource {
public:
    PictureSource() : path_((folder_.path() / "page.png").string()) { gradientFrame().writeFile(path_); }
    CaptureSource source() const {
        CaptureSource source = CaptureSource::fromFiles({path_});
        source.framesPerStill = 100000;
        source.stillRate = 100;
        return source;
    }

private:
    orvid::testing::TemporaryFolder folder_{"orvid-docscreen"};
    std::string path_;
};

// The frame position a crop of a gradient frame started at.
inline std::pair<int, int> originOf(const Image& crop) {
    if (crop.empty()) return {-1, -1};
    return {crop.data()[0], crop.data()[1]};
}

// What a side reader marks and where it finds the document, in frame pixels.
inline const Rect kTextBox{30, 40, 80, 12};
inline const Rect kDocumentRect{20, 30, 150, 90};
// The side image kept around it: the document with a tenth of its size on each side.
inline const Rect kSideImageRect{5, 21, 180, 108};

// A recognizer that runs out of time on every frame.
class OutOfTimeRecognizer : public TextRecognizer {
public:
    std::optional<std::vector<RecognizedBlock>> process(const Image&) override { return std::nullopt; }
    bool ranOutOfTime() const override { return true; }
};

// One side's reader. Each frame is answered with the next scripted reading; past the script the
// frame shows no document. Readings above 2 are read, 1 and 2 only show a document; a frame whose
// reading runs out of time is given to its recognizer, which runs out of time on it. The next
// frame can be held: its completion then waits for release(), from whatever thread calls it.
class SideReader : public IdentityOcrizer {
public:
    struct Reading {
        int estimate = 0;
        std::vector<std::pair<std::string, std::string>> fields;
        bool outOfTime = false;
    };
    static Reading read(std::vector<std::pair<std::string, std::string>> fields) {
        return {3, std::move(fields)};
    }
    static Reading seenNotRead() { return {1, {}}; }
    static Reading nothing() { return {0, {}}; }
    static Reading runsOutOfTime() { return {0, {}, true}; }

    explicit SideReader(bool hasPhoto) {
        ocrEngine = std::make_shared<orvOcrEngine>(std::make_shared<OutOfTimeRecognizer>());
        estimationThreshold = 2;
        faceNotIn = !hasPhoto;
    }

    void add(Reading reading, int times = 1) {
        std::lock_guard lock(mutex_);
        for (int i = 0; i < times; ++i) script_.push_back(reading);
    }
    int reads() const {
        std::lock_guard lock(mutex_);
        return reads_;
    }
    // Where the document is found from now on (kDocumentRect unless told).
    void findDocumentAt(const Rect& rect) {
        std::lock_guard lock(mutex_);
        documentRect_ = rect;
    }
    void holdNext() {
        std::lock_guard lock(mutex_);
        holdNext_ = true;
    }
    bool isHolding() const {
        std::lock_guard lock(mutex_);
        return static_cast<bool>(held_);
    }
    // Completes the held frame on the calling thread.
    bool release() {
        std::function<void(int)> completion;
        int signs = 0;
        {
            std::lock_guard lock(mutex_);
            completion = std::move(held_);
            held_ = nullptr;
            signs = current_.estimate > 0 ? 1 : 0;
        }
        if (!completion) return false;
        completion(signs);
        return true;
    }

    void recognizeImage(const Image& image, std::function<void(int)> completion) override {
        int signs = 0;
        {
            std::lock_guard lock(mutex_);
            ++reads_;
            current_ = script_.empty() ? nothing() : script_.front();
            if (!script_.empty()) script_.pop_front();
            signs = current_.estimate > 0 ? 1 : 0;
            if (current_.outOfTime && ocrEngine) ocrEngine->recognizeNow(image);
            if (holdNext_) {
                holdNext_ = false;
                held_ = std::move(completion);
                return;
            }
        }
        completion(signs);
    }
    int inferfieldsInfo() override {
        Reading reading;
        Rect documentRect;
        {
            std::lock_guard lock(mutex_);
            reading = current_;
            documentRect = documentRect_;
        }
        for (const auto& [key, value] : reading.fields) fieldsResult->addFieldInfo(key, value);
        drawingRect = {kTextBox};
        docRect = documentRect;
        return reading.estimate;
    }

private:
    mutable std::mutex mutex_;
    std::deque<Reading> script_;
    Reading current_;
    Rect documentRect_ = kDocumentRect;
    int reads_ = 0;
    bool holdNext_ = false;
    std::function<void(int)> held_;
};

// Hands the screen's context the readers a test prepared, one per side in reading order; past
// them a reader that never sees a document.
class ReaderShelf {
public:
    std::shared_ptr<SideReader> add(bool hasPhoto) {
        auto reader = std::make_shared<SideReader>(hasPhoto);
        std::lock_guard lock(mutex_);
        waiting_.push_back(reader);
        return reader;
    }
    IdentityOcrizerPtr next() {
        std::lock_guard lock(mutex_);
        if (waiting_.empty()) return std::make_shared<SideReader>(true);
        auto reader = waiting_.front();
        waiting_.pop_front();
        return reader;
    }

private:
    std::mutex mutex_;
    std::deque<std::shared_ptr<SideReader>> waiting_;
};

// A face as the detector reports it, with the origin at the frame's bottom left; every test the
// screen asks of a face passes.
inline FaceFeature uprightFace(const Rect& bounds) {
    FaceFeature face;
    face.bounds = bounds;
    face.hasLeftEyePosition = face.hasRightEyePosition = face.hasMouthPosition = true;
    face.leftEyePosition = {bounds.minX() + 0.3 * bounds.width, bounds.minY() + 0.65 * bounds.height};
    face.rightEyePosition = {bounds.minX() + 0.7 * bounds.width, bounds.minY() + 0.65 * bounds.height};
    face.mouthPosition = {bounds.minX() + 0.5 * bounds.width, bounds.minY() + 0.25 * bounds.height};
    face.hasFaceAngle = true;
    return face;
}

inline const Rect kFaceBounds{100, 60, 40, 40};

// Answers every detection with the faces it was given; a side without a photo is not searched.
class ScriptedFaceDetector : public orvFaceDetector {
public:
    void answer(std::vector<FaceFeature> faces) {
        std::lock_guard lock(mutex_);
        faces_ = std::move(faces);
    }
    int searches() const {
        std::lock_guard lock(mutex_);
        return searches_;
    }
    int skips() const {
        std::lock_guard lock(mutex_);
        return skips_;
    }
    // What the closer look at a small document's area finds (nothing unless told).
    void answerCloser(std::vector<FaceFeature> faces) {
        std::lock_guard lock(mutex_);
        closerFaces_ = std::move(faces);
    }
    int closerSearches() const {
        std::lock_guard lock(mutex_);
        return closerSearches_;
    }

    void recognize(const Image&, bool isFace, const Completion& completion) override {
        std::vector<FaceFeature> found;
        {
            std::lock_guard lock(mutex_);
            if (isFace) {
                ++skips_;
            } else {
                ++searches_;
                found = faces_;
            }
        }
        completion(found);
    }
    void recognize(const Image&, const Completion& completion) override { completion({}); }
    void recognizeOnDocument(const Image&, const Rect&, const Completion& completion) override {
        std::vector<FaceFeature> found;
        {
            std::lock_guard lock(mutex_);
            ++closerSearches_;
            found = closerFaces_;
        }
        completion(found);
    }

private:
    mutable std::mutex mutex_;
    std::vector<FaceFeature> faces_;
    std::vector<FaceFeature> closerFaces_;
    int searches_ = 0;
    int skips_ = 0;
    int closerSearches_ = 0;
};

// A voice that records each text it starts and whether it was stopped. Each text lasts until it
// is stopped or a few seconds have passed, so a test can see speech cut short.
class RecordingSpeechEngine : public SpeechEngine {
public:
    struct Spoken {
        std::string text;
        std::string language;
        bool stopped = false;
        bool finished = false;
    };

    int sampleRate() const override { return 16000; }
    bool synthesize(const Utterance& utterance, const SampleHandler& handler) override {
        std::size_t index;
        {
            std::lock_guard lock(mutex_);
            index = spoken_.size();
            spoken_.push_back({utterance.text, utterance.language});
        }
        const std::vector<std::int16_t> silence(160, 0);
        const auto end = std::chrono::steady_clock::now() + 3s;
        bool stopped = false;
        while (std::chrono::steady_clock::now() < end) {
            if (!handler(silence)) {
                stopped = true;
                break;
            }
            std::this_thread::sleep_for(2ms);
        }
        std::lock_guard lock(mutex_);
        spoken_[index].stopped = stopped;
        spoken_[index].finished = true;
        return !stopped;
    }
    std::vector<Spoken> spoken() const {
        std::lock_guard lock(mutex_);
        return spoken_;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> texts;
        for (const auto& s : spoken()) texts.push_back(s.text);
        return texts;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Spoken> spoken_;
};

// The host's receiver of the result.
class RecordingResultReceiver : public OrvDocumentsAnalyzerResultReadyDelegate {
public:
    // The host's step before the upload, when a test gives one (set between scans): its answer
    // decides whether the upload goes.
    std::function<bool(const std::shared_ptr<OrvIdDocAnalysisResult>&)> beforeUpload;

    bool shouldUploadDocumentAnalysis(const std::shared_ptr<OrvIdDocAnalysisResult>& with) override {
        return beforeUpload ? beforeUpload(with) : true;
    }
    void didDocumentAnalysisEnd(std::shared_ptr<OrvIdDocAnalysisResult> with) override {
        std::lock_guard lock(mutex_);
        results_.push_back(std::move(with));
        onMainThread_ = onMainThread_ && dispatch::MainQueue::shared().isMainThread();
    }
    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return results_.size();
    }
    std::shared_ptr<OrvIdDocAnalysisResult> last() const {
        std::lock_guard lock(mutex_);
        return results_.empty() ? nullptr : results_.back();
    }
    bool allOnMainThread() const {
        std::lock_guard lock(mutex_);
        return onMainThread_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<OrvIdDocAnalysisResult>> results_;
    bool onMainThread_ = true;
};

// A stand-in for the camera: frames handed to the screen on a capture thread of its own, one at
// a time or in a stream, one a millisecond, until stopped.
class CaptureThread {
public:
    explicit CaptureThread(std::function<void(const Image&)> handler) : handler_(std::move(handler)) {}
    ~CaptureThread() { stopStream(); }

    // Hands one frame and waits until the handler has returned; `after` runs on the capture
    // thread right after it.
    void deliver(const Image& frame, const std::function<void()>& after = {}) {
        queue_.sync([&] {
            handler_(frame);
            if (after) after();
        });
    }
    void startStream(const Image& frame) {
        stopStream();
        streaming_ = true;
        stream_ = std::thread([this, frame] {
            while (streaming_) {
                queue_.sync([&] { handler_(frame); });
                std::this_thread::sleep_for(1ms);
            }
        });
    }
    void stopStream() {
        streaming_ = false;
        if (stream_.joinable()) stream_.join();
    }

private:
    std::function<void(const Image&)> handler_;
    dispatch::SerialQueue queue_{"capture"};
    std::atomic<bool> streaming_{false};
    std::thread stream_;
};

// A screen with scripted readers and detector, the main queue bound to the Qt event loop, check
// time on a manual clock, speech recorded, and a parameter store of its own.
class DocScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::offscreenApp();
        ASSERT_TRUE(QtMainQueue::bind());
        previousVoice_ = VoiceUtils::shared().speechSynthesizer();
        VoiceUtils::shared().setSpeechSynthesizer(
            std::make_shared<SpeechSynthesizer>(speech, std::make_shared<SilentAudioSink>()));
        screen = std::make_shared<OrvIdDocAnalysisScreen>();
        screen->setProcessingDelay(0ms);
        screen->setFaceDetector(detector);
        screen->ocrContext().setReaderFactory(
            [shelf = readers](const ReaderChoice&) { return shelf->next(); });
        screen->setDelegate(receiver);
        ScanObserver observer;
        observer.progress = [this](const ScanProgress& progress) {
            std::function<void(const ScanProgress&)> step;
            {
                std::lock_guard lock(mutex_);
                progress_.push_back(progress);
                progressOnMainThread_ = progressOnMainThread_ && dispatch::MainQueue::shared().isMainThread();
                step = duringProgress_;
            }
            if (step) step(progress);
        };
        observer.sideStarted = [this](std::int64_t side) {
            std::lock_guard lock(mutex_);
            sidesStarted_.push_back(side);
        };
        screen->setObserver(std::move(observer));
    }

    void TearDown() override {
        camera.stopStream();
        if (screen->isPresented()) screen->dismissScreen();
        drainMainQueue();
        processEventsFor(20);
        screen.reset();
        processEventsFor(5);
        QtMainQueue::unbind();
        VoiceUtils::shared().setSpeechSynthesizer(previousVoice_);
    }

    // The document service in the parameter store: its active checks ("01-13"), its readings per
    // side and its screen texts in English.
    static void storeService(const std::string& type, const std::string& checks, int quota,
                             const std::vector<std::string>& texts = {}) {
        orvIdDataFile::shared().InsertIntoService(
            type, "01", checks, "", R"({"maxProcessedDocs":")" + std::to_string(quota) + R"("})");
        std::string digits;
        for (char c : type)
            if (c >= '0' && c <= '9') digits += c;
        for (std::size_t i = 0; i < texts.size(); ++i)
            orvIdDataFile::shared().InsertIntoTxtService(std::to_string(i + 1), "01", digits, "eng",
                                                         texts[i]);
    }
    static void storeCheckText(const std::string& checkId, const std::string& text) {
        orvIdDataFile::shared().InsertIntoTxtCheck(checkId, "01", "1", "eng", text);
    }

    void setUpScan(const std::string& type) {
        screen->setParams(type, "eng", "session-1");
        delivered_ = receiver->count();
    }

    // Hands one frame to the screen as the capture queue would, then runs the main queue until
    // the frame's steps are done (or, when the frame ended the scan, the result delivered).
    void feed(const Image& frame) {
        bool inFlight = false;
        // The main queue cannot run while the capture thread is waited for: a frame taken is
        // still in flight when the gate is looked at.
        camera.deliver(frame, [&] { inFlight = !screen->isOut(); });
        if (inFlight && receiver->count() == delivered_) {
            EXPECT_TRUE(
                processEventsUntil([&] { return screen->isOut() || receiver->count() > delivered_; }));
        }
        drainMainQueue();
    }
    void feed(int frames) {
        for (int i = 0; i < frames; ++i) feed(frame);
    }

    std::vector<ScanProgress> progress() const {
        std::lock_guard lock(mutex_);
        return progress_;
    }
    std::vector<std::int64_t> sidesStarted() const {
        std::lock_guard lock(mutex_);
        return sidesStarted_;
    }
    bool progressOnMainThread() const {
        std::lock_guard lock(mutex_);
        return progressOnMainThread_;
    }
    // Runs on the main queue in the middle of each frame's outcome, before its warnings step.
    void whileHandlingOutcome(std::function<void(const ScanProgress&)> step) {
        std::lock_guard lock(mutex_);
        duringProgress_ = std::move(step);
    }

    testing::TemporaryParameterStore store;
    testing::ManualCheckClock clock;
    const std::shared_ptr<RecordingSpeechEngine> speech = std::make_shared<RecordingSpeechEngine>();
    const std::shared_ptr<ScriptedFaceDetector> detector = std::make_shared<ScriptedFaceDetector>();
    const std::shared_ptr<ReaderShelf> readers = std::make_shared<ReaderShelf>();
    const std::shared_ptr<RecordingResultReceiver> receiver = std::make_shared<RecordingResultReceiver>();
    std::shared_ptr<OrvIdDocAnalysisScreen> screen;
    CaptureThread camera{[this](const Image& image) { screen->captureOutput(image); }};
    const Image frame = gradientFrame();

private:
    mutable std::mutex mutex_;
    std::vector<ScanProgress> progress_;
    std::vector<std::int64_t> sidesStarted_;
    bool progressOnMainThread_ = true;
    std::function<void(const ScanProgress&)> duringProgress_;
    std::size_t delivered_ = 0;
    std::shared_ptr<SpeechSynthesizer> previousVoice_;
};

}  // namespace orvid::docscreen_test
