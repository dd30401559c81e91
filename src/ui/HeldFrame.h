#pragma once
#include <functional>
#include <memory>
#include <mutex>

#include "platform/image/Image.h"
#include "platform/queue/SerialQueue.h"

namespace orvid {

// The frame a screen keeps while its models load, when its file waits for the screen before each
// frame: nothing else comes until it is handed back, once the models are in. Safe from any thread.
class HeldFrame {
public:
    void keep(const Image& frame);
    // Hands the kept frame, if any, to `deliver` on the queue (where the capture session would have
    // handed it), and keeps nothing.
    void handBack(const std::shared_ptr<dispatch::SerialQueue>& queue, std::function<void(const Image&)> deliver);

private:
    std::mutex mutex_;
    Image frame_;
};

}  // namespace orvid
