#pragma once
#include <chrono>
#include <functional>
#include <mutex>
#include <string>

namespace orvid::cli {

// One line on standard error saying how far a long piece of work has come, rewritten in place.
// It appears only when standard error is a terminal and the work has run longer than a second:
// a captured standard error (a log, a test) never sees it. The screens' workers and the command's
// own thread may share one.
class ProgressLine {
public:
    ProgressLine();
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Shows the text `describe` gives, when a line is due (a few times a second at most).
    void update(const std::function<std::string()>& describe);
    // Takes the line away, so that the next message starts on a clean line.
    void clear();
    // Whether the line can appear at all (standard error is a terminal).
    bool enabled() const { return enabled_; }

private:
    using Clock = std::chrono::steady_clock;

    std::mutex mutex_;
    const bool enabled_;
    Clock::time_point start_;
    Clock::time_point lastShown_;
    bool shown_ = false;
};

}  // namespace orvid::cli
