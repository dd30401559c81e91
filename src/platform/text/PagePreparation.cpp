/*
 * Turns an Image into one-channel grey, and offers three independent passes over grey pictures:
 * dividing out uneven lighting, darkening light greys through a lookup table, and shrinking very
 * large frames.
 */
#include "platform/text/PagePreparation.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

#include "platform/image/Image.h"
#include "platform/image/ImageCv.h"

namespace orvid::tesseract_reading {

cv::Mat flattenedLighting(const cv::Mat& grey) {
    // A picture under 32 pixels on its shorter side is returned as it is.
    if (std::min(grey.rows, grey.cols) < 32) return grey;
    constexpr double scale = 0.25;
    cv::Mat small, background, flat;
    cv::resize(grey, small, cv::Size(), scale, scale, cv::INTER_AREA);
    // The closing kernel is odd and at least 3 pixels of the quarter-size copy. For example, 1080
    // rows give max(31, 90) = 90, which times 0.25 truncates to 22 and becomes 23.
    const int kernel = std::max(3, static_cast<int>(std::max(31, grey.rows / 12) * scale) | 1);
    cv::morphologyEx(small, background, cv::MORPH_CLOSE,
                     cv::getStructuringElement(cv::MORPH_RECT, cv::Size(kernel, kernel)));
    cv::resize(background, background, grey.size(), 0, 0, cv::INTER_LINEAR);
    // With a floor of 64, a dark surround is divided by at least 64, so its values are scaled by
    // at most about four before saturating at 255.
    background = cv::max(background, 64);
    cv::divide(grey, background, flat, 255.0);
    return flat;
}

cv::Mat darkened(const cv::Mat& grey) {
    cv::Mat table(1, 256, CV_8U);
    for (int i = 0; i < 256; ++i) table.at<uchar>(i) = cv::saturate_cast<uchar>(std::pow(i / 255.0, 3) * 255);
    cv::Mat dark;
    cv::LUT(grey, table, dark);
    return dark;
}

cv::Mat copyOfAtMost1080p(const cv::Mat& grey) {
    constexpr double mostPixels = 1920.0 * 1080.0;
    constexpr double leastShrink = 0.8;
    // Pictures with up to 1/0.64 (about 1.56) times 1080p's pixels are kept. A 3840x2160 frame
    // gives a fit of 0.5 and is halved; a 2000x1200 one gives about 0.93 and is kept.
    const double fit = std::sqrt(mostPixels / static_cast<double>(grey.total()));
    if (fit > leastShrink) return grey;
    cv::Mat copy;
    cv::resize(grey, copy, cv::Size(), fit, fit, cv::INTER_AREA);
    return copy;
}

// Three- and four-channel mats are taken as BGR and BGRA; other channel counts are returned as
// toMat gave them.
cv::Mat greyOf(const Image& image) {
    cv::Mat mat = toMat(image);
    if (mat.channels() == 3) cv::cvtColor(mat, mat, cv::COLOR_BGR2GRAY);
    else if (mat.channels() == 4) cv::cvtColor(mat, mat, cv::COLOR_BGRA2GRAY);
    return mat;
}

}  // namespace orvid::tesseract_reading
