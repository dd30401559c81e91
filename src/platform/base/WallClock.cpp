/*
 * Gives the wall-clock time from an installed function when one is set, otherwise from the system
 * clock. One mutex is shared with setSource and held during the call, so the installed function
 * must not call now or setSource.
 */
#include "platform/base/WallClock.h"

#include <mutex>

namespace orvid::platform {

namespace {
std::mutex& sourceMutex() {
    static std::mutex mutex;
    return mutex;
}
std::function<WallClock::TimePoint()>& source() {
    static std::function<WallClock::TimePoint()> current;
    return current;
}
}  // namespace

WallClock::TimePoint WallClock::now() {
    std::lock_guard lock(sourceMutex());
    return source() ? source()() : std::chrono::system_clock::now();
}

void WallClock::setSource(std::function<TimePoint()> newSource) {
    std::lock_guard lock(sourceMutex());
    source() = std::move(newSource);
}

}  // namespace orvid::platform
