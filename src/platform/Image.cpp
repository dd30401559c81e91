#include "platform/Image.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>

#include "platform/FrameLimit.h"
#include "platform/ImageCv.h"
#include "platform/ImageHeader.h"
#include "platform/OpenCvQuietly.h"

namespace orvid {

Image::Image(int width, int height, int channels, std::vector<std::uint8_t> pixels)
    : width_(width), height_(height), channels_(channels) {
    const auto expected =
        static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0) * std::max(channels, 0);
    if (width <= 0 || height <= 0 || channels <= 0 || pixels.size() != expected) {
        width_ = height_ = channels_ = 0;
        return;
    }
    pixels_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(pixels));
}

cv::Mat toMat(const Image& image) {
    if (image.empty()) return {};
    cv::Mat view(image.height(), image.width(), CV_8UC(image.channels()),
                 const_cast<std::uint8_t*>(image.data()));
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

namespace {

constexpr const char* kNotAPicture = "not a PNG, JPEG, BMP, TIFF or WebP picture";

std::string tooLarge() {
    return "it is larger than the " + std::to_string(Image::kMaxPictureFileBytes >> 20) +
           " MB read for a picture";
}

// OpenCV throws on what it refuses (its own pixel limit, a failed allocation); libpng and libjpeg
// write their complaints past its log level. The checks before decoding leave neither much to
// say, and whatever is left is reported by the caller in its own line.
cv::Mat decodeQuietly(const std::uint8_t* bytes, std::size_t count) {
    OpenCvQuietly quiet;
    try {
        const cv::Mat encoded(1, static_cast<int>(count), CV_8U, const_cast<std::uint8_t*>(bytes));
        return cv::imdecode(encoded, cv::IMREAD_COLOR);
    } catch (const cv::Exception&) {
        return {};
    } catch (const std::bad_alloc&) {
        return {};
    }
}

// The file's bytes, when it is a file of a size worth reading; otherwise why not.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path, std::string& problem) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) problem = "no such file";
    else if (std::filesystem::is_directory(status)) problem = "it is a folder";
    else if (!std::filesystem::is_regular_file(status)) problem = "not a file";
    if (!problem.empty()) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > Image::kMaxPictureFileBytes) {
        problem = tooLarge();
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(error ? 0 : size);
    if (in) in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (error || !in || in.gcount() != static_cast<std::streamsize>(bytes.size())) {
        problem = "it cannot be read";
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

DecodedPicture decodePicture(const std::uint8_t* bytes, std::size_t count) {
    DecodedPicture decoded;
    const ImageHeader header = ImageHeader::read(bytes, count);
    decoded.isPicture = header.isStillPicture();
    if (!decoded.isPicture) decoded.problem = kNotAPicture;
    else if (count > Image::kMaxPictureFileBytes) decoded.problem = tooLarge();
    else if (!header.damage.empty()) decoded.problem = header.damage;
    else decoded.problem = frameSizeProblem(header.width, header.height);
    if (!decoded.problem.empty()) return decoded;
    decoded.pixels = decodeQuietly(bytes, count);
    // The header is the decoder's word too; a decoder that reads another size is not trusted.
    if (decoded.pixels.empty()) decoded.problem = "it is damaged";
    else if (auto problem = frameSizeProblem(decoded.pixels.cols, decoded.pixels.rows); !problem.empty())
        decoded = {cv::Mat(), problem, true};
    return decoded;
}

DecodedPicture readPictureFile(const std::string& path) {
    DecodedPicture decoded;
    const auto bytes = readWholeFile(path, decoded.problem);
    if (!bytes) return decoded;
    return decodePicture(bytes->data(), bytes->size());
}

namespace {

Image imageOf(const DecodedPicture& decoded, std::string* problem) {
    Image image = fromMat(decoded.pixels);
    if (problem) *problem = image.empty() && decoded.problem.empty() ? "it is damaged" : decoded.problem;
    return image;
}

}  // namespace

Image Image::fromFile(const std::string& path, std::string* problem) {
    return imageOf(readPictureFile(path), problem);
}

Image Image::fromEncoded(const std::vector<std::uint8_t>& bytes, std::string* problem) {
    return imageOf(decodePicture(bytes.data(), bytes.size()), problem);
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
