#include "platform/Image.h"

#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/ImageCv.h"

namespace orvid {

Image::Image(int width, int height, int channels, std::vector<std::uint8_t> pixels)
    : width_(width), height_(height), channels_(channels) {
    const auto expected = static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0) * std::max(channels, 0);
    if (width <= 0 || height <= 0 || channels <= 0 || pixels.size() != expected) {
        width_ = height_ = channels_ = 0;
        return;
    }
    pixels_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(pixels));
}

cv::Mat toMat(const Image& image) {
    if (image.empty()) return {};
    cv::Mat view(image.height(), image.width(), CV_8UC(image.channels()), const_cast<std::uint8_t*>(image.data()));
    return view.clone();
}

Image fromMat(const cv::Mat& mat) {
    if (mat.empty()) return {};
    cv::Mat eight = mat;
    if (mat.depth() != CV_8U) mat.convertTo(eight, CV_8U);
    if (eight.channels() != 1 && eight.channels() != 3 && eight.channels() != 4) return {};
    if (!eight.isContinuous()) eight = eight.clone();
    const std::uint8_t* begin = eight.ptr<std::uint8_t>(0);
    std::vector<std::uint8_t> pixels(begin, begin + eight.total() * eight.elemSize());
    return Image(eight.cols, eight.rows, eight.channels(), std::move(pixels));
}

Image Image::fromFile(const std::string& path) {
    return fromMat(cv::imread(path, cv::IMREAD_COLOR));
}

Image Image::fromEncoded(const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return {};
    return fromMat(cv::imdecode(bytes, cv::IMREAD_COLOR));
}

Image Image::crop(const Rect& area) const {
    if (empty()) return {};
    // A rectangle of NaN or infinite numbers has no pixels (and no integer edges).
    for (double value : {area.x, area.y, area.width, area.height})
        if (!std::isfinite(value)) return {};
    const Rect bounds{0, 0, static_cast<double>(width_), static_cast<double>(height_)};
    auto clipped = area.standardized().integral().intersection(bounds);
    if (!clipped) return {};
    const int left = static_cast<int>(clipped->x), top = static_cast<int>(clipped->y);
    const int w = static_cast<int>(clipped->width), h = static_cast<int>(clipped->height);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * channels_);
    const std::size_t rowBytes = static_cast<std::size_t>(w) * channels_;
    for (int row = 0; row < h; ++row) {
        const std::uint8_t* src = data() + (static_cast<std::size_t>(top + row) * width_ + left) * channels_;
        std::copy(src, src + rowBytes, pixels.begin() + static_cast<std::ptrdiff_t>(row * rowBytes));
    }
    return Image(w, h, channels_, std::move(pixels));
}

std::vector<std::uint8_t> Image::toJpeg(int quality) const {
    if (empty()) return {};
    std::vector<std::uint8_t> bytes;
    const std::vector<int> params{cv::IMWRITE_JPEG_QUALITY, std::clamp(quality, 0, 100)};
    cv::Mat mat = toMat(*this);
    if (mat.channels() == 4) cv::cvtColor(mat, mat, cv::COLOR_BGRA2BGR);
    if (!cv::imencode(".jpg", mat, bytes, params)) return {};
    return bytes;
}

bool Image::writeFile(const std::string& path) const {
    if (empty()) return false;
    try {
        return cv::imwrite(path, toMat(*this));
    } catch (const cv::Exception&) {
        return false;
    }
}

}  // namespace orvid
