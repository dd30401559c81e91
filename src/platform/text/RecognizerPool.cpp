/*
 * Shares out one run's items between the calling thread and the pool's own threads through one
 * mutex-guarded counter. run publishes the task and count and bumps the generation, reads item 0
 * itself, then takes items beside the woken workers. Each worker waits on wake_ for a generation
 * it has not seen yet, then takes items until next_ reaches count_. run waits on done_ until
 * finished_ equals count_; the destructor sets stopping_ and joins every thread.
 */
#include "platform/text/RecognizerPool.h"

#include <algorithm>
#include <cstdlib>

#include "platform/base/AvailableCores.h"

namespace orvid {

namespace {

constexpr int mostThreadsByDefault = 4;

}  // namespace

RecognizerPool::RecognizerPool(int size, ThreadSetup setup) : setup_(std::move(setup)) {
    // Numbering starts at 1 because the caller is worker 0; a size of 1 or less starts no thread.
    for (int worker = 1; worker < size; ++worker) threads_.emplace_back([this, worker] { work(worker); });
}

RecognizerPool::~RecognizerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) thread.join();
}

void RecognizerPool::run(std::size_t count, const Task& task) {
    if (count == 0) return;
    {
        std::lock_guard lock(mutex_);
        task_ = &task;
        count_ = count;
        next_ = 1;  // item 0 is the caller's
        finished_ = 0;
        // The new generation is what tells a waiting worker that this is a run it has not served
        // yet.
        ++generation_;
    }
    // With a single item there is nothing for the workers, so none is woken.
    if (count > 1) wake_.notify_all();
    task(0, 0);
    {
        std::lock_guard lock(mutex_);
        ++finished_;
    }
    takeItems(0);
    std::unique_lock lock(mutex_);
    // Workers may still be reading their last items after next_ reached count_; for count 1 the
    // predicate already holds.
    done_.wait(lock, [&] { return finished_ == count_; });
    task_ = nullptr;
}

void RecognizerPool::takeItems(int worker) {
    std::unique_lock lock(mutex_);
    while (task_ && next_ < count_) {
        const std::size_t item = next_++;
        const Task* task = task_;
        // The lock is dropped while reading so that other workers can take items meanwhile.
        lock.unlock();
        (*task)(item, worker);
        lock.lock();
        if (++finished_ == count_) done_.notify_all();
    }
}

void RecognizerPool::work(int worker) {
    // A worker whose setup fails leaves before it ever waits, so it never takes an item.
    if (setup_ && !setup_(worker)) return;
    // Starts equal to the initial generation, so no worker acts before the first run.
    unsigned long seen = 0;
    while (true) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) return;
            seen = generation_;
        }
        takeItems(worker);
    }
}

int RecognizerPool::configuredSize(int setting) {
    // Each instance holds its own models and copy of the frame: more of them than the cores the
    // process may use read no faster and only take memory.
    const int cores = std::max(availableCores(), 1);
    if (const char* value = std::getenv("ORVID_RECOGNIZER_THREADS"); value && *value) {
        char* end = nullptr;
        const long threads = std::strtol(value, &end, 10);
        // For example "8" on 6 cores gives 6; "0" or "2x" is ignored and the setting decides.
        if (*end == '\0' && threads >= 1) return static_cast<int>(std::min<long>(threads, cores));
    }
    if (setting >= 1) return std::min(setting, cores);
    // For example, a setting of 0 on 8 cores gives 4.
    return std::min(cores, mostThreadsByDefault);
}

}  // namespace orvid
