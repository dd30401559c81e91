#pragma once
// What the hostile-service tests share: the timestamps of a stored and a newer configuration, and
// the process's peak memory.
#include <sys/resource.h>

namespace orvid::hostile {

inline constexpr long long kStoredTimestamp = 1717000000123LL;
inline constexpr long long kNewTimestamp = 1718000000000LL;

inline long maxResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace orvid::hostile
