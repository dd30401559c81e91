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
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Operation> waiting_;
    bool running_ = false;
    int suspended_ = 0;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace orvid::dispatch
