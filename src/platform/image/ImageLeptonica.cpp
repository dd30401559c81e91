#include "platform/image/ImageLeptonica.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cstdint>
#include <opencv2/core.hpp>
#include <utility>
#include <vector>

#include "platform/image/ImageCv.h"
#include "platform/image/ImageFileBytes.h"
#include "platform/image/ImageHeader.h"

namespace orvid {

namespace {

// Bounds-checked whole numbers of an EXIF block, in its own byte order.
class ExifBytes {
public:
    ExifBytes(const std::uint8_t* data, std::size_t count, bool bigEndian)
        : data_(data), count_(count), bigEndian_(bigEndian) {}
    bool has(std::size_t offset, std::size_t length) const {
        return offset <= count_ && length <= count_ - offset;
    }
    std::uint32_t number16(std::size_t at) const {
        if (!has(at, 2)) return 0;
        return bigEndian_ ? std::uint32_t(data_[at]) << 8 | data_[at + 1]
                          : std::uint32_t(data_[at + 1]) << 8 | data_[at];
    }
    std::uint32_t number32(std::size_t at) const {
        return bigEndian_ ? number16(at) << 16 | number16(at + 2) : number16(at + 2) << 16 | number16(at);
    }

private:
    const std::uint8_t* data_;
    std::size_t count_;
    bool bigEndian_;
};

// The orientation an EXIF block (from its "II" or "MM" on) gives its picture, 1 to 8; 1 when none.
int orientationInExif(const std::uint8_t* tiff, std::size_t count) {
    constexpr std::uint32_t orientationTag = 0x0112;
    if (count < 8 || !((tiff[0] == 'I' && tiff[1] == 'I') || (tiff[0] == 'M' && tiff[1] == 'M'))) return 1;
    const ExifBytes exif(tiff, count, tiff[0] == 'M');
    if (exif.number16(2) != 42) return 1;
    const std::size_t directory = exif.number32(4);
    const std::uint32_t entries = exif.number16(directory);
    for (std::uint32_t entry = 0; entry < entries; ++entry) {
        const std::size_t at = directory + 2 + 12 * std::size_t(entry);
        if (!exif.has(at, 12)) return 1;
        if (exif.number16(at) != orientationTag) continue;
        const std::uint32_t value = exif.number16(at + 8);
        return value >= 1 && value <= 8 ? int(value) : 1;
    }
    return 1;
}

// The EXIF orientation of a JPEG, from the segments before its scan; 1 when it gives none.
int jpegOrientation(const std::uint8_t* bytes, std::size_t count) {
    constexpr std::uint8_t startOfScan = 0xDA, exifSegment = 0xE1;
    for (std::size_t at = 2; at + 4 <= count && bytes[at] == 0xFF;) {
        const std::uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == startOfScan) break;
        const std::size_t length = std::size_t(bytes[at + 2]) << 8 | bytes[at + 3];
        if (length < 2 || at + 2 + length > count) break;
        const std::uint8_t* segment = bytes + at + 4;
        if (marker == exifSegment && length >= 8 && std::equal(segment, segment + 6, "Exif\0\0"))
            return orientationInExif(segment + 6, length - 8);
        at += 2 + length;
    }
    return 1;
}

// The picture turned and flipped as its EXIF orientation says, as OpenCV's decoder does.
cv::Mat turnedUpright(cv::Mat picture, int orientation) {
    if (orientation >= 5) cv::transpose(picture, picture);
    switch (orientation) {
        case 2: cv::flip(picture, picture, 1); break;
        case 3: cv::flip(picture, picture, -1); break;
        case 4: cv::flip(picture, picture, 0); break;
        case 6: cv::flip(picture, picture, 1); break;
        case 7: cv::flip(picture, picture, -1); break;
        case 8: cv::flip(picture, picture, 0); break;
        default: break;
    }
    return picture;
}

// The pixels of a Leptonica picture of any depth (colour-mapped or not) as 8-bit BGR; the alpha
// of a picture that has one is dropped.
Image bgrImageOf(PIX* pix) {
    PIX* colour = pixConvertTo32(pix);
    if (!colour) return {};
    const int width = int(pixGetWidth(colour)), height = int(pixGetHeight(colour));
    const int wordsPerLine = int(pixGetWpl(colour));
    const l_uint32* words = pixGetData(colour);
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 3);
    std::uint8_t* out = pixels.data();
    for (int row = 0; row < height; ++row) {
        const l_uint32* line = words + std::size_t(row) * std::size_t(wordsPerLine);
        for (int column = 0; column < width; ++column) {
            const l_uint32 value = line[column];
            *out++ = std::uint8_t(value >> L_BLUE_SHIFT);
            *out++ = std::uint8_t(value >> L_GREEN_SHIFT);
            *out++ = std::uint8_t(value >> L_RED_SHIFT);
        }
    }
    pixDestroy(&colour);
    return Image(width, height, 3, std::move(pixels));
}

// A JPEG whose data holds damage decodes as far as it can, as OpenCV's decoder lets it.
PIX* decodedPix(const std::uint8_t* bytes, std::size_t count, ImageHeader::Format format) {
    if (format != ImageHeader::Format::jpeg) return pixReadMem(bytes, count);
    l_int32 warnings = 0;
    return pixReadMemJpeg(bytes, count, 0, 1, &warnings, L_JPEG_CONTINUE_WITH_BAD_DATA);
}

Image decoded(const std::uint8_t* bytes, std::size_t count, std::string& problem) {
    const ImageHeader header = ImageHeader::read(bytes, count);
    problem = pictureHeaderProblem(header, count);
    if (!problem.empty()) return {};
    // Written only when it changes: a recognizer may be reading on another thread.
    if (LeptMsgSeverity != L_SEVERITY_NONE) setMsgSeverity(L_SEVERITY_NONE);
    PIX* pix = decodedPix(bytes, count, header.format);
    Image image;
    if (pix) {
        image = bgrImageOf(pix);
        pixDestroy(&pix);
    }
    // The header is the decoder's word too; a decoder that reads another size is not trusted.
    if (image.empty() || image.width() != header.width || image.height() != header.height) {
        problem = kPictureDamaged;
        return {};
    }
    if (header.format != ImageHeader::Format::jpeg) return image;
    const int orientation = jpegOrientation(bytes, count);
    return orientation == 1 ? image : fromMat(turnedUpright(toMat(image), orientation));
}

}  // namespace

Image imageFromFileByLeptonica(const std::string& path, std::string* problem) {
    std::string why;
    Image image;
    if (const auto bytes = readPictureFileBytes(path, why))
        image = decoded(bytes->data(), bytes->size(), why);
    if (problem) *problem = why;
    return image;
}

}  // namespace orvid
