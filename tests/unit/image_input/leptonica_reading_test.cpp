// orvid-ocr's picture reading through Leptonica against Image::fromFile's through OpenCV: the same
// pixels for every format and kind of picture, the same EXIF turns, the same refusals in the same
// words.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/image/Image.h"
#include "platform/image/ImageLeptonica.h"
#include "support/TemporaryFolder.h"
#include "unit/image_input/PictureBytes.h"

namespace orvid {
namespace {

using namespace picture_bytes;
using orvid::testing::TemporaryFolder;
namespace fs = std::filesystem;

// A JPEG whose EXIF block gives its stored pixels the orientation `value` (1 to 8), in a
// little-endian block when `bigEndian` is false.
Bytes jpegWithOrientation(const cv::Mat& stored, std::uint8_t value, bool bigEndian = true) {
    Bytes jpeg = encoded(stored, ".jpg");
    // Big-endian: byte order MM, a directory at offset 8 holding one short entry whose value fills
    // the first two of its four value bytes, so value is the second. The length 0x22 is 34, the
    // block's 36 bytes less its two marker bytes.
    const Bytes big = {0xFF, 0xE1,  0x00, 0x22, 'E',  'x',  'i',  'f',  0,    0,     // APP1, length 34
                       'M',  'M',   0x00, 0x2A, 0x00, 0x00, 0x00, 0x08,              // TIFF header
                       0x00, 0x01,  0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01,  // one entry: orientation
                       0x00, value, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // The same block little-endian: byte order II and every multi-byte field reversed, so value
    // comes first among the value bytes.
    const Bytes little = {0xFF,  0xE1, 0x00, 0x22, 'E',  'x',  'i',  'f',  0,    0,     //
                          'I',   'I',  0x2A, 0x00, 0x08, 0x00, 0x00, 0x00,              //
                          0x01,  0x00, 0x12, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00,  //
                          value, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    const Bytes& exif = bigEndian ? big : little;
    // The block goes straight after the two-byte start-of-image marker, ahead of everything
    // OpenCV's encoder wrote.
    jpeg.insert(jpeg.begin() + 2, exif.begin(), exif.end());
    return jpeg;
}

// Bytes of a JPEG's coded data overwritten in its middle: libjpeg decodes it with warnings.
Bytes jpegWithDamagedData() {
    // 320 x 240 noise gives coded data long enough that the 64 bytes from its middle fall well
    // past the headers.
    Bytes jpeg = encoded(noise(320, 240), ".jpg");
    // 0x55 is not 0xFF, so the run adds no marker byte of its own.
    for (std::size_t at = jpeg.size() / 2; at < jpeg.size() / 2 + 64; ++at) jpeg[at] = 0x55;
    return jpeg;
}

cv::Mat greyNoise(int width, int height) {
    cv::Mat grey;
    // The first channel of colour noise, giving a one-channel picture of noise.
    cv::extractChannel(noise(width, height), grey, 0);
    return grey;
}

class LeptonicaReading : public ::testing::Test {
protected:
    // Stops each test at once if the temporary folder has no path, before any file is written.
    void SetUp() override { ASSERT_FALSE(folder_.path().empty()); }
    // Writes the bytes under that name in the folder and returns the full path; reusing a name
    // truncates and replaces the earlier file.
    std::string file(const std::string& name, const Bytes& bytes) const {
        writeBytes(folder_.path() / name, bytes);
        return (folder_.path() / name).string();
    }

    TemporaryFolder folder_{"orvid-leptonica"};
};

TEST_F(LeptonicaReading, GivesThePixelsImageFromFileGivesForEveryFormatAndTurn) {
    // Four channels of 16-bit samples, while every result is checked as 3 channels, so depth and
    // alpha must be handled the same way by both readers.
    cv::Mat deep(24, 40, CV_16UC4);
    cv::randu(deep, cv::Scalar::all(0), cv::Scalar::all(65535));
    const cv::Mat stored = noise(40, 24);
    struct Case {
        std::string name;
        Bytes bytes;
    };
    std::vector<Case> cases = {
        {"colour JPEG", encoded(stored, ".jpg")},
        {"grey JPEG", encoded(greyNoise(40, 24), ".jpg")},
        {"JPEG with damaged data", jpegWithDamagedData()},
        {"little-endian EXIF turn", jpegWithOrientation(stored, 6, false)},
        {"colour PNG", encoded(stored, ".png")},
        {"16-bit PNG with alpha", encoded(deep, ".png")},
        {"grey PNG", encoded(greyNoise(40, 24), ".png")},
        {"two-level PNG", encoded(greyNoise(40, 24), ".png", {cv::IMWRITE_PNG_BILEVEL, 1})},
        {"BMP", encoded(stored, ".bmp")},
        {"TIFF", encoded(stored, ".tiff")},
        {"lossless WebP", encoded(stored, ".webp", {cv::IMWRITE_WEBP_QUALITY, 101})},
    };
    // Every orientation from 1 to 8 in a big-endian block; the little-endian case above covers the
    // other byte order.
    for (std::uint8_t orientation = 1; orientation <= 8; ++orientation)
        cases.push_back(
            {"EXIF orientation " + std::to_string(orientation), jpegWithOrientation(stored, orientation)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file("picture", c.bytes);
        // Both problems start as unset, so a reader that leaves its problem unwritten fails the
        // checks.
        std::string expectedProblem = "unset", problem = "unset";
        const Image expected = Image::fromFile(path, &expectedProblem);
        const Image read = imageFromFileByLeptonica(path, &problem);
        ASSERT_FALSE(expected.empty()) << expectedProblem;
        EXPECT_EQ(problem, "");
        ASSERT_EQ(read.width(), expected.width());
        ASSERT_EQ(read.height(), expected.height());
        ASSERT_EQ(read.channels(), 3);
        // Comparing expected's byteCount bytes requires the pixels to agree exactly, not merely
        // within rounding.
        EXPECT_EQ(std::memcmp(read.data(), expected.data(), expected.byteCount()), 0);
    }
}

TEST_F(LeptonicaReading, RefusesWhatImageFromFileRefusesInItsWordsWithNothingOnStandardError) {
    // A missing path, a folder and a device, then files refused for their bytes: a huge claimed
    // size, cut data, unknown bytes, a width given twice and too many pixels.
    const std::vector<std::string> paths = {
        (folder_.path() / "missing.png").string(),
        folder_.path().string(),
        "/dev/null",
        file("bomb.png", pngClaiming(100000, 100000)),
        file("cut.jpg", firstHalf(encoded(noise(320, 240), ".jpg"))),
        file("cut.png", firstHalf(encoded(noise(320, 240), ".png"))),
        file("random.bin", Bytes(4000, 0x5A)),
        file("tiff-width-twice.tif", tiffGivingItsWidthTwice()),
        file("too-many.png", onePngColour(8000, 7000)),
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        std::string expected, problem;
        // OpenCV's reader must refuse each path too; its words become the problem Leptonica's
        // reader must give.
        ASSERT_TRUE(Image::fromFile(path, &expected).empty());
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(imageFromFileByLeptonica(path, &problem).empty());
        // Standard error is captured only around the Leptonica read, so anything it prints fails
        // here.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(problem, expected);
    }
}

}  // namespace
}  // namespace orvid
