// Between the buffer a caller hands over and the upright picture the detector looks at.
#include <gtest/gtest.h>

#include "platform/face/ImageOrientation.h"

namespace {

using namespace orvid;

// A BGR buffer whose pixel (x, y) holds (x, y, 9).
Image numbered(int width, int height) {
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.insert(pixels.end(), {std::uint8_t(x), std::uint8_t(y), 9});
    return Image(width, height, 3, std::move(pixels));
}

const std::uint8_t* pixel(const Image& image, int x, int y) {
    return image.data() + (static_cast<std::size_t>(y) * image.width() + x) * image.channels();
}

TEST(ImageOrientation, TheUprightPictureOfALeftMirroredBufferIsItsTranspose) {
    const Image buffer = numbered(6, 4);
    const Image picture = uprightPicture(buffer, ImageOrientation::leftMirrored);
    ASSERT_EQ(picture.width(), 4);
    ASSERT_EQ(picture.height(), 6);
    for (int u = 0; u < 4; ++u)
        for (int v = 0; v < 6; ++v) {
            EXPECT_EQ(pixel(picture, u, v)[0], v);  // the buffer's pixel (v, u)
            EXPECT_EQ(pixel(picture, u, v)[1], u);
        }
    EXPECT_EQ(uprightPicture(buffer, ImageOrientation::up).data(), buffer.data());  // shared, not copied
    EXPECT_TRUE(uprightPicture(Image(), ImageOrientation::leftMirrored).empty());
}

// A spot on a buffer pixel, found in the upright picture, must come back as that pixel's position
// counted from the buffer's bottom left.
TEST(ImageOrientation, PicturePointsComeBackToTheBufferPixelTheyShow) {
    const int bufferHeight = 540;  // of a 960 x 540 buffer
    const struct {
        int x, y;  // buffer pixel, top-left origin
    } spots[] = {{0, 0}, {959, 0}, {0, 539}, {480, 270}, {700, 100}};
    for (const auto& spot : spots) {
        const FacePoint inPicture{double(spot.y), double(spot.x)};  // the transpose
        const FacePoint back = toBufferPoint(inPicture, ImageOrientation::leftMirrored, bufferHeight);
        EXPECT_EQ(back.x, spot.x);
        EXPECT_EQ(back.y, bufferHeight - spot.y);
        const FacePoint upright =
            toBufferPoint({double(spot.x), double(spot.y)}, ImageOrientation::up, bufferHeight);
        EXPECT_EQ(upright, (FacePoint{double(spot.x), double(bufferHeight - spot.y)}));
    }
}

TEST(ImageOrientation, RectanglesKeepTheirPixelsAndSwapSidesWhenTransposed) {
    // A 100 x 120 box at (200, 300) of the upright picture of a 960 x 540 buffer.
    const Rect box{200, 300, 100, 120};
    EXPECT_EQ(toBufferRect(box, ImageOrientation::leftMirrored, 540), (Rect{300, 240, 120, 100}));
    EXPECT_EQ(toBufferRect(box, ImageOrientation::up, 540), (Rect{200, 120, 100, 120}));
    // Given with a negative size, the same area.
    EXPECT_EQ(toBufferRect(Rect{300, 420, -100, -120}, ImageOrientation::leftMirrored, 540),
              (Rect{300, 240, 120, 100}));
}

}  // namespace
