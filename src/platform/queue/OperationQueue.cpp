/*
 * Runs queued operations one at a time on a worker thread that shares a State with the queue
 * through a shared_ptr. addOperation appends under the mutex and wakes the worker, which takes the
 * front operation, marks it running and runs it with the lock released. The worker signals idle
 * whenever it finds nothing it may start and again when it stops;
 * waitUntilAllOperationsAreFinished waits on that signal.
 */
#include "platform/queue/OperationQueue.h"

namespace orvid::dispatch {

OperationQueue::OperationQueue() {
    // The worker holds its own copy of the shared state, so it can still see the stopping flag
    // after a queue destroyed by one of its operations is gone.
    worker_ = std::thread([state = state_] { run(state); });
}

OperationQueue::~OperationQueue() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        state_->waiting.clear();
    }
    state_->wake.notify_all();
    if (worker_.joinable()) {
        // A queue destroyed from its own operation cannot join its own thread; once detached, the
        // thread ends when that operation returns.
        if (std::this_thread::get_id() == worker_.get_id()) worker_.detach();
        else worker_.join();
    }
}

void OperationQueue::addOperation(Operation operation) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopping) return;
        state_->waiting.push_back(std::move(operation));
    }
    state_->wake.notify_all();
}

int OperationQueue::operationCount() const {
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(state_->waiting.size()) + (state_->running ? 1 : 0);
}

void OperationQueue::cancelAllOperations() {
    {
        std::lock_guard lock(state_->mutex);
        state_->waiting.clear();
    }
    state_->idle.notify_all();
}

void OperationQueue::suspend() {
    std::lock_guard lock(state_->mutex);
    ++state_->suspended;
}

void OperationQueue::resume() {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->suspended > 0) --state_->suspended;
    }
    state_->wake.notify_all();
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
    std::unique_lock lock(state_->mutex);
    state_->idle.wait(lock,
                      [this] { return state_->stopping || (state_->waiting.empty() && !state_->running); });
}

void OperationQueue::run(const std::shared_ptr<State>& state) {
    std::unique_lock lock(state->mutex);
    while (!state->stopping) {
        if (state->suspended > 0 || state->waiting.empty()) {
            state->idle.notify_all();
            state->wake.wait(lock);
            continue;
        }
        Operation operation = std::move(state->waiting.front());
        state->waiting.pop_front();
        state->running = true;
        lock.unlock();
        operation();
        operation = nullptr;  // what the operation holds is released before the queue is looked at again
        lock.lock();
        state->running = false;
    }
    state->idle.notify_all();
}

}  // namespace orvid::dispatch
