/*
 * Tests for Image covering cropping to whole pixels with clipping to the frame, and empty results
 * for empty, outside or non-finite rectangles. They also cover JPEG encoding and decoding and
 * writing and reading PNG files. The gradient stores each pixel's coordinates in its first two
 * channels, so a result's first bytes show where a crop began.
 */
#include <gtest/gtest.h>

#include <limits>

#include <filesystem>

#include "platform/image/Image.h"

using orvid::Image;
using orvid::Rect;

namespace {
// A BGR image whose pixel (x, y) holds (x % 256, y % 256, 7).
Image gradient(int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The offset is computed in std::size_t, with rows of width * 3 bytes.
            auto* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            p[0] = static_cast<std::uint8_t>(x % 256);
            p[1] = static_cast<std::uint8_t>(y % 256);
            p[2] = 7;
        }
    return Image(width, height, 3, std::move(pixels));
}
}  // namespace

TEST(Image, CropWidensToWholePixelsAndClips) {
    const Image frame = gradient(640, 480);
    // x from 10.4 to 110.4 widens to pixels 10 through 110, 101 columns; y from 20.6 to 70.6 gives
    // 20 through 70, 51 rows.
    const Image cut = frame.crop(Rect{10.4, 20.6, 100, 50});
    ASSERT_EQ(cut.width(), 101);
    ASSERT_EQ(cut.height(), 51);
    EXPECT_EQ(cut.data()[0], 10);  // top-left pixel is (10, 20)
    EXPECT_EQ(cut.data()[1], 20);

    // On the 640 by 480 frame this clips to columns 600 to 640 and rows 450 to 480: 40 by 30.
    const Image edge = frame.crop(Rect{600, 450, 100, 100});
    EXPECT_EQ(edge.width(), 40);
    EXPECT_EQ(edge.height(), 30);

    const Image negative = frame.crop(Rect{110, 70, -100, -50});  // same area as (10, 20, 100, 50)
    EXPECT_EQ(negative.width(), 100);
    EXPECT_EQ(negative.data()[0], 10);
}

TEST(Image, CropOutsideOrOfNothingIsEmpty) {
    EXPECT_TRUE(gradient(64, 48).crop(Rect{}).empty());
    EXPECT_TRUE(gradient(64, 48).crop(Rect{100, 100, 10, 10}).empty());
    EXPECT_TRUE(Image().crop(Rect{0, 0, 10, 10}).empty());
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(gradient(64, 48).crop(Rect{nan, 0, 10, 10}).empty());
    EXPECT_TRUE(gradient(64, 48).crop(Rect{0, 0, inf, 10}).empty());
}

TEST(Image, JpegRoundTripAndBadInput) {
    const Image frame = gradient(64, 48);
    const auto jpeg = frame.toJpeg(100);
    ASSERT_GT(jpeg.size(), 100u);
    // 0xFF 0xD8 is the JPEG start-of-image marker.
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    // JPEG is lossy, so only the decoded size is checked.
    const Image decoded = Image::fromEncoded(jpeg);
    EXPECT_EQ(decoded.width(), 64);
    EXPECT_EQ(decoded.height(), 48);

    EXPECT_TRUE(Image().toJpeg().empty());
    EXPECT_TRUE(Image::fromEncoded({1, 2, 3, 4}).empty());
    EXPECT_TRUE(Image::fromFile("/nonexistent/picture.png").empty());
    EXPECT_TRUE(Image(10, 10, 3, std::vector<std::uint8_t>(5)).empty()) << "wrong buffer size";
}

TEST(Image, WritesAndReadsFiles) {
    const auto path = std::filesystem::temp_directory_path() / "orvid-image-test.png";
    ASSERT_TRUE(gradient(32, 16).writeFile(path.string()));
    const Image back = Image::fromFile(path.string());
    EXPECT_EQ(back.width(), 32);
    // PNG is lossless, so the gradient's exact value x % 256 = 1 comes back.
    EXPECT_EQ(back.data()[3], 1);  // pixel (1, 0) blue channel
    std::filesystem::remove(path);
    EXPECT_FALSE(gradient(4, 4).writeFile("/nonexistent-dir/x.png"));
}
