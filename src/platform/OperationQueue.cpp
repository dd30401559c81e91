/*
 * Runs operations one at a time, in the order they were added, on one worker thread started by the
 * constructor. One mutex guards the waiting list, the running flag, the suspension count and the
 * stopping flag; wake_ rouses the worker, and idle_ releases waiters once nothing waits or runs,
 * or the queue stops.
 */
#include "platform/OperationQueue.h"

namespace orvid::dispatch {

OperationQueue::OperationQueue() { worker_ = std::thread([this] { run(); }); }

OperationQueue::~OperationQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        waiting_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) {
        // An operation that destroys its own queue runs on the worker, which cannot join itself,
        // so it is detached instead.
        if (std::this_thread::get_id() == worker_.get_id()) worker_.detach();
        else worker_.join();
    }
}

void OperationQueue::addOperation(Operation operation) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        waiting_.push_back(std::move(operation));
    }
    wake_.notify_all();
}

int OperationQueue::operationCount() const {
    std::lock_guard lock(mutex_);
    // The operation now running counts as one.
    return static_cast<int>(waiting_.size()) + (running_ ? 1 : 0);
}

void OperationQueue::cancelAllOperations() {
    {
        std::lock_guard lock(mutex_);
        waiting_.clear();
    }
    idle_.notify_all();
}

void OperationQueue::suspend() {
    std::lock_guard lock(mutex_);
    ++suspended_;
}

void OperationQueue::resume() {
    {
        std::lock_guard lock(mutex_);
        // Suspensions nest: each suspend needs its own resume before work starts again.
        if (suspended_ > 0) --suspended_;
    }
    wake_.notify_all();
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return stopping_ || (waiting_.empty() && !running_); });
}

void OperationQueue::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (suspended_ > 0 || waiting_.empty()) {
            idle_.notify_all();
            wake_.wait(lock);
            continue;
        }
        Operation operation = std::move(waiting_.front());
        waiting_.pop_front();
        running_ = true;
        // Unlocked while the operation runs, so that it may add, cancel or count operations
        // without deadlock.
        lock.unlock();
        operation();
        lock.lock();
        running_ = false;
    }
    idle_.notify_all();
}

}  // namespace orvid::dispatch
