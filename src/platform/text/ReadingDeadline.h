#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>

namespace orvid::tesseract_reading {

// The wall time one frame's reading may take, shared by the instances of the recognizer's pool:
// each step and each piece of the pool asks it before it begins, and Tesseract asks it between the
// words of a recognition. Once the time is out, it stays out until the next reading starts, so that
// every piece still running stops and none begins.
//
// A page layout cannot be stopped midway: it is begun only when the time left can hold what it is
// expected to cost, judged by the reading's layouts so far. A layout that cannot end in time puts
// the reading out of time at once.
class ReadingDeadline {
public:
    using Clock = std::chrono::steady_clock;

    // A new reading, which may take `limit` from now. Called between readings only.
    void start(Clock::duration limit);

    // Whether the reading's time is out.
    bool passed() const;

    // Whether a step of the reading found its time out, and stopped or was not begun: the reading
    // is then incomplete. A reading whose steps all ended in time is complete, however late.
    bool cutShort() const { return passed_; }

    // Whether a page layout of a picture of so many pixels can end in the time left; when it
    // cannot, the reading is out of time.
    bool allowsLayoutOf(std::size_t pixels) const;

    // A layout far larger than any the reading measured cannot be judged: the pixels of a smaller
    // copy of its picture to lay out first, whose cost tells; 0 when it can be judged.
    std::size_t pixelsToLayOutFirst(std::size_t pixels) const;

    // What a page layout cost: the next layouts are judged by it.
    void layoutTook(std::size_t pixels, Clock::duration took);

    // The same question in the form Tesseract asks it of its recognitions (cancel callback).
    static bool cancels(void* deadline, int wordsSoFar);

private:
    // What a layout of so many pixels is expected to take, in seconds.
    double expectedSeconds(std::size_t pixels) const;

    Clock::time_point end_ = Clock::time_point::max();
    mutable std::atomic<bool> passed_{false};
    mutable std::mutex mutex_;
    double secondsPerPixel_ = 0;     // the most a layout of this reading cost per pixel
    std::size_t largestPixels_ = 0;  // the largest layout of this reading, and what it took
    double largestSeconds_ = 0;
};

}  // namespace orvid::tesseract_reading
