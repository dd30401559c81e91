#pragma once
#include <functional>

namespace orvid::testing {

// Calls task(0) ... task(count - 1), at most `jobs` at a time, each on a thread of its own.
void forEachInParallel(int count, int jobs, const std::function<void(int)>& task);

}  // namespace orvid::testing
