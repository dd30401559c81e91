/*
 * Holds at most one frame under a lock: keep replaces any earlier frame, and handBack takes it out
 * under the lock and posts it to the queue after releasing the lock.
 */
#include "ui/HeldFrame.h"

#include <utility>

namespace orvid {

void HeldFrame::keep(const Image& frame) {
    std::lock_guard lock(mutex_);
    frame_ = frame;
}

void HeldFrame::handBack(const std::shared_ptr<dispatch::SerialQueue>& queue,
                         std::function<void(const Image&)> deliver) {
    Image frame;
    {
        std::lock_guard lock(mutex_);
        std::swap(frame, frame_);
    }
    if (frame.empty() || !queue) return;
    queue->async([deliver = std::move(deliver), frame] { deliver(frame); });
}

}  // namespace orvid
