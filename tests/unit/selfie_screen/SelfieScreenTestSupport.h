#pragma once
// Fakes and a fixture for the selfie screen's tests: a face detector answering from a script, a
// speech engine that records what it is asked to say, a recording receiver, a capture thread of
// the test's own that hands frames to the screen, and a parameter store of its own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/OrvIdConf.h"
#include "core/OrvIdSession.h"
#include "core/orvIdDataFile.h"
#include "platform/queue/MainQueue.h"
#include "platform/queue/SerialQueue.h"
#include "selfie/OrvIdFaceRecScreen.h"
#include "support/OffscreenApp.h"
#include "support/TemporaryFolder.h"
#include "ui/QtMainQueue.h"
#include "ui/SilentAudioSink.h"
#include "ui/SpeechEngine.h"
#include "ui/SpeechSynthesizer.h"
#include "ui/VoiceUtils.h"

namespace orvid::selfietest {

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

inline void drainMainQueue() {
    auto done = std::make_shared<std::atomic<bool>>(false);
    dispatch::MainQueue::shared().async([done] { *done = true; });
    processEventsUntil([done] { return done->load(); });
}

// A selfie buffer (960 x 540, BGRA) whose blue byte is the column and green byte the row, each
// modulo 256.
inline Image selfieFrame() {
    constexpr int width = 960, height = 540;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = 90;
            p[3] = 255;
        }
    return Image(width, height, 4, std::move(pixels));
}

// A level face well inside the guide band of a 960 x 540 buffer, looking straight at the camera.
inline FaceFeature frontalFace(bool eyesClosed = false) {
    FaceFeature face;
    face.bounds = {400, 200, 100, 120};
    face.hasLeftEyePosition = face.hasRightEyePosition = face.hasMouthPosition = face.hasFaceAngle = true;
    face.leftEyePosition = {430, 290};
    face.rightEyePosition = {470, 290};
    face.mouthPosition = {450, 230};
    face.leftEyeClosed = face.rightEyeClosed = eyesClosed;
    return face;
}

using Faces = std::vector<FaceFeature>;
inline Faces openEyes() { return {frontalFace()}; }
inline Faces closedEyes() { return {frontalFace(true)}; }
inline Faces twoFaces() { return {frontalFace(), frontalFace()}; }

// Answers each selfie detection with the next scripted list, and with the standing answer once
// the script has run out. The faces' eyes and mouth wander by a sixteenth of a pixel or so from
// one call to the next, as a living face's landmarks do: the liveness machine takes a face read
// exactly as in the frames before for a still picture.
class ScriptedSelfieDetector : public orvFaceDetector {
public:
    void script(std::vector<Faces> answers) {
        std::lock_guard lock(mutex_);
        script_.insert(script_.end(), answers.begin(), answers.end());
    }
    void standing(Faces faces) {
        std::lock_guard lock(mutex_);
        standing_ = std::move(faces);
    }
    int calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // The next detection waits until release() before it answers.
    void holdNext() {
        std::lock_guard lock(mutex_);
        holdNext_ = true;
    }
    bool isHolding() const {
        std::lock_guard lock(mutex_);
        return holding_;
    }
    void release() {
        std::lock_guard lock(mutex_);
        holdNext_ = holding_ = false;
        released_.notify_all();
    }

    void recognize(const Image&, bool, const Completion& completion) override { completion({}); }
    void recognize(const Image&, const Completion& completion) override {
        Faces answer;
        {
            std::unique_lock lock(mutex_);
            if (holdNext_) {
                holding_ = true;
                released_.wait(lock, [&] { return !holding_; });
            }
            ++calls_;
            if (script_.empty()) {
                answer = standing_;
            } else {
                answer = script_.front();
                script_.pop_front();
            }
            const double wander = (calls_ % 5) / 16.0;
            for (FaceFeature& face : answer)
                for (FacePoint* p : {&face.leftEyePosition, &face.rightEyePosition, &face.mouthPosition})
                    p->y += wander;
        }
        completion(answer);
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool holdNext_ = false;
    bool holding_ = false;
    std::deque<Faces> script_;
    Faces standing_ = openEyes();
    int calls_ = 0;
};

// A voice that records what it is asked to say, in which language, and speaks nothing.
class RecordingSpeechEngine : public SpeechEngine {
public:
    int sampleRate() const override { return 16000; }
    bool synthesize(const Utterance& utterance, const SampleHandler& handler) override {
        {
            std::lock_guard lock(mutex_);
            spoken_.emplace_back(utterance.text, utterance.language);
        }
        const std::vector<std::int16_t> silence(16, 0);
        return handler(silence);
    }
    std::vector<std::pair<std::string, std::string>> spoken() const {
        std::lock_guard lock(mutex_);
        return spoken_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, std::string>> spoken_;
};

// The host's receiver; notes whether the screen's camera was still running at each call.
class RecordingReceiver : public OrvFaceRecognitionResultReadyDelegate {
public:
    std::function<bool()> cameraRunning;
    // The host's step before the matching request, when a test gives one: its answer decides
    // whether the request goes.
    std::function<bool(const std::shared_ptr<OrvIdFaceRecResult>&)> beforeMatching;

