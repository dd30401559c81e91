/*
 * Checks greyKeepingColouredInk, which turns a picture into one 8-bit channel. Strong colour such
 * as red ink becomes its darkest channel, while pale tints, black and white keep the ordinary
 * BGR-to-grey value. Grey and four-channel input are read too.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "platform/InkGrey.h"

namespace orvid {
namespace {

int greyOf(cv::Vec3b bgr) {
    const cv::Mat pixel(1, 1, CV_8UC3, cv::Scalar(bgr[0], bgr[1], bgr[2]));
    // A one-pixel image makes each case a single returned grey value.
    return greyKeepingColouredInk(pixel).at<std::uint8_t>(0, 0);
}

int luminanceOf(cv::Vec3b bgr) {
    const cv::Mat pixel(1, 1, CV_8UC3, cv::Scalar(bgr[0], bgr[1], bgr[2]));
    cv::Mat grey;
    cv::cvtColor(pixel, grey, cv::COLOR_BGR2GRAY);
    return grey.at<std::uint8_t>(0, 0);
}

TEST(InkGrey, RedInkStaysDarkOnItsPastelGround) {
    const cv::Vec3b red{50, 40, 215}, pastel{211, 230, 243}, black{20, 20, 20}, white{255, 255, 255};
    EXPECT_LE(greyOf(red), 40);  // its darkest channel, not a middle grey
    EXPECT_GE(luminanceOf(red), 85);
    EXPECT_EQ(greyOf(pastel), luminanceOf(pastel));  // a pale tint keeps its luminance
    EXPECT_EQ(greyOf(black), luminanceOf(black));
    EXPECT_EQ(greyOf(white), 255);
    // Red's darkest channel is 40 while the pastel's luminance is about 232, which leaves at least
    // 180 between ink and ground; red's own luminance would be about 93.
    EXPECT_GE(greyOf(pastel) - greyOf(red), 180);
}

TEST(InkGrey, GreyAndFourChannelPicturesAreRead) {
    const cv::Mat grey(2, 2, CV_8UC1, cv::Scalar(77));
    EXPECT_EQ(greyKeepingColouredInk(grey).at<std::uint8_t>(1, 1), 77);
    const cv::Mat bgra(2, 2, CV_8UC4, cv::Scalar(50, 40, 215, 255));
    const cv::Mat read = greyKeepingColouredInk(bgra);
    ASSERT_EQ(read.type(), CV_8UC1);
    // The alpha channel plays no part: the BGRA red still reads as its darkest colour channel.
    EXPECT_LE(read.at<std::uint8_t>(0, 1), 40);
}

}  // namespace
}  // namespace orvid
