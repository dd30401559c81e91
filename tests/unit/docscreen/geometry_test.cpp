#include <gtest/gtest.h>

#include "docscreen/DocScreenGeometry.h"

namespace orvid {
namespace {

using docscreen::barFrame;
using docscreen::barTravel;
using docscreen::facePhotoRect;
using docscreen::flippedForDrawing;
using docscreen::headerFrame;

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

TEST(DocScreenGeometry, FlippedLandmarksLandWhereAFlippedViewWouldShowThem) {
    FaceFeature face;
    face.bounds = {10, 20, 30, 40};
    face.leftEyePosition = {15, 50};
    face.rightEyePosition = {35, 52};
    face.mouthPosition = {25, 30};
    face.hasLeftEyePosition = face.hasRightEyePosition = face.hasMouthPosition = true;
    for (const double imageHeight : {100.0, 360.0}) {
        for (const double sy : {1.0, 2.0, 0.5}) {
            SCOPED_TRACE(testing::Message() << imageHeight << " x " << sy);
            const FaceFeature flipped = flippedForDrawing(face, imageHeight, sy);
            const auto expectFlipped = [&](FacePoint drawn, FacePoint original) {
                EXPECT_DOUBLE_EQ(drawn.x, original.x);
                // An 8-point dot drawn with its top at (y - 4) * sy, mirrored in a view
                // imageHeight * sy high.
                EXPECT_NEAR((drawn.y - 4) * sy, imageHeight * sy - (original.y - 4) * sy - 8, 1e-9);
            };
            expectFlipped(flipped.leftEyePosition, face.leftEyePosition);
            expectFlipped(flipped.rightEyePosition, face.rightEyePosition);
            expectFlipped(flipped.mouthPosition, face.mouthPosition);
            EXPECT_EQ(flipped.bounds, face.bounds);
            EXPECT_TRUE(flipped.hasLeftEyePosition && flipped.hasRightEyePosition &&
                        flipped.hasMouthPosition);
        }
    }
}

}  // namespace
}  // namespace orvid
