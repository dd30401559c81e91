#include "platform/text/ReadingDeadline.h"

#include <algorithm>
#include <cmath>

namespace orvid::tesseract_reading {

namespace {

// A layout is expected to take up to twice what its judging tells: a frame's own size holds more
// detail than its smaller copy, and a busy machine varies.
constexpr double layoutCostMargin = 2;
// Tesseract's layout of a noisy picture grows faster than its pixels: 6 s at 2 megapixels, 21 s at
// 3.5 and 67 s at 5 (with the power 2.7 of their ratio). Above the largest layout measured, the
// cost is expected to grow with the cube of the pixels' ratio; below it, with the pixels.
constexpr double layoutCostGrowth = 3;
// Judged so, a layout at most three times the largest measured is expected to take at most 54 times
// as long: beyond, a copy three times as large is laid out first.
constexpr double mostJudgedRatio = 3;
// A reading's first layout is of a copy of at most 1080p's pixels (or of a frame barely above):
// larger, a copy of 1080p's pixels is laid out first.
constexpr std::size_t firstLayoutPixels = 1920 * 1080;
constexpr std::size_t mostFirstLayoutPixels = firstLayoutPixels * 100 / 64;

}  // namespace

void ReadingDeadline::start(Clock::duration limit) {
    const Clock::time_point now = Clock::now();
    end_ = limit < Clock::time_point::max() - now ? now + std::max(limit, Clock::duration::zero())
                                                  : Clock::time_point::max();
    passed_ = false;
    std::lock_guard lock(mutex_);
    secondsPerPixel_ = 0;
    largestPixels_ = 0;
    largestSeconds_ = 0;
}

bool ReadingDeadline::passed() const {
    if (passed_.load(std::memory_order_relaxed)) return true;
    if (Clock::now() < end_) return false;
    passed_ = true;
    return true;
}

double ReadingDeadline::expectedSeconds(std::size_t pixels) const {
    std::lock_guard lock(mutex_);
    double expected = secondsPerPixel_ * static_cast<double>(pixels);
    if (largestPixels_ > 0 && pixels > largestPixels_) {
        const double ratio = static_cast<double>(pixels) / static_cast<double>(largestPixels_);
        expected = std::max(expected, largestSeconds_ * std::pow(ratio, layoutCostGrowth));
    }
    return layoutCostMargin * expected;
}

bool ReadingDeadline::allowsLayoutOf(std::size_t pixels) const {
    if (passed()) return false;
    const std::chrono::duration<double> left = end_ - Clock::now();
    if (expectedSeconds(pixels) < left.count()) return true;
    passed_ = true;
    return false;
}

std::size_t ReadingDeadline::pixelsToLayOutFirst(std::size_t pixels) const {
    std::lock_guard lock(mutex_);
    if (largestPixels_ == 0) return pixels > mostFirstLayoutPixels ? firstLayoutPixels : 0;
    const auto mostJudged = static_cast<std::size_t>(mostJudgedRatio * static_cast<double>(largestPixels_));
    return pixels > mostJudged ? mostJudged : 0;
}

void ReadingDeadline::layoutTook(std::size_t pixels, Clock::duration took) {
    if (pixels == 0) return;
    const double seconds = std::chrono::duration<double>(took).count();
    std::lock_guard lock(mutex_);
    secondsPerPixel_ = std::max(secondsPerPixel_, seconds / static_cast<double>(pixels));
    if (pixels >= largestPixels_) {
        largestSeconds_ = pixels == largestPixels_ ? std::max(largestSeconds_, seconds) : seconds;
        largestPixels_ = pixels;
    }
}

bool ReadingDeadline::cancels(void* deadline, int) {
    return static_cast<const ReadingDeadline*>(deadline)->passed();
}

}  // namespace orvid::tesseract_reading
