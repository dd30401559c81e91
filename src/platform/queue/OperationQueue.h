#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace orvid::dispatch {

// Runs operations one at a time on a thread of its own. Waiting operations can be cancelled all
// at once; the running one always finishes. Suspension is counted like SerialQueue's.
class OperationQueue {
public:
    using Operation = std::function<void()>;

    OperationQueue();
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void addOperation(Operation operation);
    // Waiting plus running operations.
    int operationCount() const;
    void cancelAllOperations();
    void suspend();
    void resume();
    // Blocks until no operation waits or runs (tests and shutdown).
    void waitUntilAllOperationsAreFinished();

private:
    // Shared with the worker thread, which may outlive a queue destroyed by its own operation.
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable idle;
        std::deque<Operation> waiting;
        bool running = false;
        int suspended = 0;
        bool stopping = false;
    };
    static void run(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::thread worker_;
};

}  // namespace orvid::dispatch
