#pragma once
// Conversions between Image and OpenCV matrices, for the platform layer, tools and host programs.
#include <opencv2/core.hpp>

#include "platform/Image.h"

namespace orvid {

cv::Mat toMat(const Image& image);     // shares nothing: a copy of the pixels
Image fromMat(const cv::Mat& mat);     // 8-bit 1, 3 or 4 channels; other depths are converted

}  // namespace orvid
