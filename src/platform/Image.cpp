#include "platform/Image.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <utility>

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
// say, and whatever is left is reported by the caller in its own line. The decoders convert wide
// samples (16-bit PNG and TIFF) to 8 bits and drop the alpha row by row, as they decode.
// Decodes into `into` when it has the decoder's size and type already, otherwise into a new buffer.
cv::Mat decodeQuietly(const std::uint8_t* bytes, std::size_t count, int mode, cv::Mat into = {}) {
    OpenCvQuietly quiet;
    try {
        const cv::Mat encoded(1, static_cast<int>(count), CV_8U, const_cast<std::uint8_t*>(bytes));
        return cv::imdecode(encoded, mode, &into);
    } catch (const cv::Exception&) {
        return {};
    } catch (const std::bad_alloc&) {
        return {};
    }
}

// libjpeg decodes a JPEG at a half, a quarter or an eighth of its size for less than the whole:
// the mode of the smallest of these that still has `mostPixels`.
int readMode(const ImageHeader& header, std::int64_t mostPixels) {
    if (header.format != ImageHeader::Format::jpeg) return cv::IMREAD_COLOR;
    const std::pair<int, int> reductions[] = {
        {8, cv::IMREAD_REDUCED_COLOR_8}, {4, cv::IMREAD_REDUCED_COLOR_4}, {2, cv::IMREAD_REDUCED_COLOR_2}};
    for (const auto& [denominator, mode] : reductions) {
        const std::int64_t width = (header.width + denominator - 1) / denominator;
        const std::int64_t height = (header.height + denominator - 1) / denominator;
        if (width * height >= mostPixels) return mode;
    }
    return cv::IMREAD_COLOR;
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

cv::Mat scaledWithin(const cv::Mat& picture, std::int64_t mostPixels) {
    const double pixels = static_cast<double>(picture.cols) * static_cast<double>(picture.rows);
    if (picture.empty() || pixels <= static_cast<double>(mostPixels)) return picture;
    const double scale = std::sqrt(static_cast<double>(mostPixels) / pixels);
    // Rounded down, so that the result stays within.
    const cv::Size size(std::max(1, static_cast<int>(picture.cols * scale)),
                        std::max(1, static_cast<int>(picture.rows * scale)));
    cv::Mat smaller;
    try {
        cv::resize(picture, smaller, size, 0, 0, cv::INTER_AREA);
    } catch (const cv::Exception&) {
        smaller.release();
    } catch (const std::bad_alloc&) {
        smaller.release();
    }
    return smaller;
}

namespace {

// Why a picture of this header is not decoded; empty when it may be.
std::string headerProblem(const ImageHeader& header, std::size_t count) {
    if (!header.isStillPicture()) return kNotAPicture;
    if (count > Image::kMaxPictureFileBytes) return tooLarge();
    if (!header.damage.empty()) return header.damage;
    return frameSizeProblem(header.width, header.height);
}

// A picture decoded whole, straight into the image's own pixels when the decoder gives the
// header's size (all but a picture its EXIF orientation turns), so that it is never held twice.
Image wholeImage(const std::uint8_t* bytes, std::size_t count, std::string& problem) {
    const ImageHeader header = ImageHeader::read(bytes, count);
    problem = headerProblem(header, count);
    if (!problem.empty()) return {};
    const int width = static_cast<int>(header.width), height = static_cast<int>(header.height);
    std::vector<std::uint8_t> pixels;
    try {
        pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    } catch (const std::bad_alloc&) {
        problem = "there is not enough memory for it";
        return {};
    }
    const cv::Mat decoded =
        decodeQuietly(bytes, count, cv::IMREAD_COLOR, cv::Mat(height, width, CV_8UC3, pixels.data()));
    if (!decoded.empty() && decoded.data == pixels.data() && decoded.isContinuous())
        return Image(width, height, 3, std::move(pixels));
    std::vector<std::uint8_t>().swap(pixels);
    // The header is the decoder's word too; a decoder that reads another size is not trusted.
    if (decoded.empty()) problem = "it is damaged";
    else problem = frameSizeProblem(decoded.cols, decoded.rows);
    if (!problem.empty()) return {};
    Image image = fromMat(decoded);
    if (image.empty()) problem = "it is damaged";
    return image;
}

}  // namespace

DecodedPicture decodePicture(const std::uint8_t* bytes, std::size_t count, std::int64_t mostPixels) {
    DecodedPicture decoded;
    const ImageHeader header = ImageHeader::read(bytes, count);
    decoded.isPicture = header.isStillPicture();
    decoded.problem = headerProblem(header, count);
    if (!decoded.problem.empty()) return decoded;
    decoded.pixels = decodeQuietly(bytes, count, readMode(header, mostPixels));
    // The header is the decoder's word too; a decoder that reads another size is not trusted.
    if (decoded.pixels.empty()) decoded.problem = "it is damaged";
    else decoded.problem = frameSizeProblem(decoded.pixels.cols, decoded.pixels.rows);
    if (!decoded.problem.empty()) {
        decoded.pixels.release();
        return decoded;
    }
    // The whole picture is let go as soon as its smaller copy is made.
    decoded.pixels = scaledWithin(std::exchange(decoded.pixels, cv::Mat()), mostPixels);
    if (decoded.pixels.empty()) decoded.problem = "there is not enough memory for it";
    return decoded;
}

DecodedPicture readPictureFile(const std::string& path, std::int64_t mostPixels) {
    DecodedPicture decoded;
    const auto bytes = readWholeFile(path, decoded.problem);
    if (!bytes) return decoded;
    return decodePicture(bytes->data(), bytes->size(), mostPixels);
}

std::string pictureFileProblem(const std::string& path) {
    std::string problem;
    const auto bytes = readWholeFile(path, problem);
    if (!bytes) return problem;
    return headerProblem(ImageHeader::read(bytes->data(), bytes->size()), bytes->size());
}

Image Image::fromFile(const std::string& path, std::string* problem) {
    std::string why;
    Image image;
    if (const auto bytes = readWholeFile(path, why)) image = wholeImage(bytes->data(), bytes->size(), why);
    if (problem) *problem = why;
    return image;
}

Image Image::fromEncoded(const std::vector<std::uint8_t>& bytes, std::string* problem) {
    std::string why;
    Image image = wholeImage(bytes.data(), bytes.size(), why);
    if (problem) *problem = why;
    return image;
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