    bool shouldSendFaceMatching(const std::shared_ptr<OrvIdFaceRecResult>& with) override {
        return beforeMatching ? beforeMatching(with) : true;
    }

    void didFaceRecEnd(std::shared_ptr<OrvIdFaceRecResult> with) override {
        const bool running = cameraRunning && cameraRunning();
        std::lock_guard lock(mutex_);
        results_.push_back(std::move(with));
        cameraRunningAtCall_ = cameraRunningAtCall_ || running;
        onMainThread_ = onMainThread_ && dispatch::MainQueue::shared().isMainThread();
    }
    void didFaceFailed() override {
        const bool running = cameraRunning && cameraRunning();
        std::lock_guard lock(mutex_);
        ++failures_;
        cameraRunningAtCall_ = cameraRunningAtCall_ || running;
        onMainThread_ = onMainThread_ && dispatch::MainQueue::shared().isMainThread();
    }
    std::size_t results() const {
        std::lock_guard lock(mutex_);
        return results_.size();
    }
    std::shared_ptr<OrvIdFaceRecResult> last() const {
        std::lock_guard lock(mutex_);
        return results_.empty() ? nullptr : results_.back();
    }
    int failures() const {
        std::lock_guard lock(mutex_);
        return failures_;
    }
    bool cameraRunningAtAnyCall() const {
        std::lock_guard lock(mutex_);
        return cameraRunningAtCall_;
    }
    bool allOnMainThread() const {
        std::lock_guard lock(mutex_);
        return onMainThread_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<OrvIdFaceRecResult>> results_;
    int failures_ = 0;
    bool cameraRunningAtCall_ = false;
    bool onMainThread_ = true;
};

// A parameter database of its own in a temporary Documents directory, and no configuration loaded.
class TemporaryStore {
public:
    TemporaryStore() : directory_(folder_.string()) {
        setenv("ORVID_DOCUMENTS_DIR", directory_.c_str(), 1);
        orvIdDataFile::resetForTesting();
        OrvIdSession::resetForTesting();
        OrvIdConf::resetForTesting();
    }
    ~TemporaryStore() {
        orvIdDataFile::resetForTesting();
        OrvIdSession::resetForTesting();
        OrvIdConf::resetForTesting();
    }
    const std::string& directory() const { return directory_; }

    // The selfie service: its moves, "security" counts and matching address ("" for none), with
    // a service text and a text per move in English.
    static void selfieService(const std::string& moves, const std::string& security = "",
                              const std::string& matchingUrl = "") {
        nlohmann::json config = nlohmann::json::object();
        if (!security.empty()) config["security"] = nlohmann::json::parse(security);
        if (!matchingUrl.empty()) config["matching_multiple_api_url"] = matchingUrl;
        orvIdDataFile::shared().InsertIntoService("01", "02", moves, "", config.dump());
        orvIdDataFile::shared().InsertIntoTxtService("1", "02", "01", "eng", "Face the camera");
        for (const std::string move : {"01", "02", "03", "04", "05"})
            orvIdDataFile::shared().InsertIntoTxtCheck(move, "02", "1", "eng", "Move " + move);
    }

private:
    orvid::testing::TemporaryFolder folder_{"orvid-selfie-screen"};
    const std::string directory_;
};

// A stand-in for the camera: frames handed to the screen on a capture thread of the test's own.
class CaptureThread {
public:
    explicit CaptureThread(std::function<void(const Image&)> handler) : handler_(std::move(handler)) {}
    void deliver(const Image& frame, const std::function<void()>& after = {}) {
        queue_.sync([&] {
            handler_(frame);
            if (after) after();
        });
    }

private:
    std::function<void(const Image&)> handler_;
    dispatch::SerialQueue queue_{"capture"};
};

// A presented screen whose camera is missing (so only the test's frames reach it), the main
// queue bound to the Qt event loop, speech recorded, and moves drawn first-in-list.
class SelfieScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::offscreenApp();
        ASSERT_TRUE(QtMainQueue::bind());
        previousVoice_ = VoiceUtils::shared().speechSynthesizer();
        VoiceUtils::shared().setSpeechSynthesizer(
            std::make_shared<SpeechSynthesizer>(speech, std::make_shared<SilentAudioSink>()));
        auto scripted = std::make_unique<ScriptedSelfieDetector>();
        detector = scripted.get();
        screen = std::make_shared<OrvIdFaceRecScreen>(std::move(scripted), [](std::size_t) { return 0; });
        screen->setCaptureSource(missingCamera());
        screen->setDelegate(receiver);
        receiver->cameraRunning = [this] { return screen && screen->isCameraRunning(); };
        SelfieObserver watcher;
        watcher.progress = [this](const SelfieProgress& p) {
            std::lock_guard lock(mutex_);
            progress_.push_back(p);
        };
        watcher.moveEnded = [this](const SelfieMoveEnd& end) {
            std::lock_guard lock(mutex_);
            moveEnds_.push_back(end);
        };
        watcher.challengeFailed = [this](const std::string& reason) {
            std::lock_guard lock(mutex_);
            failureReasons_.push_back(reason);
        };
        watcher.captureFailed = [this](const std::string& error) {
            std::lock_guard lock(mutex_);
            captureErrors_.push_back(error);
        };
        watcher.inputEnded = [this] {
            std::lock_guard lock(mutex_);
            ++inputEnds_;
        };
        screen->setObserver(std::move(watcher));
    }

