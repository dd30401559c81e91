// The patch a selfie face is read on: the face turned level about the middle of its eyes, in the
// landmark model's grey, and the way back from the patch's pixels to the picture's.
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/face/LevelFacePatch.h"

namespace {

using namespace orvid;

constexpr double eyeDistance = 100;
constexpr double patchSide = 5.2, boxDrop = 0.5;

// A point `along` eye distances along the eye line from `from` and `down` eye distances across it
// (towards the mouth), on a face leaning by `roll` degrees.
FacePoint onFace(const FacePoint& from, double roll, double along, double down) {
    const double r = roll * M_PI / 180, c = std::cos(r), s = std::sin(r);
    return {from.x + eyeDistance * (along * c - down * s), from.y + eyeDistance * (along * s + down * c)};
}

// A grey-brown picture with a white spot on each eye and on the mouth of a face leaning by `roll`
// degrees, its left eye at `leftEye`.
cv::Mat faceOfSpots(const FacePoint& leftEye, double roll, int channels) {
    cv::Mat picture(960, 540, CV_8UC(channels), cv::Scalar(30, 60, 90, 255));
    for (const FacePoint& spot : {leftEye, onFace(leftEye, roll, 1, 0), onFace(leftEye, roll, 0.5, 1)})
        cv::circle(picture, cv::Point(int(std::lround(spot.x)), int(std::lround(spot.y))), 4,
                   cv::Scalar(255, 255, 255, 255), cv::FILLED);
    return picture;
}

TEST(LevelFacePatch, TurnsTheFaceLevelAboutItsEyesAndReadsBackOntoThePicture) {
    for (const double roll : {-25.0, 0.0, 20.0}) {
        for (const int channels : {1, 3, 4}) {
            const FacePoint left{200, 400};
            const FacePoint right = onFace(left, roll, 1, 0);
            const LevelFacePatch patch(faceOfSpots(left, roll, channels), left, right, patchSide, boxDrop);
            const cv::Mat& grey = patch.grey();
            ASSERT_EQ(grey.cols, 520);
            ASSERT_EQ(grey.rows, 520);
            ASSERT_EQ(grey.type(), CV_8UC1);
            // The eyes level, half an eye distance above the patch's centre; the mouth below them.
            for (const cv::Point spot : {cv::Point(210, 210), cv::Point(310, 210), cv::Point(260, 310)})
                EXPECT_GT(grey.at<std::uint8_t>(spot), 200)
                    << roll << " degrees, " << channels << " channels";
            // The model's grey is the plain mean of the colours.
            EXPECT_NEAR(grey.at<std::uint8_t>(50, 260), channels == 1 ? 30 : 60, 1) << roll;

            const Rect box = patch.box(2.4);
            EXPECT_NEAR(box.midX(), 260, 1e-9);
            EXPECT_NEAR(box.midY(), 260, 1e-9);
            EXPECT_NEAR(box.width, 240, 1e-9);

            FaceLandmarks read;
            read.points[0] = {210, 210};
            read.points[1] = {260, 310};
            const FaceLandmarks back = patch.onPicture(read);
            EXPECT_NEAR(back.points[0].x, left.x, 1e-3) << roll;
            EXPECT_NEAR(back.points[0].y, left.y, 1e-3) << roll;
            const FacePoint mouth = onFace(left, roll, 0.5, 1);
            EXPECT_NEAR(back.points[1].x, mouth.x, 1e-3) << roll;
            EXPECT_NEAR(back.points[1].y, mouth.y, 1e-3) << roll;
        }
    }
}

TEST(LevelFacePatch, WhatLiesBeyondThePictureIsBlack) {
    // A face at the picture's top left corner: the patch reaches beyond its edges.
    const FacePoint left{30, 40}, right{130, 40};
    const LevelFacePatch corner(faceOfSpots(left, 0, 3), left, right, patchSide, boxDrop);
    EXPECT_EQ(corner.grey().at<std::uint8_t>(5, 5), 0);
    EXPECT_GT(corner.grey().at<std::uint8_t>(210, 210), 200);
    EXPECT_NEAR(corner.grey().at<std::uint8_t>(400, 400), 60, 1);

    // A face wholly beyond it.
    const FacePoint far{-2000, -2000}, farRight{-1900, -2000};
    const LevelFacePatch beyond(faceOfSpots(left, 0, 3), far, farRight, patchSide, boxDrop);
    EXPECT_EQ(beyond.grey().rows, 520);
    EXPECT_EQ(cv::countNonZero(beyond.grey()), 0);
}

}  // namespace
