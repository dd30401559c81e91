#pragma once
// Encoded pictures for tests of hostile input: real ones from OpenCV's encoders, headers patched
// to claim another size, and one-colour PNGs written row by row where an encoder would first need
// all their pixels in memory.
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>
#include <string>
#include <vector>

namespace orvid::picture_bytes {

using Bytes = std::vector<std::uint8_t>;

inline Bytes encoded(const cv::Mat& picture, const std::string& extension,
                     const std::vector<int>& params = {}) {
    Bytes bytes;
    cv::imencode(extension, picture, bytes, params);
    return bytes;
}

// A picture of coloured noise, so that its coded data is long enough to be cut.
inline cv::Mat noise(int width, int height) {
    cv::Mat picture(height, width, CV_8UC3);
    cv::randu(picture, cv::Scalar::all(0), cv::Scalar::all(255));
    return picture;
}

inline void putBig32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

inline void appendChunk(Bytes& png, const char* type, const Bytes& data) {
    const std::size_t start = png.size();
    png.resize(start + 8);
    putBig32(png, start, static_cast<std::uint32_t>(data.size()));
    png.insert(png.end(), data.begin(), data.end());
    std::copy(type, type + 4, png.begin() + static_cast<std::ptrdiff_t>(start + 4));
    const auto crc = crc32(0, png.data() + start + 4, static_cast<uInt>(data.size() + 4));
    png.resize(png.size() + 4);
    putBig32(png, png.size() - 4, static_cast<std::uint32_t>(crc));
}

// A valid 8-bit RGB PNG of one colour, compressed a row at a time.
inline Bytes onePngColour(std::uint32_t width, std::uint32_t height, std::uint8_t level = 128) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header(13, 0);
    putBig32(header, 0, width);
    putBig32(header, 4, height);
    header[8] = 8;  // bits per sample
    header[9] = 2;  // RGB
    appendChunk(png, "IHDR", header);
    Bytes row(1 + std::size_t{width} * 3, level);
    row[0] = 0;  // no filter
    z_stream stream{};
    deflateInit(&stream, 9);
    Bytes buffer(1 << 16), compressed;
    for (std::uint32_t y = 0; y < height; ++y) {
        stream.next_in = row.data();
        stream.avail_in = static_cast<uInt>(row.size());
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        int result = Z_OK;
        do {
            stream.next_out = buffer.data();
            stream.avail_out = static_cast<uInt>(buffer.size());
            result = deflate(&stream, flush);
            compressed.insert(compressed.end(), buffer.data(), stream.next_out);
        } while (stream.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    }
    deflateEnd(&stream);
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", {});
    return png;
}

// A one-pixel PNG whose header claims the given size, its checksum made to match.
inline Bytes pngClaiming(std::uint32_t width, std::uint32_t height) {
    Bytes png = encoded(cv::Mat(1, 1, CV_8UC3, cv::Scalar(9, 9, 9)), ".png");
    putBig32(png, 16, width);
    putBig32(png, 20, height);
    putBig32(png, 29, static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17)));
    return png;
}

// A small JPEG whose start-of-frame claims the given size.
inline Bytes jpegClaiming(std::uint16_t width, std::uint16_t height) {
    Bytes jpeg = encoded(noise(16, 16), ".jpg");
    for (std::size_t at = 2; at + 9 < jpeg.size();) {
        const std::uint8_t marker = jpeg[at + 1];
        if (marker == 0xC0 || marker == 0xC2) {
            jpeg[at + 5] = static_cast<std::uint8_t>(height >> 8);
            jpeg[at + 6] = static_cast<std::uint8_t>(height);
            jpeg[at + 7] = static_cast<std::uint8_t>(width >> 8);
            jpeg[at + 8] = static_cast<std::uint8_t>(width);
            break;
        }
        at += 2 + (jpeg[at + 2] << 8 | jpeg[at + 3]);
    }
    return jpeg;
}

// A GIF header of the given size, with a global colour table and nothing after it.
inline Bytes gifClaiming(std::uint16_t width, std::uint16_t height) {
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a'};
    for (std::uint16_t side : {width, height}) {
        gif.push_back(static_cast<std::uint8_t>(side));
        gif.push_back(static_cast<std::uint8_t>(side >> 8));
    }
    gif.insert(gif.end(), {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x3B});
    return gif;
}

// A GIF whose screen is `width` x `height` and whose `frames` frames each draw one pixel at its
// corner: some 23 bytes a frame, however large the screen a decoder paints for each.
inline Bytes gifOfFrames(std::uint16_t width, std::uint16_t height, int frames) {
    Bytes gif = gifClaiming(width, height);
    gif.pop_back();  // the trailer
    const Bytes frame = {0x21, 0xF9, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00,  // a hundredth of a second
                         0x2C, 0, 0, 0, 0, 0x01, 0x00, 0x01, 0x00, 0x00,  // one pixel at 0,0
                         0x02, 0x02, 0x44, 0x01, 0x00};                    // its coded colour
    for (int i = 0; i < frames; ++i) gif.insert(gif.end(), frame.begin(), frame.end());
    gif.push_back(0x3B);
    return gif;
}

