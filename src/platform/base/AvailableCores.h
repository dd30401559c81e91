#pragma once

namespace orvid {

// The cores this process may run on: a process held to some cores by its affinity (taskset, a
// container's CPU set) counts those, where std::thread::hardware_concurrency counts the machine's.
int availableCores();

}  // namespace orvid
