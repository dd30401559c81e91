/*
 * A single worker thread takes entries from an unsorted vector, always running the one due
 * earliest and, among equal times, the one added first. Posting, suspending and resuming change
 * that state under the mutex and wake the worker through the condition variable, and each task
 * runs with the lock released.
 */
#include "platform/SerialQueue.h"

#include <algorithm>
#include <future>

namespace orvid::dispatch {

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)) {
    worker_ = std::thread([this] { run(); });
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) {
        if (isCurrent()) worker_.detach();  // destroyed by its own task: let the thread end alone
        else worker_.join();
    }
}

void SerialQueue::async(Task task) { asyncAfter(std::chrono::milliseconds(0), std::move(task)); }

void SerialQueue::asyncAfter(std::chrono::milliseconds delay, Task task) {
    {
        std::lock_guard lock(mutex_);
        // Tasks posted once destruction has begun are dropped.
        if (stopping_) return;
        entries_.push_back({Clock::now() + delay, nextOrder_++, std::move(task)});
    }
    wake_.notify_all();
}

void SerialQueue::sync(const Task& task) {
    std::promise<void> done;
    // The caller's wait keeps done and task alive until the lambda has run on the worker.
    async([&] {
        task();
        done.set_value();
    });
    done.get_future().wait();
}

void SerialQueue::suspend() {
    std::lock_guard lock(mutex_);
    ++suspended_;
}

void SerialQueue::resume() {
    {
        std::lock_guard lock(mutex_);
        if (suspended_ > 0) --suspended_;
    }
    wake_.notify_all();
}

int SerialQueue::suspendCount() const {
    std::lock_guard lock(mutex_);
    return suspended_;
}

std::size_t SerialQueue::pendingCount() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

void SerialQueue::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (suspended_ > 0 || entries_.empty()) {
            wake_.wait(lock);
            continue;
        }
        // Ties on due are broken by order, so async calls made in a row run first in, first out,
        // while a delayed task waits behind later tasks that fall due sooner.
        auto next = std::min_element(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        // The wait releases the lock and a new task may grow the list meanwhile, moving its
        // entries: wait on a copy of the time, never on the entry itself.
        const Clock::time_point due = next->due;
        if (due > Clock::now()) {
            wake_.wait_until(lock, due);
            continue;
        }
        Task task = std::move(next->task);
        entries_.erase(next);
        // The lock is released while the task runs, so the task or other threads can post work
        // without blocking.
        lock.unlock();
        task();
        lock.lock();
    }
}

}  // namespace orvid::dispatch
