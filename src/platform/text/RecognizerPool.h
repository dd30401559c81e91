#pragma once
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace orvid {

// A few threads that share out the independent readings of one frame. Worker 0 is the thread that
// calls run; workers 1 and up are threads of the pool's own, each always the same thread, so that
// a recognizer instance kept per worker is only ever used by one thread at a time. Plain threads
// rather than an OperationQueue: a frame's readings are handed out item by item and waited for
// together, and the queue runs one operation at a time.
class RecognizerPool {
public:
    // One item of a run: its index and the worker that reads it.
    using Task = std::function<void(std::size_t item, int worker)>;
    // Called once on each worker thread of the pool's own (workers 1 and up) before its first task,
    // for example to load that worker's recognizer instance or keep OpenMP off the thread. The
    // workers set up side by side, and a run does not wait for them: items go to the workers ready
    // for them, the calling thread always among them. A worker whose setup gives false never takes
    // an item.
    using ThreadSetup = std::function<bool(int worker)>;

    // size is taken as at least 1; a pool of 1 starts no thread and runs everything in order.
    // The destructor waits for the setups still running.
    explicit RecognizerPool(int size, ThreadSetup setup = {});
    ~RecognizerPool();
    RecognizerPool(const RecognizerPool&) = delete;
    RecognizerPool& operator=(const RecognizerPool&) = delete;

    int size() const { return static_cast<int>(threads_.size()) + 1; }

    // Runs the task for items 0..count-1 and returns when all are done. Item 0 is read by the
    // calling thread (worker 0) first; the others go to whichever worker is free. Not re-entrant:
    // one run at a time. A task must not throw.
    void run(std::size_t count, const Task& task);

    // The pool size a recognizer uses: ORVID_RECOGNIZER_THREADS when it holds a number of 1 or
    // more, otherwise the given setting when it is 1 or more, otherwise 4; never more than the
    // cores the process may use.
    static int configuredSize(int setting);

private:
    void work(int worker);
    // Takes items of the run in progress until none is left.
    void takeItems(int worker);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const Task* task_ = nullptr;  // the run in progress
    std::size_t count_ = 0;
    std::size_t next_ = 0;
    std::size_t finished_ = 0;
    unsigned long generation_ = 0;
    bool stopping_ = false;
    ThreadSetup setup_;
    std::vector<std::thread> threads_;
};

}  // namespace orvid
