/*
 * Shows one elapsed-seconds line for a call with no progress of its own. A thread wakes every 250
 * ms and hands the line a text; ProgressLine itself holds back the first second and throttles. The
 * destructor sets stopping_ under the mutex, wakes and joins the thread, then clears the line.
 */
#include "ProgressTicker.h"

namespace orvid::cli {

ProgressTicker::ProgressTicker(std::string doing)
    : doing_(std::move(doing)), start_(std::chrono::steady_clock::now()) {
    if (line_.enabled()) thread_ = std::thread([this] { tick(); });
}

ProgressTicker::~ProgressTicker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    if (thread_.joinable()) thread_.join();
    line_.clear();
}

void ProgressTicker::tick() {
    std::unique_lock lock(mutex_);
    // The predicate ends the wait, and the loop, as soon as stopping_ is set, so the thread does
    // not wait out a full interval.
    while (!stopped_.wait_for(lock, std::chrono::milliseconds(250), [this] { return stopping_; })) {
        line_.update([this] {
            const auto seconds =
                std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start_);
            return doing_ + ": " + std::to_string(seconds.count()) + " s";
        });
    }
}

}  // namespace orvid::cli
