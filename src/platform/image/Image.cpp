/*
 * Builds and checks Image values and bridges them to OpenCV. The constructor accepts only a buffer
 * of exactly width × height × channels bytes and shares it immutably. `toMat` and `fromMat`
 * therefore copy in both directions. The file and header checks report problems as sentences that
 * the decoding code passes on. `scaledWithin` and `crop` produce smaller pictures.
 */
#include "platform/image/Image.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <utility>

#include "platform/image/FrameLimit.h"
#include "platform/image/ImageCv.h"
#include "platform/image/ImageFileBytes.h"

namespace orvid {

Image::Image(int width, int height, int channels, std::vector<std::uint8_t> pixels)
    : width_(width), height_(height), channels_(channels) {
    // Negative sizes are clamped to 0 before the size_t product, so they cannot wrap into a huge
    // size; 4 x 3 with 3 channels expects 36 bytes.
    const auto expected =
        static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0) * std::max(channels, 0);
    // Any mismatch leaves an empty image with every dimension 0 and no buffer.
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
    // The view points into the shared const buffer; the clone lets callers write to the Mat
    // without changing other Image copies.
    return view.clone();
}

Image fromMat(const cv::Mat& mat) {
    if (mat.empty()) return {};
    cv::Mat eight = mat;
    // convertTo saturates, so a 16-bit value of 1000 becomes 255.
    if (mat.depth() != CV_8U) mat.convertTo(eight, CV_8U);
    if (eight.channels() != 1 && eight.channels() != 3 && eight.channels() != 4) return {};
    // Padded rows are cloned into one block so that the pixels can be copied in a single range.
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

}  // namespace

std::optional<std::vector<std::uint8_t>> readPictureFileBytes(const std::string& path, std::string& problem) {
    // The error_code overloads report instead of throwing.
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) problem = "no such file";
    else if (std::filesystem::is_directory(status)) problem = "it is a folder";
    else if (!std::filesystem::is_regular_file(status)) problem = "not a file";
    if (!problem.empty()) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // The size limit is checked only when file_size succeeded; on failure, bytes stays empty and
    // the read below reports that the file cannot be read.
    if (!error && size > Image::kMaxPictureFileBytes) {
        problem = tooLarge();
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(error ? 0 : size);
    if (in) in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that shrank after being measured gives a short gcount and is refused too.
    if (error || !in || in.gcount() != static_cast<std::streamsize>(bytes.size())) {
        problem = "it cannot be read";
        return std::nullopt;
    }
    return bytes;
}

// Checked in this order, so a non-picture is named as such before its size or damage.
std::string pictureHeaderProblem(const ImageHeader& header, std::size_t count) {
    if (!header.isStillPicture()) return kNotAPicture;
    if (count > Image::kMaxPictureFileBytes) return tooLarge();
    if (!header.damage.empty()) return header.damage;
    return frameSizeProblem(header.width, header.height);
}

cv::Mat scaledWithin(const cv::Mat& picture, std::int64_t mostPixels) {
    const double pixels = static_cast<double>(picture.cols) * static_cast<double>(picture.rows);
    // A picture already within the limit, or an empty one, is returned sharing the caller's
    // pixels.
    if (picture.empty() || pixels <= static_cast<double>(mostPixels)) return picture;
    // The square root shrinks both sides by the same factor: 4000 x 3000 within 2592 × 1944 gives
    // about 0.648, close to 2592 x 1944.
    const double scale = std::sqrt(static_cast<double>(mostPixels) / pixels);
    // Rounded down, so that the result stays within.
    const cv::Size size(std::max(1, static_cast<int>(picture.cols * scale)),
                        std::max(1, static_cast<int>(picture.rows * scale)));
    cv::Mat smaller;
    // A failed resize gives an empty Mat, which decodePicture reports as too little memory.
    try {
        cv::resize(picture, smaller, size, 0, 0, cv::INTER_AREA);
    } catch (const cv::Exception&) {
        smaller.release();
    } catch (const std::bad_alloc&) {
        smaller.release();
    }
    return smaller;
}

std::string pictureFileProblem(const std::string& path) {
    std::string problem;
    const auto bytes = readPictureFileBytes(path, problem);
    if (!bytes) return problem;
    // Only the header is read; nothing is decoded.
    return pictureHeaderProblem(ImageHeader::read(bytes->data(), bytes->size()), bytes->size());
}

Image Image::crop(const Rect& area) const {
    if (empty()) return {};
    // A rectangle of NaN or infinite numbers has no pixels (and no integer edges).
    for (double value : {area.x, area.y, area.width, area.height})
        if (!std::isfinite(value)) return {};
    const Rect bounds{0, 0, static_cast<double>(width_), static_cast<double>(height_)};
    // Widened to whole pixels and then clipped; no overlap gives an empty optional and an empty
    // image.
    auto clipped = area.standardized().integral().intersection(bounds);
    if (!clipped) return {};
    const int left = static_cast<int>(clipped->x), top = static_cast<int>(clipped->y);
    const int w = static_cast<int>(clipped->width), h = static_cast<int>(clipped->height);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * channels_);
    const std::size_t rowBytes = static_cast<std::size_t>(w) * channels_;
    for (int row = 0; row < h; ++row) {
        // Row-major without padding: the offset of (left, top + row) is (y × width + x) × channels
        // bytes.
        const std::uint8_t* src = data() + (static_cast<std::size_t>(top + row) * width_ + left) * channels_;
        std::copy(src, src + rowBytes, pixels.begin() + static_cast<std::ptrdiff_t>(row * rowBytes));
    }
    return Image(w, h, channels_, std::move(pixels));
}

}  // namespace orvid
