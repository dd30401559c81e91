#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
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
    // Shared with the worker thread: a queue destroyed by one of its own tasks is gone when the
    // task returns, while its thread still has to see that it must stop.
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::vector<Entry> entries;
        std::uint64_t nextOrder = 0;
        int suspended = 0;
        bool stopping = false;
    };
    static void run(const std::shared_ptr<State>& state);

    std::string label_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::thread worker_;
};

}  // namespace orvid::dispatch
