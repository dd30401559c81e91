#include "platform/queue/MainQueue.h"

#include <algorithm>

namespace orvid::dispatch {

MainQueue& MainQueue::shared() {
    // Never destroyed: the timer thread of a delayed task may still wake while the process exits.
    static MainQueue* const queue = new MainQueue;
    return *queue;
}

void MainQueue::async(Task task) { asyncAfter(std::chrono::milliseconds(0), std::move(task)); }

void MainQueue::asyncAfter(std::chrono::milliseconds delay, Task task) {
    std::unique_lock lock(mutex_);
    entries_.push_back({std::chrono::steady_clock::now() + delay, std::move(task)});
    const bool bound = static_cast<bool>(poster_);
    if (bound && delay.count() <= 0) postDrain();
    lock.unlock();
    wake_.notify_all();
    if (!bound || delay.count() <= 0) return;  // a pumped queue: runUntil or drain picks it up
    std::thread([delay, this] {
        std::this_thread::sleep_for(delay);
        // Posted through the poster bound now, not the one of when the task was queued: the
        // application that one posted to may be gone. Unbound, the task waits for a drain or the
        // next binding.
        std::lock_guard lock(mutex_);
        if (poster_) postDrain();
    }).detach();
}

void MainQueue::postDrain() { poster_([this] { drain(); }); }

void MainQueue::bind(Poster poster) {
    std::lock_guard lock(mutex_);
    poster_ = std::move(poster);
    mainThread_ = std::this_thread::get_id();
    postDrain();  // tasks posted before the binding
}

void MainQueue::unbind() {
    std::lock_guard lock(mutex_);
    poster_ = nullptr;
}

bool MainQueue::runOneDue(std::unique_lock<std::mutex>& lock) {
    const auto now = std::chrono::steady_clock::now();
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.due <= now; });
    if (it == entries_.end()) return false;
    Task task = std::move(it->task);
    entries_.erase(it);
    lock.unlock();
    task();
    lock.lock();
    return true;
}

int MainQueue::drain() {
    std::unique_lock lock(mutex_);
    int ran = 0;
    while (runOneDue(lock)) ++ran;
    return ran;
}

bool MainQueue::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(mutex_);
    mainThread_ = std::this_thread::get_id();
    while (true) {
        while (runOneDue(lock)) {
        }
        lock.unlock();
        const bool finished = done();
        lock.lock();
        if (finished) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        auto wakeAt = std::min(deadline, now + std::chrono::milliseconds(5));
        for (const auto& e : entries_) wakeAt = std::min(wakeAt, std::max(e.due, now));
        wake_.wait_until(lock, wakeAt);
    }
}

bool MainQueue::isMainThread() const {
    std::lock_guard lock(mutex_);
    return std::this_thread::get_id() == mainThread_;
}

void MainQueue::setMainThread(std::thread::id id) {
    std::lock_guard lock(mutex_);
    mainThread_ = id;
}

}  // namespace orvid::dispatch
