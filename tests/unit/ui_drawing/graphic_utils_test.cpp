/*
 * Tests the GraphicUtils singleton: one shared instance under concurrent first use, faceRate
 * scores, cropImage clipping, convert copies, and the rectangles, circles and landmark dots it
 * adds to a widget as MarkView children. gradient writes each pixel's coordinates into its bytes,
 * so a crop's first pixel shows where the crop began. wellSeenFace builds a face with an angle and
 * all three positions. marksOf collects the marks again for inspection.
 */
#include <gtest/gtest.h>

#include <QWidget>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "support/OffscreenApp.h"
#include "ui/GraphicUtils.h"
#include "ui/MarkView.h"

using orvid::FaceFeature;
using orvid::GraphicUtils;
using orvid::Image;
using orvid::MarkView;
using orvid::Rect;
using orvid::UIColor;

namespace {

// A BGRA image whose pixel (x, y) holds (x % 256, y % 256, 7, 255).
Image gradient(int width, int height) {
    // The size is computed in size_t so that width × height × 4 cannot overflow int.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Row-major offset of 4 bytes per pixel.
            auto* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            // Bytes 0 and 1 hold x and y modulo 256, which the crop test reads back as the crop
            // origin.
            p[0] = static_cast<std::uint8_t>(x % 256);
            p[1] = static_cast<std::uint8_t>(y % 256);
            p[2] = 7;
            p[3] = 255;
        }
    return Image(width, height, 4, std::move(pixels));
}

// Sets the angle and the mouth and both eye positions; the eye and smile flags keep their
// defaults.
FaceFeature wellSeenFace(float angle) {
    FaceFeature face;
    face.hasFaceAngle = true;
    face.faceAngle = angle;
    face.hasMouthPosition = face.hasLeftEyePosition = face.hasRightEyePosition = true;
    face.mouthPosition = {100, 50};
    face.leftEyePosition = {80, 90};
    face.rightEyePosition = {120, 90};
    return face;
}

// The marks among the view's children, in the order they were added (MarkView has no meta-object
// of its own, so qobject_cast would not tell it from other widgets).
std::vector<MarkView*> marksOf(const QWidget& view) {
    std::vector<MarkView*> marks;
    for (QObject* child : view.children())
        if (auto* mark = dynamic_cast<MarkView*>(child)) marks.push_back(mark);
    return marks;
}

}  // namespace

TEST(GraphicUtils, SharedIsOneInstanceUnderConcurrentFirstUse) {
    std::vector<GraphicUtils*> seen(8);
    std::vector<std::thread> threads;
    // Each thread writes only its own slot, so the threads never write the same element.
    for (auto& slot : seen) threads.emplace_back([&slot] { slot = &GraphicUtils::shared(); });
    for (auto& thread : threads) thread.join();
    // Every pointer must equal the instance the main thread sees.
    for (auto* instance : seen) EXPECT_EQ(instance, &GraphicUtils::shared());
}

TEST(GraphicUtils, FaceRateCountsTheRollMagnitude) {
    struct Case {
        const char* name;
        FaceFeature face;
        double rate;
    };
    FaceFeature worst;  // no angle, eyes closed, smiling, no positions
    worst.leftEyeClosed = worst.rightEyeClosed = worst.hasSmile = true;
    FaceFeature angleNotReported = wellSeenFace(0);
    angleNotReported.hasFaceAngle = false;
    FaceFeature oneEyeClosedSmiling = wellSeenFace(1);
    oneEyeClosedSmiling.rightEyeClosed = oneEyeClosedSmiling.hasSmile = true;
    // From this table: an angle of 5 or more either way, or no reported angle, costs 10 of the 92
    // points. A closed eye together with a smile costs 20 more (72), and every fault at once
    // leaves 22.
    const Case cases[] = {
        {"upright", wellSeenFace(0), 92},
        {"slightly tilted left", wellSeenFace(-4.9f), 92},
        {"tilted right by 10", wellSeenFace(10), 82},
        {"tilted left by 30 rates like a tilted face, not an upright one", wellSeenFace(-30), 82},
        {"at the limit", wellSeenFace(5), 82},
        {"at the limit, left", wellSeenFace(-5), 82},
        {"angle not reported", angleNotReported, 82},
        {"one eye closed and smiling", oneEyeClosedSmiling, 72},
        {"nothing good", worst, 22},
    };
    // The rate is compared exactly, as a double.
    for (const auto& c : cases) EXPECT_EQ(GraphicUtils::shared().faceRate(c.face), c.rate) << c.name;
}

