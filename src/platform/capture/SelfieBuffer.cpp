/*
 * Turns an upright frame into the selfie buffer: portraitRegion picks the largest centred 9:16
 * crop, and fromUpright crops to it, scales it to 540 x 960, turns it a quarter counter-clockwise
 * and writes BGRA into a pixel vector the returned Image takes over. The Image overload wraps its
 * pixels in an OpenCV view and passes them to the Mat overload.
 */
#include "platform/capture/SelfieBuffer.h"

#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace orvid {

Rect SelfieBuffer::portraitRegion(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    // Compared in integers: 9:16 is width * 16 == height * 9.
    if (static_cast<long long>(width) * 16 > static_cast<long long>(height) * 9) {
        // Wider than 9:16, e.g. 1280 x 720: the width becomes round(720 * 9 / 16) = 405 and x =
        // floor((1280 - 405) / 2) = 437.
        const double regionWidth = std::max(1.0, std::round(height * 9.0 / 16.0));
        return {std::floor((width - regionWidth) / 2), 0, regionWidth, static_cast<double>(height)};
    }
    // Taller or exact, e.g. 540 x 1200: the height becomes round(540 * 16 / 9) = 960 and y =
    // floor((1200 - 960) / 2) = 120.
    const double regionHeight = std::max(1.0, std::round(width * 16.0 / 9.0));
    return {0, std::floor((height - regionHeight) / 2), static_cast<double>(width), regionHeight};
}

Image SelfieBuffer::fromUpright(const cv::Mat& upright) {
    if (upright.empty()) return {};
    const Rect region = portraitRegion(upright.cols, upright.rows);
    const cv::Mat portrait =
        upright(cv::Rect(static_cast<int>(region.x), static_cast<int>(region.y),
                         static_cast<int>(region.width), static_cast<int>(region.height)));
    // The steps work in buffers kept by the calling thread: fresh large buffers for every frame
    // cost more than the work itself.
    thread_local cv::Mat scaled, turned;
    // The scaled portrait is kHeight (540) wide, so area averaging is used only when it loses
    // pixels.
    const bool shrinking = portrait.cols > kHeight;
    cv::resize(portrait, scaled, cv::Size(kHeight, kWidth), 0, 0,
               shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
    cv::rotate(scaled, turned, cv::ROTATE_90_COUNTERCLOCKWISE);

    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
    // bgra already has the size and type cvtColor and copyTo write, so they fill the vector in
    // place.
    cv::Mat bgra(kHeight, kWidth, CV_8UC4, pixels.data());
    switch (turned.channels()) {
        case 1: cv::cvtColor(turned, bgra, cv::COLOR_GRAY2BGRA); break;
        case 3: cv::cvtColor(turned, bgra, cv::COLOR_BGR2BGRA); break;
        case 4: turned.copyTo(bgra); break;
        default: return {};
    }
    return Image(kWidth, kHeight, 4, std::move(pixels));
}

Image SelfieBuffer::fromUpright(const Image& upright) {
    if (upright.empty()) return {};
    // A read-only view of the pixels, without a copy.
    const cv::Mat view(upright.height(), upright.width(), CV_8UC(upright.channels()),
                       const_cast<std::uint8_t*>(upright.data()));
    return fromUpright(view);
}

}  // namespace orvid
