#pragma once
#include <opencv2/core.hpp>

#include <array>
#include <cstdint>
#include <functional>

#include <nlohmann/json.hpp>

namespace orvid::docgen {

// How a document is filmed: where it lies in the frame and how the camera spoils the picture.
// Every random choice comes from `seed`, so the same options give the same frames.
struct ClipOptions {
    cv::Size frameSize{1280, 720};
    int frames = 30;
    std::uint32_t seed = 1;
    double fill = 0.6;          // document width over frame width (height for a tall document)
    double perspective = 0.05;  // corner displacement, as a share of the document's width
    double rotation = 3.0;      // degrees of in-plane rotation, drawn once
    double blur = 1.0;          // Gaussian blur sigma in pixels (varies a little per frame)
    double noise = 4.0;         // sensor noise sigma in grey levels
    double light = 0.3;         // uneven lighting: 0 flat, 0.3 about +-30 % across the frame
    double motion = 2.0;        // hand shake: pixels of drift per frame

    nlohmann::json toJson() const;
};

using Quad = std::array<cv::Point2f, 4>;  // top-left, top-right, bottom-right, bottom-left

// Films the document (BGR) over the given number of frames; `frame` receives each one with the
// document's corners in it. It may return false to stop early.
void filmDocument(const cv::Mat& document, const ClipOptions& options,
                  const std::function<bool(int index, const cv::Mat& frame, const Quad& corners)>& frame);

}  // namespace orvid::docgen
