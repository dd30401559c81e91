/*
 * Tests orvid::rotate, the free cropImage, and CGFloat::random. Quarter turns must move pixels
 * exactly into a 4-channel image. Other angles give a floored bounding box with transparent
 * corners, and empty, NaN or infinite input gives no image. markedPicture is grey with a red band
 * along the top and a blue top-left pixel, so pixelAt lookups show where each edge went.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <set>
#include <vector>

#include "ui/CGFloat.h"
#include "ui/ImageRotation.h"
#include "ui/UIColor.h"

using orvid::Image;
using orvid::Rect;

namespace {

using Pixel = std::array<std::uint8_t, 4>;

// Height of the red band; its last row checks that the band edge stays sharp after a turn.
constexpr int kBandRows = 8;

// A BGR picture of one grey with a red band along its top edge and a blue pixel at its top-left
// corner, so a turn shows where each edge went.
Image markedPicture(int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3, 128);
    // In row-major order the first width × kBandRows pixels are exactly the top rows.
    for (int i = 0; i < width * kBandRows; ++i) {
        auto* p = &pixels[static_cast<std::size_t>(i) * 3];
        p[0] = 0, p[1] = 0, p[2] = 255;
    }
    // Written after the band, so the corner pixel is blue, not red.
    pixels[0] = 255, pixels[1] = 0, pixels[2] = 0;
    return Image(width, height, 3, std::move(pixels));
}

Pixel pixelAt(const Image& image, int x, int y) {
    const auto* p = image.data() + (static_cast<std::size_t>(y) * image.width() + x) * image.channels();
    // Three-channel images report alpha 255, so they compare directly with the 4-channel results.
    return {p[0], p[1], p[2], image.channels() == 4 ? p[3] : std::uint8_t{255}};
}

const Pixel kRed{0, 0, 255, 255}, kBlue{255, 0, 0, 255}, kGrey{128, 128, 128, 255};

}  // namespace

TEST(ImageRotation, SinglePrecisionQuarterTurnsAreExact) {
    const Image picture = markedPicture(640, 480);
    // pi / 2 in float is not exact, yet the turn must still land on whole pixels.
    const float quarter = static_cast<float>(std::numbers::pi / 2);

    // A positive angle turns clockwise; 640 × 480 becomes 480 × 640 with 4 channels even from a
    // 3-channel input.
    const Image clockwise = orvid::rotate(picture, quarter);
    ASSERT_EQ(clockwise.width(), 480);
    ASSERT_EQ(clockwise.height(), 640);
    ASSERT_EQ(clockwise.channels(), 4);
    for (int y : {1, 320, 639})
        EXPECT_EQ(pixelAt(clockwise, 479, y), kRed) << "the top edge is now on the right";
    EXPECT_EQ(pixelAt(clockwise, 479, 0), kBlue);             // the top-left corner went to the top right
    // The 8-row band becomes the rightmost 8 columns, x 472 to 479, so 472 is red and 471 grey.
    EXPECT_EQ(pixelAt(clockwise, 480 - kBandRows, 5), kRed);  // the band keeps its sharp edge
    EXPECT_EQ(pixelAt(clockwise, 479 - kBandRows, 5), kGrey);
    EXPECT_EQ(pixelAt(clockwise, 0, 639), kGrey);

    const Image back = orvid::rotate(picture, -quarter);
    ASSERT_EQ(back.width(), 480);
    EXPECT_EQ(pixelAt(back, 0, 639), kBlue);  // counter-clockwise: the top edge on the left
    EXPECT_EQ(pixelAt(back, 0, 0), kRed);
    // Three quarter turns match one quarter turn counter-clockwise.
    EXPECT_EQ(pixelAt(orvid::rotate(picture, 3 * quarter), 0, 639), kBlue);

    const Image upsideDown = orvid::rotate(picture, static_cast<float>(std::numbers::pi));
    ASSERT_EQ(upsideDown.width(), 640);
    EXPECT_EQ(pixelAt(upsideDown, 639, 479), kBlue);

    const Image unturned = orvid::rotate(picture, 0);
    ASSERT_EQ(unturned.width(), 640);
    ASSERT_EQ(unturned.height(), 480);
    for (auto [x, y] : {std::pair{0, 0}, {5, 0}, {5, 5}, {639, 479}})
        EXPECT_EQ(pixelAt(unturned, x, y), pixelAt(picture, x, y));
}

TEST(ImageRotation, OtherAnglesGiveTheFlooredBoxWithTransparentCorners) {
    const Image square = markedPicture(100, 100);
    const Image turned = orvid::rotate(square, static_cast<float>(std::numbers::pi / 4));
    // 100 cos 45° + 100 sin 45° ≈ 141.42, floored to 141.
    ASSERT_EQ(turned.width(), 141);
    ASSERT_EQ(turned.height(), 141);
    ASSERT_EQ(turned.channels(), 4);
    for (auto [x, y] : {std::pair{0, 0}, {140, 0}, {0, 140}, {140, 140}})
        EXPECT_EQ(pixelAt(turned, x, y)[3], 0);
    const Pixel centre = pixelAt(turned, 70, 70);
    EXPECT_EQ(centre[3], 255);
    // A tolerance of 1 allows for interpolation at the centre.
    EXPECT_NEAR(centre[0], 128, 1);
    // Clockwise: the red top edge now faces the upper right, the left corner of the diamond is grey.
    EXPECT_EQ(pixelAt(turned, 102, 37), kRed);
    EXPECT_NEAR(pixelAt(turned, 10, 70)[2], 128, 1);

    const Image slight = orvid::rotate(markedPicture(101, 80), 0.3f);
    EXPECT_EQ(slight.width(), static_cast<int>(std::floor(101 * std::cos(0.3f) + 80 * std::sin(0.3f))));
    EXPECT_EQ(slight.height(), static_cast<int>(std::floor(101 * std::sin(0.3f) + 80 * std::cos(0.3f))));
}

TEST(ImageRotation, NothingToTurnGivesNoImage) {
    // An empty image, a NaN angle and an infinite angle each give an empty result.
    EXPECT_TRUE(orvid::rotate(Image(), 1.0f).empty());
    EXPECT_TRUE(orvid::rotate(markedPicture(10, 10), std::numeric_limits<float>::quiet_NaN()).empty());
    EXPECT_TRUE(orvid::rotate(markedPicture(10, 10), std::numeric_limits<float>::infinity()).empty());
}

TEST(SmallExtensions, CropRandomNumberAndRandomColour) {
    // −5 to 5 clips to 0 to 5 (width 5), and −5 to 15 to 0 to 15 (height 15); the first pixel is
    // the blue corner.
    const Image cut = orvid::cropImage(markedPicture(64, 48), Rect{-5, -5, 10, 20});
    EXPECT_EQ(cut.width(), 5);
    EXPECT_EQ(cut.height(), 15);
    EXPECT_EQ(pixelAt(cut, 0, 0), kBlue);
    // Starting exactly at the right edge leaves nothing to cut.
    EXPECT_TRUE(orvid::cropImage(markedPicture(64, 48), Rect{64, 0, 5, 5}).empty());

    std::set<double> draws;
    for (int i = 0; i < 100; ++i) {
        const double value = orvid::CGFloat::random();
        ASSERT_GE(value, 0.0);
        ASSERT_LE(value, 1.0);
        draws.insert(value);
    }
    // More than 90 distinct values out of 100 draws shows the results vary, not just that they
    // stay in range.
    EXPECT_GT(draws.size(), 90u);

    EXPECT_EQ(orvid::UIColor::random().toHexString(), "#000000");
}
