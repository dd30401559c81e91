#include "platform/capture/CaptureSession.h"

#include <algorithm>
#include <condition_variable>
#include <opencv2/imgproc.hpp>

#include "platform/capture/FrameSource.h"
#include "platform/image/ImageCv.h"
#include "platform/capture/SelfieBuffer.h"

namespace orvid {

using SteadyClock = std::chrono::steady_clock;

struct CaptureSession::State {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool running = false;
    bool ended = false;
    bool frameInFlight = false;    // a frame posted to the queue and not yet handled
    bool handlerActive = false;    // a handler is running on the queue
    bool consumerReady = true;     // the consumer's word, when it gives one, since the last frame
    std::uint64_t generation = 0;  // counts starts and stops: a reader or a delivery of an older one is void
    std::uint64_t setups = 0;      // counts set-ups: a delivery of an older one leaves the flags alone
    CaptureStatistics statistics;
    Handlers handlers;
    std::shared_ptr<dispatch::SerialQueue> queue;

    bool isCurrent(std::uint64_t ofGeneration) const { return running && generation == ofGeneration; }

    // Marks the end of a handler call, even by an exception: the handler is no longer active
    // and, after a frame, the next frame may be posted.
    class CallScope {
    public:
        CallScope(State& state, bool frameDone) : state_(state), frameDone_(frameDone) {}
        ~CallScope() {
            {
                std::lock_guard lock(state_.mutex);
                state_.handlerActive = false;
                if (frameDone_) state_.frameInFlight = false;
            }
            state_.changed.notify_all();
        }
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

    private:
        State& state_;
        bool frameDone_;
    };
};

namespace {

// The frame as BGRA pixels, converted straight into the image's own buffer.
Image bgraOf(const cv::Mat& frame) {
    if (frame.depth() != CV_8U) return fromMat(frame);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(frame.cols) * frame.rows * 4);
    cv::Mat bgra(frame.rows, frame.cols, CV_8UC4, pixels.data());
    switch (frame.channels()) {
        case 1: cv::cvtColor(frame, bgra, cv::COLOR_GRAY2BGRA); break;
        case 3: cv::cvtColor(frame, bgra, cv::COLOR_BGR2BGRA); break;
        case 4: frame.copyTo(bgra); break;
        default: return {};
    }
    return Image(frame.cols, frame.rows, 4, std::move(pixels));
}

Image laidOut(const cv::Mat& frame, FrameLayout layout) {
    return layout == FrameLayout::SelfieBuffer ? SelfieBuffer::fromUpright(frame) : bgraOf(frame);
}

}  // namespace

CaptureSession::CaptureSession(CaptureSource source)
    : source_(std::move(source)), state_(std::make_shared<State>()) {}

CaptureSession::~CaptureSession() {
    stopRunning();
    // Released outside the lock: the last owner of a queue waits for its thread.
    std::shared_ptr<dispatch::SerialQueue> queue;
    {
        std::lock_guard lock(state_->mutex);
        queue = std::move(state_->queue);
    }
}

CaptureSetup CaptureSession::configure(CaptureConfiguration configuration) {
    stopRunning();
    CaptureSetup setup;
    auto frames = FrameSource::open(source_, configuration.preset, setup);
    if (frames && configuration.layout == FrameLayout::SelfieBuffer) {
        setup.frameSize = {SelfieBuffer::kWidth, SelfieBuffer::kHeight};
    }
    const bool ready = frames != nullptr;
    {
        std::lock_guard lock(sourceMutex_);
        frames_ = std::move(frames);
    }
    std::shared_ptr<dispatch::SerialQueue> previousQueue;  // released outside the lock, as in the destructor
    {
        std::lock_guard lock(state_->mutex);
        ++state_->setups;
        state_->ended = false;
        state_->frameInFlight = false;
        state_->consumerReady = true;
        state_->handlers =
            ready ? std::make_shared<const CaptureConfiguration>(std::move(configuration)) : nullptr;
        previousQueue = std::exchange(
            state_->queue,
            ready ? std::make_shared<dispatch::SerialQueue>(state_->handlers->queueLabel) : nullptr);
    }
    return setup;
}

void CaptureSession::startRunning() {
    std::thread finished;
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->running) finished = std::move(reader_);  // a reader that ended with its input
    }
    if (finished.joinable()) finished.join();
    std::lock_guard lock(state_->mutex);
    if (state_->running || state_->ended || !state_->queue || reader_.joinable()) return;
    state_->running = true;
    Run run{++state_->generation, state_->setups, state_->handlers, state_->queue};
    reader_ = std::thread([this, run = std::move(run)] { readFrames(run); });
}

