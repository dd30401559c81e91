#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "ProgressLine.h"

namespace orvid::cli {

// A progress line for one long call that cannot report how far it has come: while the ticker
// lives, a thread of its own shows what is being done and for how long ("reading x.png: 3 s").
// No thread starts when standard error is not a terminal.
class ProgressTicker {
public:
    explicit ProgressTicker(std::string doing);
    ~ProgressTicker();
    ProgressTicker(const ProgressTicker&) = delete;
    ProgressTicker& operator=(const ProgressTicker&) = delete;

private:
    void tick();

    const std::string doing_;
    const std::chrono::steady_clock::time_point start_;
    ProgressLine line_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace orvid::cli
