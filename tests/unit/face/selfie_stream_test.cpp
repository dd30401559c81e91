// The selfie call over real frames with the real dlib models, frame after frame as the liveness
// machine makes it: a followed face is found where a whole-frame search finds it, a face that
// leaves stops being reported at once, and a second face coming in is found within a few frames.
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <string>
#include <vector>

#include "platform/image/ImageCv.h"
#include "platform/capture/SelfieBuffer.h"
#include "platform/face/FaceTracker.h"
#include "platform/face/orvFaceDetector.h"

namespace {

using namespace orvid;

std::string testFile(const std::string& name) {
    return std::string(ORVID_SOURCE_DIR) + "/tests/data/faces/" + name;
}

std::vector<FaceFeature> selfieFaces(orvFaceDetector& detector, const Image& buffer) {
    std::vector<FaceFeature> found;
    detector.recognize(buffer, [&](const std::vector<FaceFeature>& faces) { found = faces; });
    return found;
}

// A photograph beside another picture of its size, as the selfie camera hands that upright scene
// over: turned a quarter counter-clockwise.
Image sideBySide(const cv::Mat& left, const cv::Mat& right) {
    cv::Mat both, turned;
    cv::hconcat(left, right, both);
    cv::rotate(both, turned, cv::ROTATE_90_COUNTERCLOCKWISE);
    return fromMat(turned);
}

double distance(const FacePoint& a, const FacePoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A person turning their head on a real clip: the followed face is found on every frame, where a
// fresh detector's whole-frame search finds it, with the same eyes and mouth.
TEST(SelfieStream, AFollowedFaceIsFoundWhereAWholeFrameSearchFindsIt) {
    cv::VideoCapture video(testFile("video/head-turns.mp4"));
    ASSERT_TRUE(video.isOpened());
    orvFaceDetector followed;
    cv::Mat frame;
    int frames = 0;
    for (; frames < 3 * FaceTracker::wholeSearchEvery && video.read(frame); ++frames) {
        const Image buffer = SelfieBuffer::fromUpright(frame);
        orvFaceDetector fresh;
        const auto stream = selfieFaces(followed, buffer), alone = selfieFaces(fresh, buffer);
        ASSERT_EQ(stream.size(), 1u) << frames;
        ASSERT_EQ(alone.size(), 1u) << frames;
        const double eyes = distance(alone[0].leftEyePosition, alone[0].rightEyePosition);
        EXPECT_LT(distance(stream[0].leftEyePosition, alone[0].leftEyePosition), 0.05 * eyes) << frames;
        EXPECT_LT(distance(stream[0].rightEyePosition, alone[0].rightEyePosition), 0.05 * eyes) << frames;
        EXPECT_LT(distance(stream[0].mouthPosition, alone[0].mouthPosition), 0.05 * eyes) << frames;
    }
    EXPECT_EQ(frames, 3 * FaceTracker::wholeSearchEvery);
}

// A face keeping still keeps its box, and with it its landmarks: the same frame again gives the
// same answer, whichever search found it.
TEST(SelfieStream, AStillFaceGivesTheSameAnswerFrameAfterFrame) {
    const cv::Mat person = readPictureFile(testFile("025_08.jpg")).pixels;
    cv::Mat turned;
    cv::rotate(person, turned, cv::ROTATE_90_COUNTERCLOCKWISE);
    const Image buffer = fromMat(turned);
    orvFaceDetector detector;
    const auto first = selfieFaces(detector, buffer);
    ASSERT_EQ(first.size(), 1u);
    for (int i = 1; i < 2 * FaceTracker::wholeSearchEvery; ++i)
        EXPECT_EQ(selfieFaces(detector, buffer), first) << i;
}

TEST(SelfieStream, AFaceThatLeavesIsNotReportedAndOneThatComesBackIsFoundAtOnce) {
    const cv::Mat person = readPictureFile(testFile("001_03.jpg")).pixels;
    ASSERT_FALSE(person.empty());
    const cv::Mat wall(person.size(), person.type(), cv::Scalar(120, 130, 140));
    const Image present = sideBySide(person, wall), gone = sideBySide(wall, wall);
    orvFaceDetector detector;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(selfieFaces(detector, present).size(), 1u) << i;
    EXPECT_TRUE(selfieFaces(detector, gone).empty());
    EXPECT_EQ(selfieFaces(detector, present).size(), 1u);
}

TEST(SelfieStream, ASecondFaceComingInIsFoundWithinAWholeSearchsSpan) {
    const cv::Mat first = readPictureFile(testFile("001_03.jpg")).pixels;
    const cv::Mat second = readPictureFile(testFile("025_08.jpg")).pixels;
    ASSERT_EQ(first.size(), second.size());
    const cv::Mat wall(first.size(), first.type(), cv::Scalar(120, 130, 140));
    const Image alone = sideBySide(first, wall), together = sideBySide(first, second);
    orvFaceDetector detector;
    for (int i = 0; i < 2; ++i) ASSERT_EQ(selfieFaces(detector, alone).size(), 1u);
    int frames = 1;
    while (frames <= FaceTracker::wholeSearchEvery && selfieFaces(detector, together).size() != 2) ++frames;
    EXPECT_LE(frames, FaceTracker::wholeSearchEvery);
}

}  // namespace