void CaptureSession::stopRunning() {
    std::thread reader;
    std::shared_ptr<dispatch::SerialQueue> queue;
    {
        std::lock_guard lock(state_->mutex);
        state_->running = false;
        ++state_->generation;
        reader = std::move(reader_);
        queue = state_->queue;
    }
    state_->changed.notify_all();
    if (reader.joinable()) reader.join();
    // A handler running on the queue is waited for, unless it is the caller.
    if (queue && !queue->isCurrent()) {
        std::unique_lock lock(state_->mutex);
        state_->changed.wait(lock, [this] { return !state_->handlerActive; });
    }
}

bool CaptureSession::isRunning() const {
    std::lock_guard lock(state_->mutex);
    return state_->running;
}

void CaptureSession::readyForNextFrame() {
    {
        std::lock_guard lock(state_->mutex);
        state_->consumerReady = true;
    }
    state_->changed.notify_all();
}

std::shared_ptr<dispatch::SerialQueue> CaptureSession::captureQueue() const {
    std::lock_guard lock(state_->mutex);
    return state_->queue;
}

CaptureStatistics CaptureSession::statistics() const {
    std::lock_guard lock(state_->mutex);
    return state_->statistics;
}

void CaptureSession::readFrames(const Run& run) {
    double rate = 0;
    bool paced = false;
    {
        std::lock_guard lock(sourceMutex_);
        if (!frames_) return;
        rate = frames_->frameRate();
        paced = frames_->isPaced();
    }
    const bool waitsForConsumer = paced && source_.speed == 0;
    const bool spaced = paced && source_.speed > 0 && rate > 0;
    // A file's rate is its own word: one declaring a frame every few hours would stall the reading,
    // so a file is taken to film at least one frame a second (a slowed-down delivery, speed below
    // one, is still as slow as asked).
    const double filmedRate = std::max(rate, 1.0);
    const std::chrono::duration<double> interval(spaced ? 1.0 / (filmedRate * source_.speed) : 0.0);
    const auto start = SteadyClock::now();
    for (std::uint64_t index = 0;; ++index) {
        if (waitsForConsumer && !waitForConsumer(run)) return;
        cv::Mat frame;
        {
            std::lock_guard lock(sourceMutex_);
            {
                std::lock_guard stateLock(state_->mutex);
                if (!state_->isCurrent(run.generation)) return;
            }
            if (!frames_) return;
            frame = frames_->next();
        }
        if (frame.empty()) {
            postEnd(run);
            return;
        }
        const auto due =
            start + std::chrono::duration_cast<SteadyClock::duration>(interval * static_cast<double>(index));
        if (spaced && !waitUntil(due, run)) return;
        {
            std::lock_guard lock(state_->mutex);
            if (!state_->isCurrent(run.generation)) return;
            if (state_->frameInFlight) {
                ++state_->statistics.dropped;
                continue;
            }
            state_->frameInFlight = true;
        }
        post(run, laidOut(frame, run.handlers->layout));
    }
}

bool CaptureSession::waitForConsumer(const Run& run) const {
    const bool waitsForWord = run.handlers->consumerSaysWhenReady;
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] {
        return !state_->isCurrent(run.generation) ||
               (!state_->frameInFlight && (state_->consumerReady || !waitsForWord));
    });
    if (!state_->isCurrent(run.generation)) return false;
    // The frame about to be read is the one the consumer's next word will be about.
    state_->consumerReady = false;
    return true;
}

bool CaptureSession::waitUntil(SteadyClock::time_point due, const Run& run) const {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait_until(lock, due, [&] { return !state_->isCurrent(run.generation); });
    return state_->isCurrent(run.generation);
}

void CaptureSession::post(const Run& run, Image frame) const {
    run.queue->async([state = state_, generation = run.generation, setup = run.setup, handlers = run.handlers,
                      frame = std::move(frame)] {
        bool call = false;
        {
            std::lock_guard lock(state->mutex);
            const bool ownSetup = state->setups == setup;
            call = ownSetup && state->isCurrent(generation);
            if (call) {
                state->handlerActive = true;
                ++state->statistics.delivered;
            } else if (ownSetup) {
                // Never seen by the consumer: it is still ready for a frame.
                state->frameInFlight = false;
                state->consumerReady = true;
            }
        }
        if (!call) {
            state->changed.notify_all();
            return;
        }
        State::CallScope scope(*state, true);
        if (handlers->onFrame) handlers->onFrame(frame);
    });
}

void CaptureSession::postEnd(const Run& run) const {
    run.queue->async([state = state_, generation = run.generation, handlers = run.handlers] {
        {
            std::lock_guard lock(state->mutex);
            if (!state->isCurrent(generation)) return;
            state->running = false;
            state->ended = true;
            state->handlerActive = true;
        }
        State::CallScope scope(*state, false);
        if (handlers->onInputEnd) handlers->onInputEnd();
    });
}

}  // namespace orvid
