// The document screen's marks over the real preview, offscreen: a frame with black squares where
// the text and the face's landmarks are, the preview's grab showing where those squares ended up,
// and the marks' pixels found by what they changed on a second grab.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "docscreen/DocScreenGeometry.h"
#include "support/OffscreenApp.h"
#include "ui/GraphicUtils.h"
#include "ui/ImageView.h"
#include "ui/UIColor.h"

namespace orvid {
namespace {

// A white BGRA frame with the given rectangles (top-left origin, whole pixels) painted black.
Image frameWithSquares(int width, int height, const std::vector<Rect>& squares) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, 255);
    for (const Rect& square : squares)
        for (int y = static_cast<int>(square.minY()); y < static_cast<int>(square.maxY()); ++y)
            for (int x = static_cast<int>(square.minX()); x < static_cast<int>(square.maxX()); ++x) {
                std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
                p[0] = p[1] = p[2] = 0;
            }
    return Image(width, height, 4, std::move(pixels));
}

// The bounding box of the grab's pixels that pass the test.
Rect boxOf(const QImage& grab, const std::function<bool(QPoint)>& passes) {
    int left = grab.width(), top = grab.height(), right = -1, bottom = -1;
    for (int y = 0; y < grab.height(); ++y)
        for (int x = 0; x < grab.width(); ++x)
            if (passes({x, y})) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0) return {};
    return {double(left), double(top), double(right - left + 1), double(bottom - top + 1)};
}

bool isDark(const QImage& grab, QPoint p) { return qGray(grab.pixel(p)) < 64; }

// The real preview showing a frame, with a view for marks over it as the screen has.
struct Preview {
    QApplication& app = test::offscreenApp();  // before any widget
    ImageView view;
    QWidget* marks = nullptr;

    Preview(const Image& frame, int width, int height) {
        view.resize(width, height);
        view.setImage(frame);
        marks = new QWidget(&view);
        marks->setGeometry(0, 0, width, height);
    }
    Rect viewBounds() const { return {0, 0, double(view.width()), double(view.height())}; }
    QImage grab() { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

struct Shape {
    int frameWidth, frameHeight, viewWidth, viewHeight;
};

// 4:3 frames (the photo preset's camera mode) and the 1010 x 640 picture in views of another
// shape, a 16:9 frame in a 16:9 view and in a portrait one.
const Shape kShapes[] = {
    {1024, 768, 640, 360}, {1024, 768, 360, 640}, {1010, 640, 1280, 720},
    {1280, 720, 640, 360}, {1280, 720, 480, 640},
};

// A word near the centre and one near an edge that stays visible whatever is cut off.
std::vector<Rect> wordsOf(const Shape& s) {
    return {{s.frameWidth * 0.45, s.frameHeight * 0.45, 60, 24},
            {s.frameWidth * 0.5 - 30, s.frameHeight * 0.3, 50, 20}};
}

TEST(DocScreenMarks, TextBoxesCoverTheWordsThePreviewShows) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(::testing::Message() << s.frameWidth << "x" << s.frameHeight << " in " << s.viewWidth
                                        << "x" << s.viewHeight);
        const std::vector<Rect> words = wordsOf(s);
        for (const Rect& word : words) {
            Preview preview(frameWithSquares(s.frameWidth, s.frameHeight, {word}), s.viewWidth, s.viewHeight);
            const QImage before = preview.grab();
            const Rect shown = boxOf(before, [&](QPoint p) { return isDark(before, p); });
            ASSERT_FALSE(shown.isEmpty());

            GraphicUtils::shared().addRectangle(
                docscreen::markRect(word, s.frameWidth, s.frameHeight, preview.viewBounds()), preview.marks,
                UIColor(1, 0, 0, 1));
            const QImage after = preview.grab();
            const Rect mark =
                boxOf(after, [&](QPoint p) { return after.pixel(p) != before.pixel(p); });
            ASSERT_FALSE(mark.isEmpty());
            // Antialiased edges on both: a pixel or two either way.
            EXPECT_NEAR(mark.minX(), shown.minX(), 2.0);
            EXPECT_NEAR(mark.minY(), shown.minY(), 2.0);
            EXPECT_NEAR(mark.maxX(), shown.maxX(), 2.0);
            EXPECT_NEAR(mark.maxY(), shown.maxY(), 2.0);
        }
    }
}

TEST(DocScreenMarks, LandmarkDotsSitOnTheEyesAndMouthThePreviewShows) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(::testing::Message() << s.frameWidth << "x" << s.frameHeight << " in " << s.viewWidth
                                        << "x" << s.viewHeight);
        // The detector's positions have their origin at the bottom left; the painted squares (32
        // pixels across, centred on them, at least 16 on the view) are in the picture's top-left
        // terms.
        FaceFeature face;
        face.leftEyePosition = {s.frameWidth * 0.45, s.frameHeight * 0.6};
        face.rightEyePosition = {s.frameWidth * 0.55, s.frameHeight * 0.6};
        face.mouthPosition = {s.frameWidth * 0.5, s.frameHeight * 0.4};
        face.hasLeftEyePosition = face.hasRightEyePosition = face.hasMouthPosition = true;
        const auto squareAt = [&](FacePoint p) {
            return Rect{std::round(p.x) - 16, std::round(s.frameHeight - p.y) - 16, 32, 32};
        };
        const std::vector<FacePoint> points{face.leftEyePosition, face.rightEyePosition, face.mouthPosition};
        std::vector<Rect> squares;
        for (const FacePoint& p : points) squares.push_back(squareAt(p));

        Preview preview(frameWithSquares(s.frameWidth, s.frameHeight, squares), s.viewWidth, s.viewHeight);
        const QImage before = preview.grab();
        GraphicUtils::shared().drawFaceLandmarks(
            docscreen::markedFace(face, s.frameWidth, s.frameHeight, preview.viewBounds()), preview.marks, 1.0,
            1.0, UIColor(1, 0, 0, 1));
        const QImage after = preview.grab();

        // Every pixel the dots changed lies on a square the preview shows.
        int dotsSeen = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x) {
                if (after.pixel(x, y) == before.pixel(x, y)) continue;
                ++dotsSeen;
                // A changed pixel over white is a dot beside what it marks.
                ASSERT_TRUE(isDark(before, {x, y})) << "dot pixel off the landmarks at " << x << "," << y;
            }
        EXPECT_GT(dotsSeen, 3 * 20);
    }
}

}  // namespace
}  // namespace orvid