    void TearDown() override {
        if (screen && screen->isPresented()) screen->dismissScreen();
        drainMainQueue();
        processEventsFor(20);
        receiver->cameraRunning = nullptr;
        screen.reset();
        processEventsFor(5);
        QtMainQueue::unbind();
        VoiceUtils::shared().setSpeechSynthesizer(previousVoice_);
    }

    CaptureSource missingCamera() const {
        CaptureSource source = CaptureSource::camera();
        source.discovery = CaptureDeviceDiscovery(store.directory());
        return source;
    }

    void setUpAndPresent(const FacePhotoMap& photos = {}) {
        screen->setParams(photos, "eng", "session-1");
        screen->presentScreen();
        ASSERT_TRUE(processEventsUntil([&] { return screen->isPresented(); }));
        drainMainQueue();
    }

    // Hands one frame to the screen as the capture queue would, then runs the main queue until
    // the frame's steps (or the move change it caused) are done.
    void feed(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            const int failures = receiver->failures();
            const std::size_t results = receiver->results();
            // Nothing is in flight between two frames: a closed gate stays closed (a failure, a
            // delivery) and its frames are dropped.
            const bool wasOpen = screen->isOut();
            bool inFlight = false;
            camera.deliver(frame, [&] { inFlight = wasOpen && !screen->isOut(); });
            // A frame that ended the challenge leaves the gate closed.
            if (inFlight)
                processEventsUntil([&] {
                    return screen->isOut() || receiver->failures() > failures ||
                           receiver->results() > results;
                });
            drainMainQueue();
        }
    }
    // Feeds the detector's answers one frame each.
    void perform(const std::vector<Faces>& answers) {
        detector->script(answers);
        feed(static_cast<int>(answers.size()));
    }

    std::vector<SelfieProgress> progress() const {
        std::lock_guard lock(mutex_);
        return progress_;
    }
    std::vector<SelfieMoveEnd> moveEnds() const {
        std::lock_guard lock(mutex_);
        return moveEnds_;
    }
    std::vector<std::string> failureReasons() const {
        std::lock_guard lock(mutex_);
        return failureReasons_;
    }
    std::vector<std::string> captureErrors() const {
        std::lock_guard lock(mutex_);
        return captureErrors_;
    }
    int inputEnds() const {
        std::lock_guard lock(mutex_);
        return inputEnds_;
    }

    TemporaryStore store;
    const std::shared_ptr<RecordingSpeechEngine> speech = std::make_shared<RecordingSpeechEngine>();
    const std::shared_ptr<RecordingReceiver> receiver = std::make_shared<RecordingReceiver>();
    ScriptedSelfieDetector* detector = nullptr;  // owned by the screen's state machine
    std::shared_ptr<OrvIdFaceRecScreen> screen;
    CaptureThread camera{[this](const Image& image) {
        if (screen) screen->captureOutput(image);
    }};
    const Image frame = selfieFrame();

private:
    mutable std::mutex mutex_;
    std::vector<SelfieProgress> progress_;
    std::vector<SelfieMoveEnd> moveEnds_;
    std::vector<std::string> failureReasons_;
    std::vector<std::string> captureErrors_;
    int inputEnds_ = 0;
    std::shared_ptr<SpeechSynthesizer> previousVoice_;
};

// Two closed-then-open runs of the eyes after a frontal face: a blink move is done.
inline std::vector<Faces> twoBlinks() {
    return {openEyes(), closedEyes(), openEyes(), closedEyes(), openEyes()};
}

}  // namespace orvid::selfietest
