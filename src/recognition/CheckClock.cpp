/*
 * now() answers from the installed source if there is one, otherwise from a steady clock offset to
 * start at 1. One mutex orders now() against setSource() across threads.
 */
#include "recognition/CheckClock.h"

#include <chrono>
#include <cmath>
#include <mutex>

namespace orvid {

namespace {

std::mutex& sourceMutex() {
    static std::mutex mutex;
    return mutex;
}

CheckClock::Source& installedSource() {
    static CheckClock::Source source;
    return source;
}

double monotonicSeconds() {
    // Counted from the first reading plus one second, so it starts well away from 0.
    static const auto origin = std::chrono::steady_clock::now();
    return 1.0 + std::chrono::duration<double>(std::chrono::steady_clock::now() - origin).count();
}

}  // namespace

double CheckClock::now() {
    double seconds;
    {
        std::lock_guard lock(sourceMutex());
        seconds = installedSource() ? installedSource()() : monotonicSeconds();
    }
    // A source that answers 0 is moved to the smallest positive double, so 0 keeps meaning "no
    // run".
    return seconds == 0.0 ? std::nextafter(0.0, 1.0) : seconds;
}

void CheckClock::setSource(Source source) {
    std::lock_guard lock(sourceMutex());
    installedSource() = std::move(source);
}

}  // namespace orvid
