#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace orvid::dispatch {

// The host's main queue. A Qt host binds it to its event loop (every task is then posted there);
// a headless host or a test pumps it itself with runUntil or drain. The thread that binds or pumps
// it is the main thread.
class MainQueue {
public:
    using Task = std::function<void()>;
    using Poster = std::function<void(Task)>;

    static MainQueue& shared();

    void async(Task task);
    void asyncAfter(std::chrono::milliseconds delay, Task task);

    // Hands every task, present and future, to the poster (for example Qt's event loop). The poster
    // only hands the task on (it is called with the queue's lock held); once unbound it is never
    // called again, so that whatever it posts to may be destroyed right after unbind.
    void bind(Poster poster);
    void unbind();

    // Runs due tasks until the predicate holds or the time-out passes; true when it held.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    // Runs every task that is due now, including those they post meanwhile; returns how many ran.
    int drain();
    bool isMainThread() const;
    void setMainThread(std::thread::id id);

private:
    MainQueue() = default;
    struct Entry {
        std::chrono::steady_clock::time_point due;
        Task task;
    };
    bool runOneDue(std::unique_lock<std::mutex>& lock);
    // Hands a drain of the queue to the poster; the caller holds the lock and a poster is bound.
    void postDrain();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Entry> entries_;
    Poster poster_;
    std::thread::id mainThread_ = std::this_thread::get_id();
};

}  // namespace orvid::dispatch
