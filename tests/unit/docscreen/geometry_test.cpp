#include <gtest/gtest.h>

#include "docscreen/DocScreenGeometry.h"

namespace orvid {
namespace {

using docscreen::barFrame;
using docscreen::barTravel;
using docscreen::facePhotoRect;
using docscreen::headerFrame;
using docscreen::markedFace;
using docscreen::markRect;

void expectRect(const Rect& actual, const Rect& expected) {
    EXPECT_DOUBLE_EQ(actual.x, expected.x);
    EXPECT_DOUBLE_EQ(actual.y, expected.y);
    EXPECT_DOUBLE_EQ(actual.width, expected.width);
    EXPECT_DOUBLE_EQ(actual.height, expected.height);
}

TEST(DocScreenGeometry, HeaderAndBarInAnEightHundredByFiveHundredView) {
    expectRect(headerFrame(800, 500), {40, 7.5, 720, 35});
    // The bar spans the overlay's clear window and sweeps from its top edge to its bottom edge.
    expectRect(barFrame(800, 40, 50), {40, 50, 720, 3});
    EXPECT_DOUBLE_EQ(barTravel(500, 50), 400);
}

TEST(DocScreenGeometry, FacePhotoRectTurnsBottomLeftBoundsIntoATopLeftRectWithMargins) {
    const struct {
        Rect bounds;
        double imageHeight;
        Rect expected;
    } cases[] = {
        {{800, 500, 100, 120}, 1080, {780, 370, 140, 246}},
        // A face touching the top edge: the rectangle starts above the image.
        {{100, 170, 40, 30}, 200, {92, -22.5, 56, 61.5}},
        // A face at the bottom edge: three tenths of its height below it stick out under the image.
        {{0, 0, 50, 40}, 100, {-10, 30, 70, 82}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.imageHeight);
        expectRect(facePhotoRect(c.bounds, c.imageHeight), c.expected);
    }
}

// A 1024 x 768 frame in a 1280 x 720 view: the preview scales it by 1.25 to 1280 x 960 and cuts
// 120 off the top and the bottom.
TEST(DocScreenGeometry, MarksTakeThePreviewsOneScaleAndCentringOffset) {
    const Rect view{0, 0, 1280, 720};
    expectRect(markRect({0, 96, 1024, 576}, 1024, 768, view), view);  // the part shown fills it
    expectRect(markRect({100, 200, 40, 20}, 1024, 768, view), {125, 130, 50, 25});

    FaceFeature face;
    face.bounds = {10, 20, 30, 40};
    face.leftEyePosition = {512, 384};   // the centre stays
    face.rightEyePosition = {0, 768};    // the frame's top-left corner, above the view
    face.mouthPosition = {1024, 96};     // the bottom edge of the part shown
    face.hasLeftEyePosition = face.hasRightEyePosition = face.hasMouthPosition = true;
    const FaceFeature marked = markedFace(face, 1024, 768, view);
    EXPECT_EQ(marked.leftEyePosition, (FacePoint{640, 360}));
    EXPECT_EQ(marked.rightEyePosition, (FacePoint{0, -120}));
    EXPECT_EQ(marked.mouthPosition, (FacePoint{1280, 720}));
    EXPECT_EQ(marked.bounds, face.bounds);
    EXPECT_TRUE(marked.hasLeftEyePosition && marked.hasRightEyePosition && marked.hasMouthPosition);
}

}  // namespace
}  // namespace orvid
