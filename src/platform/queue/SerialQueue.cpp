#include "platform/queue/SerialQueue.h"

#include <algorithm>
#include <future>

namespace orvid::dispatch {

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)) {
    worker_ = std::thread([state = state_] { run(state); });
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    if (worker_.joinable()) {
        if (isCurrent()) worker_.detach();  // destroyed by its own task: the thread ends alone
        else worker_.join();
    }
}

void SerialQueue::async(Task task) { asyncAfter(std::chrono::milliseconds(0), std::move(task)); }

void SerialQueue::asyncAfter(std::chrono::milliseconds delay, Task task) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopping) return;
        state_->entries.push_back({Clock::now() + delay, state_->nextOrder++, std::move(task)});
    }
    state_->wake.notify_all();
}

void SerialQueue::sync(const Task& task) {
    std::promise<void> done;
    async([&] {
        task();
        done.set_value();
    });
    done.get_future().wait();
}

void SerialQueue::suspend() {
    std::lock_guard lock(state_->mutex);
    ++state_->suspended;
}

void SerialQueue::resume() {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->suspended > 0) --state_->suspended;
    }
    state_->wake.notify_all();
}

int SerialQueue::suspendCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->suspended;
}

std::size_t SerialQueue::pendingCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->entries.size();
}

void SerialQueue::run(const std::shared_ptr<State>& state) {
    std::unique_lock lock(state->mutex);
    while (!state->stopping) {
        if (state->suspended > 0 || state->entries.empty()) {
            state->wake.wait(lock);
            continue;
        }
        auto next = std::min_element(state->entries.begin(), state->entries.end(),
                                     [](const Entry& a, const Entry& b) {
                                         return a.due != b.due ? a.due < b.due : a.order < b.order;
                                     });
        // The wait releases the lock and a new task may grow the list meanwhile, moving its
        // entries: wait on a copy of the time, never on the entry itself.
        const Clock::time_point due = next->due;
        if (due > Clock::now()) {
            state->wake.wait_until(lock, due);
            continue;
        }
        Task task = std::move(next->task);
        state->entries.erase(next);
        lock.unlock();
        task();
        task = nullptr;  // what the task holds is released before the queue is looked at again
        lock.lock();
    }
    // Tasks never started are dropped here, on the worker, once the queue is stopping.
    state->entries.clear();
}

}  // namespace orvid::dispatch
