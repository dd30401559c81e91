/*
 * Splits an animation's total duration evenly over its entries.
 */
#include "ui/AnimatedImage.h"

#include <cmath>

namespace orvid {

AnimatedImage::AnimatedImage(std::vector<QImage> images, double duration)
    : images_(std::move(images)), duration_(duration) {}

int AnimatedImage::entryMilliseconds() const {
    if (images_.empty()) return 0;
    // For example, 2 seconds over 3 entries gives 2000 / 3, rounded to 667 ms.
    return static_cast<int>(std::lround(duration_ * 1000.0 / static_cast<double>(images_.size())));
}

}  // namespace orvid
