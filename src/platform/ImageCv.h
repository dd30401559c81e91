#pragma once
// Conversions between Image and OpenCV matrices, for the platform layer, tools and host programs.
#include <cstddef>
#include <cstdint>
#include <opencv2/core.hpp>
#include <string>

#include "platform/Image.h"

namespace orvid {

cv::Mat toMat(const Image& image);  // shares nothing: a copy of the pixels
Image fromMat(const cv::Mat& mat);  // 8-bit 1, 3 or 4 channels; other depths are converted

// A picture decoded as the library decodes them (see Image::fromFile): 8-bit BGR, its EXIF
// orientation applied. Empty when it cannot be, with why in `problem`; `isPicture` says whether
// the bytes are in a still picture format at all, so that a caller may try them as a video
// otherwise.
struct DecodedPicture {
    cv::Mat pixels;
    std::string problem;
    bool isPicture = false;
};
DecodedPicture decodePicture(const std::uint8_t* bytes, std::size_t count);
DecodedPicture readPictureFile(const std::string& path);

}  // namespace orvid
