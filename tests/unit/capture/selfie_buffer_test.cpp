#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "Clips.h"
#include "platform/image/ImageCv.h"
#include "platform/capture/SelfieBuffer.h"

using namespace orvid;
using namespace capture_test;

TEST(SelfieBuffer, ThePortraitRegionIsTheLargestCentredNineBySixteen) {
    struct Case {
        int width, height;
        Rect region;
    };
    const std::vector<Case> cases{
        {1280, 720, {437, 0, 405, 720}},  // a webcam: a band of the middle
        {640, 480, {185, 0, 270, 480}},
        {720, 1280, {0, 0, 720, 1280}},  // already 9:16
        {500, 1000, {0, 55, 500, 889}},  // taller than 9:16: a band across
        {1, 1, {0, 0, 1, 1}},
        {0, 480, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SelfieBuffer::portraitRegion(c.width, c.height), c.region) << c.width << "x" << c.height;
    }
}

// A marked upright webcam frame: outside its portrait region blue, inside white with a red band
// along its top and a green band down its left side.
TEST(SelfieBuffer, TheUprightFramesTopBecomesTheBuffersLeftEdge) {
    cv::Mat upright(720, 1280, CV_8UC3, cv::Scalar(255, 0, 0));
    const cv::Rect region(437, 0, 405, 720);
    upright(region).setTo(cv::Scalar(255, 255, 255));
    upright(cv::Rect(region.x, 0, 60, 720)).setTo(cv::Scalar(0, 255, 0));
    upright(cv::Rect(region.x, 0, region.width, 72)).setTo(cv::Scalar(0, 0, 255));

    const Image buffer = SelfieBuffer::fromUpright(fromMat(upright));
    ASSERT_EQ(buffer.width(), 960);
    ASSERT_EQ(buffer.height(), 540);
    ASSERT_EQ(buffer.channels(), 4);
    auto near = [&](cv::Rect area, cv::Scalar bgr) {
        return cv::norm(meanColour(buffer, area) - cv::Scalar(bgr[0], bgr[1], bgr[2], 255)) < 12;
    };
    EXPECT_TRUE(near({0, 100, 80, 340}, {0, 0, 255}));       // top -> left edge
    EXPECT_TRUE(near({200, 470, 700, 70}, {0, 255, 0}));     // left -> bottom edge
    EXPECT_TRUE(near({200, 0, 760, 400}, {255, 255, 255}));  // right and bottom -> top and right
    cv::Mat pixels = toMat(buffer), blue;
    cv::inRange(pixels, cv::Scalar(200, 0, 0, 0), cv::Scalar(255, 80, 80, 255), blue);
    EXPECT_EQ(cv::countNonZero(blue), 0) << "nothing outside the portrait region is kept";
}

TEST(SelfieBuffer, GreyAndSmallFramesGiveAFullBgraBuffer) {
    const Image grey(90, 160, 1, std::vector<std::uint8_t>(90 * 160, 200));
    const Image buffer = SelfieBuffer::fromUpright(grey);
    ASSERT_EQ(buffer.width(), 960);
    ASSERT_EQ(buffer.height(), 540);
    EXPECT_EQ(buffer.channels(), 4);
    EXPECT_LT(cv::norm(meanColour(buffer, {0, 0, 960, 540}) - cv::Scalar(200, 200, 200, 255)), 2);
    EXPECT_TRUE(SelfieBuffer::fromUpright(Image()).empty());
}
