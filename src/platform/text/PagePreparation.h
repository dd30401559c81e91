#pragma once
#include <opencv2/core.hpp>

#include "platform/image/Image.h"

// A frame made ready for reading: grey, its lighting evened, darkened for pale print, or made
// smaller when it has far more pixels than the recognizer needs.

namespace orvid::tesseract_reading {

// Divides the picture by an estimate of the paper's brightness (the print closed away at a
// quarter of the size), so that a card half in shadow thresholds like an evenly lit one. Dark
// surroundings are not stretched into noise.
cv::Mat flattenedLighting(const cv::Mat& grey);

// The picture with its light greys darkened (each brightness cubed, on a scale of 0 to 1), so
// that pale print stands out from the paper: 200 becomes 123, white stays white.
cv::Mat darkened(const cv::Mat& grey);

// The picture, or a copy of it made smaller to the pixels of a 1080p frame when it has far more
// (a page scanned at 150 dpi is left as it is).
cv::Mat copyOfAtMost1080p(const cv::Mat& grey);

cv::Mat greyOf(const Image& image);

}  // namespace orvid::tesseract_reading
