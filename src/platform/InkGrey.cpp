#include "platform/InkGrey.h"

#include <algorithm>
#include <cstdint>
#include <opencv2/imgproc.hpp>

namespace orvid {

namespace {

// Colourfulness (largest channel less smallest) below which a pixel keeps its luminance, and the
// span over which the darkest channel takes over: pastel grounds stay as they are, ink is ink.
constexpr float kPaleTint = 40;
constexpr float kFullColour = 80;

}  // namespace

cv::Mat greyKeepingColouredInk(const cv::Mat& colour) {
    if (colour.channels() == 1) return colour;
    cv::Mat bgr = colour;
    if (colour.channels() == 4) cv::cvtColor(colour, bgr, cv::COLOR_BGRA2BGR);
    cv::Mat luminance;
    cv::cvtColor(bgr, luminance, cv::COLOR_BGR2GRAY);
    cv::Mat grey(bgr.size(), CV_8UC1);
    for (int y = 0; y < bgr.rows; ++y) {
        const auto* in = bgr.ptr<cv::Vec3b>(y);
        const auto* lum = luminance.ptr<std::uint8_t>(y);
        auto* out = grey.ptr<std::uint8_t>(y);
        for (int x = 0; x < bgr.cols; ++x) {
            const cv::Vec3b p = in[x];
            const int low = std::min({p[0], p[1], p[2]}), high = std::max({p[0], p[1], p[2]});
            const float colourful = std::clamp((float(high - low) - kPaleTint) / kFullColour, 0.0f, 1.0f);
            out[x] = static_cast<std::uint8_t>(lum[x] - colourful * float(lum[x] - std::min<int>(lum[x], low)) + 0.5f);
        }
    }
    return grey;
}

}  // namespace orvid
