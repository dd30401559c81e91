// The selfie screen's landmark dots over the real preview, offscreen: a buffer with black squares
// at the eyes and mouth, shown as the screen shows it, and the dots' pixels found by what they
// changed on a second grab of the view.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "selfie/SelfieScreenGeometry.h"
#include "ui/GraphicUtils.h"
#include "ui/ImageView.h"
#include "ui/UIColor.h"

namespace orvid {
namespace {

constexpr int kBufferWidth = 960, kBufferHeight = 540;

// A white BGRA buffer with a 32-pixel black square centred on each detector position (origin at
// the bottom left).
Image bufferWithSquaresAt(const std::vector<FacePoint>& points) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kBufferWidth) * kBufferHeight * 4, 255);
    for (const FacePoint& point : points) {
        const int column = static_cast<int>(point.x), row = kBufferHeight - static_cast<int>(point.y);
        for (int y = row - 16; y < row + 16; ++y)
            for (int x = column - 16; x < column + 16; ++x) {
                std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * kBufferWidth + x) * 4];
                p[0] = p[1] = p[2] = 0;
            }
    }
    return Image(kBufferWidth, kBufferHeight, 4, std::move(pixels));
}

QImage grabOf(QWidget& view) { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The buffer is always 960 x 540; the window is what changes shape: a phone's portrait, a
// landscape desktop window and the preview's own proportions.
TEST(SelfieScreenMarks, LandmarkDotsSitOnTheFaceThePreviewShowsInAnyWindowShape) {
    FaceFeature face;
    face.leftEyePosition = {420, 200};
    face.rightEyePosition = {420, 340};
    face.mouthPosition = {560, 270};
    face.hasLeftEyePosition = face.hasRightEyePosition = face.hasMouthPosition = true;
    const Image preview = selfiescreen::previewImage(
        bufferWithSquaresAt({face.leftEyePosition, face.rightEyePosition, face.mouthPosition}));

    for (const QSize size : {QSize(375, 812), QSize(1280, 720), QSize(270, 480)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        ImageView view;
        view.resize(size);
        view.setImage(preview);
        auto* marks = new QWidget(&view);
        marks->setGeometry(view.rect());
        const QImage before = grabOf(view);
        GraphicUtils::shared().drawFaceLandmarks(
            selfiescreen::markedFace(face, kBufferWidth, kBufferHeight, size.width(), size.height()), marks, 1.0,
            1.0, UIColor(1, 0, 0, 1));
        const QImage after = grabOf(view);

        int dotPixels = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x) {
                if (after.pixel(x, y) == before.pixel(x, y)) continue;
                ++dotPixels;
                // A changed pixel over white is a dot beside what it marks.
                ASSERT_LT(qGray(before.pixel(x, y)), 64) << "dot pixel off the landmarks at " << x << "," << y;
            }
        EXPECT_GT(dotPixels, 3 * 20);
    }
}

}  // namespace
}  // namespace orvid