TEST(GraphicUtils, CropIsClippedToTheImage) {
    const Image frame = gradient(960, 540);
    struct Case {
        const char* name;
        Rect rect;
        int width, height, firstX, firstY;
    };
    // Rectangles are widened outward to whole pixels and then clipped. For example, y −35.5 with
    // height 150 ends at 114.5 and so covers rows 0 to 115. The range 10.4 to 110.4 becomes 10 to
    // 111, giving width 101.
    const Case cases[] = {
        {"sticking out at the top left", {-20, -10, 100, 100}, 80, 90, 0, 0},
        {"a face at the top edge", {400, -35.5, 120, 150}, 120, 115, 400, 0},
        {"fractions widen outward", {10.4, 20.6, 100, 50}, 101, 51, 10, 20},
        {"the lower half", {0, 270, 960, 270}, 960, 270, 0, 270},
        {"the whole frame and more", {-1e6, -1e6, 3e6, 3e6}, 960, 540, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Image cut = GraphicUtils::shared().cropImage(frame, c.rect);
        ASSERT_EQ(cut.width(), c.width);
        ASSERT_EQ(cut.height(), c.height);
        // The gradient makes the first pixel's bytes equal the crop origin modulo 256.
        EXPECT_EQ(cut.data()[0], c.firstX % 256);
        EXPECT_EQ(cut.data()[1], c.firstY % 256);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // No overlap gives an empty image: a rectangle fully outside, one starting exactly at the
    // right edge x 960, an empty rectangle, or a NaN or infinite coordinate.
    for (const Rect& missing : {Rect{1000, 0, 50, 50}, Rect{-100, -100, 50, 50}, Rect{960, 0, 10, 540},
                                Rect{}, Rect{nan, 0, 10, 10}, Rect{0, 0, inf, 10}})
        EXPECT_TRUE(GraphicUtils::shared().cropImage(frame, missing).empty());
}

TEST(GraphicUtils, ConvertGivesAnIndependentImageOfTheFrame) {
    const Image frame = gradient(64, 48);
    const Image converted = GraphicUtils::shared().convert(frame);
    EXPECT_EQ(converted.width(), 64);
    EXPECT_EQ(converted.height(), 48);
    EXPECT_EQ(converted.channels(), 4);
    // A different buffer with the same bytes shows that the result does not share the frame's
    // storage.
    EXPECT_NE(converted.data(), frame.data());
    EXPECT_TRUE(std::equal(frame.data(), frame.data() + frame.byteCount(), converted.data()));
    EXPECT_TRUE(GraphicUtils::shared().convert(Image()).empty());
}

TEST(GraphicUtils, MarksAccumulateWithTheirRoundingAndOpacity) {
    // A QApplication must exist before any widget is made.
    orvid::test::offscreenApp();
    QWidget view;
    view.resize(300, 200);
    const UIColor red("#FF0000");
    MarkView* rectangle = GraphicUtils::shared().addRectangle(Rect{10, 20, 100, 50}, &view, red);
    // Adding the same rectangle again stacks a second mark instead of replacing the first.
    MarkView* second = GraphicUtils::shared().addRectangle(Rect{10, 20, 100, 50}, &view, red);
    MarkView* dot = GraphicUtils::shared().addCercle(Rect{150.5, 60, 8, 8}, &view, UIColor("#0000FF"));
    ASSERT_EQ(marksOf(view).size(), 3u);
    EXPECT_EQ(view.children().back(), dot);  // the last added lies on top
    EXPECT_EQ(rectangle->cornerRadius(), 10);
    EXPECT_EQ(rectangle->alpha(), 0.3);
    EXPECT_EQ(second->geometry(), QRect(10, 20, 100, 50));
    EXPECT_EQ(dot->cornerRadius(), 3);
    EXPECT_EQ(dot->alpha(), 0.8);
    // 150.5 to 158.5 widens to 150 to 159, so the width is 9.
    EXPECT_EQ(dot->geometry(), QRect(150, 60, 9, 8));  // whole pixels around the exact frame

    // Painted: the two rectangles over white blend red twice at 0.3; the rounded corner does not.
    QPalette palette = view.palette();
    // A white, filled background makes the blending measurable.
    palette.setColor(QPalette::Window, Qt::white);
    view.setPalette(palette);
    view.setAutoFillBackground(true);
    const QImage shot = view.grab().toImage();
    const QColor middle = shot.pixelColor(60, 45);
    EXPECT_EQ(middle.red(), 255);
    // Each red layer at 0.3 keeps 0.7 of the green beneath it: 255 × 0.7 × 0.7 ≈ 125.
    EXPECT_NEAR(middle.green(), 255 * 0.7 * 0.7, 2);
    EXPECT_EQ(shot.pixelColor(10, 20), QColor(Qt::white));
    // The blue dot at 0.8 over white leaves red at 255 × 0.2 ≈ 51.
    EXPECT_NEAR(shot.pixelColor(154, 64).red(), 255 * 0.2, 2);
}

TEST(GraphicUtils, FaceLandmarksAreDotsAtScaledPositions) {
    orvid::test::offscreenApp();
    QWidget view;
    const FaceFeature face = wellSeenFace(0);
    // Each dot is 8 by 8 with its origin at (position − 4) × scale. For the mouth, (100 − 4) × 2 =
    // 192 and (50 − 4) × 2 = 92.
    GraphicUtils::shared().drawFaceLandmarks(face, &view, 2, 2, UIColor("#00FF00"));
    const auto dots = marksOf(view);
    ASSERT_EQ(dots.size(), 3u);
    EXPECT_EQ(dots[0]->frame(), (Rect{192, 92, 8, 8}));   // mouth first
    EXPECT_EQ(dots[1]->frame(), (Rect{152, 172, 8, 8}));  // then the left eye
    EXPECT_EQ(dots[2]->frame(), (Rect{232, 172, 8, 8}));  // then the right eye
    EXPECT_EQ(dots[0]->cornerRadius(), 3);
    EXPECT_EQ(dots[0]->color(), UIColor("#00FF00"));

    FaceFeature mouthOnly = face;
    mouthOnly.hasLeftEyePosition = mouthOnly.hasRightEyePosition = false;
    QWidget other;
    GraphicUtils::shared().drawFaceLandmarks(mouthOnly, &other, 0.5, 1, UIColor("#00FF00"));
    ASSERT_EQ(marksOf(other).size(), 1u);
    // With scales 0.5 and 1: (100 − 4) × 0.5 = 48 and (50 − 4) × 1 = 46.
    EXPECT_EQ(marksOf(other)[0]->frame(), (Rect{48, 46, 8, 8}));

    QWidget none;
    // A default FaceFeature reports no positions, so no dots are drawn.
    GraphicUtils::shared().drawFaceLandmarks(FaceFeature{}, &none, 2, 2, UIColor("#00FF00"));
    EXPECT_TRUE(marksOf(none).empty());
}
