// Image's decoding and encoding through OpenCV's image codecs. Kept apart from the rest of Image,
// so that a program that never decodes with OpenCV (orvid-ocr) does not load the codecs' libraries.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <system_error>
#include <utility>

#include "platform/image/FrameLimit.h"
#include "platform/image/Image.h"
#include "platform/image/ImageCv.h"
#include "platform/image/ImageFileBytes.h"
#include "platform/image/OpenCvQuietly.h"

namespace orvid {

namespace {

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

// A picture decoded whole, straight into the image's own pixels when the decoder gives the
// header's size (all but a picture its EXIF orientation turns), so that it is never held twice.
Image wholeImage(const std::uint8_t* bytes, std::size_t count, std::string& problem) {
    const ImageHeader header = ImageHeader::read(bytes, count);
    problem = pictureHeaderProblem(header, count);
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
    if (decoded.empty()) problem = kPictureDamaged;
    else problem = frameSizeProblem(decoded.cols, decoded.rows);
    if (!problem.empty()) return {};
    Image image = fromMat(decoded);
    if (image.empty()) problem = kPictureDamaged;
    return image;
}

// The image encoded in the format its file name's extension names; false when it cannot be.
bool encodeForFile(const Image& image, const std::string& path, std::vector<std::uint8_t>& bytes) {
    const std::string extension = std::filesystem::path(path).extension().string();
    try {
        return !extension.empty() && cv::imencode(extension, toMat(image), bytes);
    } catch (const cv::Exception&) {
        return false;
    }
}

std::string systemReason() { return std::generic_category().message(errno); }

// Writes the bytes as the whole file; empty, or the system's reason it could not (a full disk is
// often only told by write or close).
std::string writtenBytesProblem(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0) return systemReason();
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(file, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            const std::string reason = count < 0 ? systemReason() : "nothing more could be written";
            ::close(file);
            return reason;
        }
        written += static_cast<std::size_t>(count);
    }
    if (::close(file) != 0) return systemReason();
    return {};
}

}  // namespace

DecodedPicture decodePicture(const std::uint8_t* bytes, std::size_t count, std::int64_t mostPixels) {
    DecodedPicture decoded;
    const ImageHeader header = ImageHeader::read(bytes, count);
    decoded.isPicture = header.isStillPicture();
    decoded.problem = pictureHeaderProblem(header, count);
    if (!decoded.problem.empty()) return decoded;
    decoded.pixels = decodeQuietly(bytes, count, readMode(header, mostPixels));
    // The header is the decoder's word too; a decoder that reads another size is not trusted.
    if (decoded.pixels.empty()) decoded.problem = kPictureDamaged;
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
    const auto bytes = readPictureFileBytes(path, decoded.problem);
    if (!bytes) return decoded;
    return decodePicture(bytes->data(), bytes->size(), mostPixels);
}

Image Image::fromFile(const std::string& path, std::string* problem) {
    std::string why;
    Image image;
    if (const auto bytes = readPictureFileBytes(path, why))
        image = wholeImage(bytes->data(), bytes->size(), why);
    if (problem) *problem = why;
    return image;
}

Image Image::fromEncoded(const std::vector<std::uint8_t>& bytes, std::string* problem) {
    std::string why;
    Image image = wholeImage(bytes.data(), bytes.size(), why);
    if (problem) *problem = why;
    return image;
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

bool Image::writeFile(const std::string& path, std::string* problem) const {
    std::string why;
    std::vector<std::uint8_t> bytes;
    if (empty()) why = "there is no image to write";
    else if (!encodeForFile(*this, path, bytes))
        why = "the image cannot be encoded in the format of its file name";
    else why = writtenBytesProblem(path, bytes);
    if (problem) *problem = why;
    return why.empty();
}

}  // namespace orvid
