#include "ProgressLine.h"

#include <unistd.h>

#include <iostream>

namespace orvid::cli {

namespace {

constexpr auto kQuietStart = std::chrono::seconds(1);
constexpr auto kInterval = std::chrono::milliseconds(200);

}  // namespace

ProgressLine::ProgressLine() : enabled_(::isatty(STDERR_FILENO) == 1), start_(Clock::now()) {}

ProgressLine::~ProgressLine() { clear(); }

void ProgressLine::update(const std::function<std::string()>& describe) {
    if (!enabled_) return;
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    if (now - start_ < kQuietStart || (shown_ && now - lastShown_ < kInterval)) return;
    // Carriage return, the text, then erase what a longer earlier line left to its right.
    std::cerr << "\r" << describe() << "\033[K" << std::flush;
    lastShown_ = now;
    shown_ = true;
}

void ProgressLine::clear() {
    std::lock_guard lock(mutex_);
    if (!shown_) return;
    std::cerr << "\r\033[K" << std::flush;
    shown_ = false;
}

}  // namespace orvid::cli
