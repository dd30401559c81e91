#pragma once
#include <chrono>
#include <functional>

namespace orvid::platform {

// Wall-clock time, replaceable by tests. The default is the system clock.
class WallClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    static TimePoint now();
    // Installs a clock for tests; an empty function restores the system clock.
    static void setSource(std::function<TimePoint()> source);
};

}  // namespace orvid::platform