// A Motion JPEG video of one grey frame of the size given, written by OpenCV's own encoder: it
// takes little memory, which the programs a test starts afterwards would be measured with.
inline std::string greyVideo(const std::string& path, int width, int height) {
    cv::VideoWriter writer(path, cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10,
                           cv::Size(width, height), false);
    if (writer.isOpened()) writer.write(cv::Mat(height, width, CV_8UC1, cv::Scalar::all(128)));
    return path;
}

inline Bytes firstHalf(const Bytes& bytes) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
}

struct TiffEntry {
    std::uint16_t tag;
    std::uint16_t type;  // 3 for a short, 4 for a long
    std::uint32_t value;
};
// Stands for the offset of the pixels, which follow the directory.
constexpr std::uint32_t kTiffPixelsAt = 0xFFFFFFFF;

// A little-endian TIFF of one directory of single-valued entries, in the order given, followed by
// pixelBytes grey bytes.
inline Bytes tiffOf(const std::vector<TiffEntry>& entries, std::uint32_t pixelBytes) {
    const auto count = static_cast<std::uint32_t>(entries.size());
    const std::uint32_t pixelsAt = 8 + 2 + count * 12 + 4;
    Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, static_cast<std::uint8_t>(count), 0};
    const auto put = [&tiff](std::uint32_t value, int bytes) {
        for (int shift = 0; shift < 8 * bytes; shift += 8) tiff.push_back(static_cast<std::uint8_t>(value >> shift));
    };
    for (const TiffEntry& entry : entries) {
        put(entry.tag, 2);
        put(entry.type, 2);
        put(1, 4);
        put(entry.value == kTiffPixelsAt ? pixelsAt : entry.value, 4);
    }
    put(0, 4);  // no next directory
    tiff.insert(tiff.end(), pixelBytes, 128);
    return tiff;
}

constexpr std::uint16_t kTiffShort = 3, kTiffLong = 4, kTiffSignedShort = 8;

// A grey 64 x 64 TIFF whose directory gives the width twice: 64, then 16. libtiff keeps the first.
inline Bytes tiffGivingItsWidthTwice() {
    constexpr std::uint32_t kSide = 64;
    return tiffOf({{256, kTiffShort, kSide},
                   {256, kTiffShort, 16},
                   {257, kTiffShort, kSide},
                   {258, kTiffShort, 8},
                   {259, kTiffShort, 1},
                   {262, kTiffShort, 1},
                   {273, kTiffLong, kTiffPixelsAt},
                   {277, kTiffShort, 1},
                   {278, kTiffShort, kSide},
                   {279, kTiffLong, kSide * kSide}},
                  kSide * kSide);
}

// A grey 16 x 16 TIFF stored uncompressed in one tile of tileSide x tileSide pixels, of which
// storedBytes are there. The tile's length is given in a value of tileLengthType.
inline Bytes tiffInOneTile(std::uint32_t tileSide, std::uint32_t storedBytes,
                           std::uint16_t tileLengthType = kTiffLong) {
    return tiffOf({{256, kTiffShort, 16},
                   {257, kTiffShort, 16},
                   {258, kTiffShort, 8},
                   {259, kTiffShort, 1},
                   {262, kTiffShort, 1},
                   {277, kTiffShort, 1},
                   {322, kTiffLong, tileSide},
                   {323, tileLengthType, tileSide},
                   {324, kTiffLong, kTiffPixelsAt},
                   {325, kTiffLong, storedBytes}},
                  storedBytes);
}

// A TIFF of width x height pixels of samples samples of bitsPerSample bits, in a single strip of
// which only 64 bytes are there; its rows per strip are the height unless given.
inline Bytes tiffInOneStrip(std::uint32_t width, std::uint32_t height, std::uint16_t bitsPerSample,
                            std::uint16_t samples, std::uint32_t rowsPerStrip = 0) {
    return tiffOf({{256, kTiffLong, width},
                   {257, kTiffLong, height},
                   {258, kTiffShort, bitsPerSample},
                   {259, kTiffShort, 1},
                   {262, kTiffShort, 1},
                   {273, kTiffLong, kTiffPixelsAt},
                   {277, kTiffShort, samples},
                   {278, kTiffLong, rowsPerStrip ? rowsPerStrip : height},
                   {279, kTiffLong, 64}},
                  64);
}

// The bytes with text written over them from offset at.
inline Bytes overwritten(Bytes bytes, std::size_t at, const std::string& text) {
    std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
}

inline Bytes fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace orvid::picture_bytes
