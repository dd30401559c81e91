/*
 * Counts the cores in the calling thread's affinity mask, falling back to the machine's count when
 * that call fails.
 */
#include "platform/base/AvailableCores.h"

#include <sched.h>

#include <thread>

namespace orvid {

int availableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof(cores), &cores) == 0) return CPU_COUNT(&cores);
    return static_cast<int>(std::thread::hardware_concurrency());
}

}  // namespace orvid
