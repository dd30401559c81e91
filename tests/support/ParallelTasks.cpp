/*
 * Worker threads each claim the next index from one shared atomic counter, so every index runs
 * once.
 */
#include "support/ParallelTasks.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace orvid::testing {

void forEachInParallel(int count, int jobs, const std::function<void(int)>& task) {
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    // At least one thread starts, even when jobs or count is zero.
    for (int i = 0; i < std::max(1, std::min(jobs, count)); ++i)
        workers.emplace_back([&] {
            for (int index = next++; index < count; index = next++) task(index);
        });
    for (auto& worker : workers) worker.join();
}

}  // namespace orvid::testing
