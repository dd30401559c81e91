// Where the selfie stream's next frame is searched: around a lone followed face, on one of the
// whole search's own scales, and the whole frame every few frames or when nothing is followed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/face/FaceLandmarkFinder.h"
#include "platform/face/FaceTracker.h"

namespace {

using namespace orvid;

constexpr int width = 540, height = 960;
const double wholeScale = searchScaleFor(width, height, 0.28);
const Rect face{150, 300, 240, 240};

TEST(FaceTracker, ALoneFaceIsSearchedAroundOnAWholeSearchScaleWhereItStillMeasuresEnough) {
    FaceTracker tracker;
    EXPECT_FALSE(tracker.nextSearch(width, height, wholeScale));
    tracker.searched({face}, true, width, height);
    const auto near = tracker.nextSearch(width, height, wholeScale);
    ASSERT_TRUE(near);
    // Half a face's width of room on every side, within the picture.
    EXPECT_LE(near->area.minX(), face.minX() - face.width / 2 + 1e-9);
    EXPECT_GE(near->area.maxX(), face.maxX() + face.width / 2 - 1e-9);
    EXPECT_LE(near->area.minY(), face.minY() - face.height / 2 + 1e-9);
    EXPECT_GE(near->area.maxY(), face.maxY() + face.height / 2 - 1e-9);
    EXPECT_GE(near->area.minX(), 0);
    EXPECT_LE(near->area.maxX(), width);
    // A whole search's scale times a whole number of the scan's 5/6 steps, the smallest at which
    // the face still measures 1.2 smallest faces; the area starts on that copy's cell grid.
    const double steps = std::log(near->scale / wholeScale) / std::log(5.0 / 6.0);
    EXPECT_NEAR(steps, std::round(steps), 1e-9);
    EXPECT_GE(steps, 1);
    EXPECT_GE(face.width * near->scale, 1.2 * smallestSearchedFace);
    EXPECT_LT(face.width * near->scale * 5 / 6, 1.2 * smallestSearchedFace);
    const double cell = 8 / near->scale;
    for (const double edge : {near->area.minX(), near->area.minY()})
        EXPECT_LT(std::min(std::fmod(edge, cell), cell - std::fmod(edge, cell)), 1) << edge;
}

TEST(FaceTracker, AFaceAtThePicturesEdgeIsSearchedWithinThePicture) {
    FaceTracker tracker;
    tracker.searched({Rect{-40, 820, 200, 200}}, true, width, height);
    const auto near = tracker.nextSearch(width, height, wholeScale);
    ASSERT_TRUE(near);
    EXPECT_EQ(near->area.minX(), 0);
    EXPECT_EQ(near->area.maxY(), height);
    EXPECT_GT(near->area.width, 200);
}

TEST(FaceTracker, TheWholeFrameIsSearchedWhenNothingIsFollowedAndEverySixthFrame) {
    struct Case {
        const char* what;
        std::vector<Rect> found;
        int nextWidth;
        bool near;
    };
    const Case cases[] = {
        {"one face", {face}, width, true},
        {"no face", {}, width, false},
        {"two faces", {face, Rect{20, 20, 100, 100}}, width, false},
        {"another frame size", {face}, 480, false},
        {"a face of no size", {Rect{10, 10, 0, 0}}, width, false},
    };
    for (const Case& c : cases) {
        FaceTracker tracker;
        tracker.searched(c.found, true, width, height);
        EXPECT_EQ(tracker.nextSearch(c.nextWidth, height, wholeScale).has_value(), c.near) << c.what;
    }

    FaceTracker tracker;
    tracker.searched({face}, true, width, height);
    for (int frame = 1; frame < FaceTracker::wholeSearchEvery; ++frame) {
        ASSERT_TRUE(tracker.nextSearch(width, height, wholeScale)) << frame;
        tracker.searched({face}, false, width, height);
    }
    EXPECT_FALSE(tracker.nextSearch(width, height, wholeScale));
    tracker.searched({face}, true, width, height);
    EXPECT_TRUE(tracker.nextSearch(width, height, wholeScale));
    tracker.forget();
    EXPECT_FALSE(tracker.nextSearch(width, height, wholeScale));
}

}  // namespace
