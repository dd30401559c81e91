/*
 * Runs the load on a detached thread that shares a State with the ModelPreload, so the state lives
 * as long as either of them. finished() raises the ready flag, then takes the single listener
 * under the mutex and posts it to the main queue. whenReady either posts at once or stores the
 * listener under the same mutex.
 */
#include "ui/ModelPreload.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/queue/MainQueue.h"

namespace orvid {

struct ModelPreload::State {
    std::atomic<bool> ready{false};
    std::mutex mutex;
    std::function<void()> listener;

    void finished() {
        // The flag is set before the listener is taken. A whenReady that locks afterwards sees
        // ready and posts its own callback, and one that locked first has stored a listener for
        // this call to take.
        ready = true;
        std::function<void()> then;
        {
            std::lock_guard lock(mutex);
            then = std::move(listener);
            listener = nullptr;
        }
        if (then) dispatch::MainQueue::shared().async(std::move(then));
    }
};

void ModelPreload::start(Load load) {
    if (state_) return;
    state_ = std::make_shared<State>();
    if (!load) {
        state_->finished();
        return;
    }
    std::thread([state = state_, load = std::move(load)] {
        load();
        state->finished();
    }).detach();
}

bool ModelPreload::isReady() const { return !state_ || state_->ready; }

void ModelPreload::whenReady(std::function<void()> then) {
    if (!then) return;
    if (!state_ || state_->ready) {
        dispatch::MainQueue::shared().async(std::move(then));
        return;
    }
    std::lock_guard lock(state_->mutex);
    // Ready meanwhile: finished() has taken the listener already, so this one runs now.
    if (state_->ready) {
        dispatch::MainQueue::shared().async(std::move(then));
        return;
    }
    state_->listener = std::move(then);
}

}  // namespace orvid
