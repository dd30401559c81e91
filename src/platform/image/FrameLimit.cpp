/*
 * Explains in words why a frame size is refused, checking no pixels, then a side too long, then
 * too many pixels.
 */
#include "platform/image/FrameLimit.h"

namespace orvid {

std::string frameSizeProblem(std::int64_t width, std::int64_t height) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
    if (width <= 0 || height <= 0) return "a frame of " + size + " has no pixels";
    // Checking the sides first bounds the product below at 2^28, so width × height cannot
    // overflow.
    if (width > kMaxFrameSide || height > kMaxFrameSide)
        return size + " is larger than the " + std::to_string(kMaxFrameSide) + " pixels a side taken";
    // For example, 8000 x 7000 is 56 million pixels and is refused as more than 50 megapixels.
    if (width * height > kMaxFramePixels)
        return size + " is more than the " + std::to_string(kMaxFramePixels / 1'000'000) +
               " megapixels taken";
    return {};
}

std::string videoFrameSizeProblem(std::int64_t width, std::int64_t height) {
    if (std::string problem = frameSizeProblem(width, height); !problem.empty()) return problem;
    // 5000 x 4000 passes the general limit, but its 20 million pixels exceed the 16,777,216 of
    // 4096 x 4096.
    if (width * height > kMaxVideoFramePixels)
        return std::to_string(width) + " x " + std::to_string(height) + " pixels is more than the " +
               std::to_string(kMaxVideoFrameSquare) + " x " + std::to_string(kMaxVideoFrameSquare) +
               " pixels taken in a video's frame";
    return {};
}

}  // namespace orvid
