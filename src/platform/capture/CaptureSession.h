#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/capture/CapturePreset.h"
#include "platform/capture/CaptureSetup.h"
#include "platform/capture/CaptureSource.h"
#include "platform/image/Image.h"
#include "platform/queue/SerialQueue.h"

namespace orvid {

class FrameSource;

// How frames are laid out for the consumer.
enum class FrameLayout {
    Upright,       // as the camera films, a file's stored rotation applied (the document screen)
    SelfieBuffer,  // the front camera's landscape buffer of a portrait scene (see SelfieBuffer)
};

// What a screen asks of its camera: the preset, the layout, and where frames go.
struct CaptureConfiguration {
    // Label of the capture queue created for this set-up ("ocr.serial.queue", "sample buffer").
    std::string queueLabel;
    CapturePreset preset = CapturePreset::Photo;
    FrameLayout layout = FrameLayout::Upright;
    // Called on the capture queue with each frame taken, BGRA (4 channels), one at a time.
    std::function<void(const Image& frame)> onFrame;
    // Called once on the capture queue, after the last frame's handler, when a file's frames are
    // all handed out (or a camera stops delivering). Not called after stopRunning.
    std::function<void()> onInputEnd;
    // A file read at the consumer's pace (speed 0) waits for the consumer's word,
    // CaptureSession::readyForNextFrame, before each frame, besides the handler's return: a
    // consumer that hands its frames on to queues of its own misses none of them. A camera, and a
    // file read at a pace, drop late frames whatever this says.
    bool consumerSaysWhenReady = false;
};

// Frames handed to the handler and frames dropped because it was still busy.
struct CaptureStatistics {
    std::uint64_t delivered = 0;
    std::uint64_t dropped = 0;
};

// A camera, a video file or still pictures delivering frames one at a time on a serial capture
// queue, like a platform capture session with a video-data output that discards late frames: a
// reading thread takes the frames at the input's pace and hands one to the handler only when the
// handler of the frame before has returned; the frames arriving meanwhile are dropped, never
// queued (unless the source's speed is 0, which waits for the handler instead, and for the
// consumer's word when it gives one).
//
// configure, startRunning and stopRunning may be called from any thread, stopRunning also from
// inside the handler. The session must not be configured again or destroyed from its own capture
// queue.
class CaptureSession {
public:
    explicit CaptureSession(CaptureSource source);
    ~CaptureSession();  // stops
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    // Opens the input (a camera: the best device, see CaptureDeviceDiscovery, with the preset and
    // the automatic focus, exposure and white balance it accepts) and creates the capture queue.
    // On failure, setup.error says why and the session stays without input: starting it does
    // nothing. Configuring again stops the session and replaces input and queue.
    CaptureSetup configure(CaptureConfiguration configuration);

    // Starts delivering. Does nothing when not configured, already running, or when the input
    // has ended. A stopped file or picture list goes on where it stopped.
    void startRunning();
    // Stops delivering. When it returns, the reading thread has ended and no handler runs any
    // more nor will: a handler running on another thread is waited for. From inside a handler it
    // returns at once and that handler is the last one.
    void stopRunning();
    // Between startRunning and stopRunning or the end of the input.
    bool isRunning() const;
    // The consumer is ready for the next frame (see CaptureConfiguration::consumerSaysWhenReady).
    // Any thread. A frame handed out is waited for until this, or until the session stops.
    void readyForNextFrame();

    // The capture queue of the current set-up; null when not configured or the set-up failed.
    std::shared_ptr<dispatch::SerialQueue> captureQueue() const;
    CaptureStatistics statistics() const;

private:
    struct State;
    using Handlers = std::shared_ptr<const CaptureConfiguration>;

    // One run of the reading thread, from a start to its stop or the end of the input.
    struct Run {
        std::uint64_t generation = 0;
        std::uint64_t setup = 0;
        Handlers handlers;
        std::shared_ptr<dispatch::SerialQueue> queue;
    };

    void readFrames(const Run& run);
    bool waitForConsumer(const Run& run) const;
    bool waitUntil(std::chrono::steady_clock::time_point due, const Run& run) const;
    void post(const Run& run, Image frame) const;
    void postEnd(const Run& run) const;

    const CaptureSource source_;

    // The reader reads under sourceMutex_ and checks under it that it is still the current one,
    // so a reader that outlives its stop never reads again.
    std::mutex sourceMutex_;
    std::unique_ptr<FrameSource> frames_;

    // Shared with the tasks posted to the capture queue, which may outlive the session when the
    // queue is kept by someone else.
    std::shared_ptr<State> state_;
    std::thread reader_;  // guarded by the state's mutex
};

}  // namespace orvid
