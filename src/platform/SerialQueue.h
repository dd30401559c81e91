#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvid::dispatch {

using Task = std::function<void()>;
using Clock = std::chrono::steady_clock;

// A queue with a thread of its own that runs its tasks one at a time, in the order they become
// due. Suspension is counted: each suspend needs a resume, and a resume without a suspend is
// ignored. A suspended queue finishes the task it is running and starts no other.
class SerialQueue {
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue();  // drops tasks not started yet, waits for the running one
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(Task task);
    void asyncAfter(std::chrono::milliseconds delay, Task task);
    // Runs the task on the queue and waits for it (never call it from the queue itself).
    void sync(const Task& task);
    void suspend();
    void resume();

    bool isCurrent() const { return std::this_thread::get_id() == worker_.get_id(); }
    const std::string& label() const { return label_; }
    int suspendCount() const;
    std::size_t pendingCount() const;

private:
    struct Entry {
        Clock::time_point due;
        std::uint64_t order;
        Task task;
    };
    void run();

    std::string label_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Entry> entries_;
    std::uint64_t nextOrder_ = 0;
    int suspended_ = 0;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace orvid::dispatch
