#pragma once
// Conversions between Image and OpenCV matrices, for the platform layer, tools and host programs.
#include <cstddef>
#include <cstdint>
#include <opencv2/core.hpp>
#include <string>

#include "platform/image/FrameLimit.h"
#include "platform/image/Image.h"

namespace orvid {

cv::Mat toMat(const Image& image);  // shares nothing: a copy of the pixels
Image fromMat(const cv::Mat& mat);  // 8-bit 1, 3 or 4 channels; other depths are converted

// A picture decoded as the capture pipeline takes its frames: 8-bit BGR, its EXIF orientation
// applied, and scaled down to at most `mostPixels` (its shape kept) when it has more; Image::fromFile
// keeps every pixel within the frame limit. Empty when it cannot be, with why in `problem`;
// `isPicture` says whether the bytes are in a still picture format at all, so that a caller may try
// them as a video otherwise. Only the decoded picture is held at its full size, and only until its
// smaller copy is made (a JPEG is decoded at a half, a quarter or an eighth when that is enough).
struct DecodedPicture {
    cv::Mat pixels;
    std::string problem;
    bool isPicture = false;
};
DecodedPicture decodePicture(const std::uint8_t* bytes, std::size_t count,
                             std::int64_t mostPixels = kMaxWorkingPixels);
DecodedPicture readPictureFile(const std::string& path, std::int64_t mostPixels = kMaxWorkingPixels);

// Why the file is no picture that decodePicture takes, from its kind, size and header alone,
// without decoding a pixel ("it is a folder", "not a PNG, JPEG, BMP, TIFF or WebP picture", "7100 x
// 7100 pixels is more than the 50 megapixels taken"); empty when it may be decoded.
std::string pictureFileProblem(const std::string& path);

// The picture scaled down to at most `mostPixels`, its shape kept; the picture itself when it has
// no more. Empty when memory runs out.
cv::Mat scaledWithin(const cv::Mat& picture, std::int64_t mostPixels);

}  // namespace orvid
