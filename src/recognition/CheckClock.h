#pragma once
#include <functional>

namespace orvid {

// The clock the frame checks time their runs with: seconds on a monotonic clock, so a change of
// the system time neither fires nor holds back a warning. Only differences are used; 0 stands for
// "no run", so now() never answers exactly 0. Tests install a source of their own.
class CheckClock {
public:
    using Source = std::function<double()>;
    static double now();
    // An empty function restores the monotonic clock.
    static void setSource(Source source);
};

}  // namespace orvid
