// Judging a filmed person's eyes against their own recent open-eye level.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/face/EyeOpennessTracker.h"

namespace {

using orvid::EyeOpennessTracker;
using orvid::Rect;

const Rect here{300, 100, 200, 200};
constexpr double unseen = std::numeric_limits<double>::quiet_NaN();

bool bothClosed(EyeOpennessTracker::Eyes eyes) { return eyes.leftClosed && eyes.rightClosed; }
bool bothOpen(EyeOpennessTracker::Eyes eyes) { return !eyes.leftClosed && !eyes.rightClosed; }

TEST(EyeOpennessTracker, TheThresholdIsAShareOfTheLevelWithinBounds) {
    EXPECT_NEAR(EyeOpennessTracker::closedBelow(0.2), 0.16, 1e-12);
    EXPECT_EQ(EyeOpennessTracker::closedBelow(0.38), 0.22);  // wide eyes narrowed by a smile stay open
    EXPECT_EQ(EyeOpennessTracker::closedBelow(0.16), 0.13);
    EXPECT_NEAR(EyeOpennessTracker::closedBelow(0.1), 0.085, 1e-12);  // always a clear drop
}

TEST(EyeOpennessTracker, ClosedEyesHeldStillNeverBlink) {
    // The eye ratios of a photograph of a woman smiling with her eyes closed, tilted slowly
    // before the camera: they wander about the lowest closed threshold.
    EyeOpennessTracker tracker;
    int closedFrames = 0, shallowBlinks = 0;
    for (double ratio : {0.131, 0.130, 0.131, 0.132, 0.129, 0.137, 0.129, 0.138, 0.132, 0.129, 0.134, 0.127,
                         0.130, 0.144, 0.140, 0.129, 0.137, 0.127, 0.127, 0.134, 0.138, 0.125, 0.133}) {
        const auto eyes = tracker.judge(here, ratio, ratio);
        closedFrames += bothClosed(eyes);
        shallowBlinks += eyes.shallowBlinkEnded;
    }
    // The first two frames are judged alone, against the fixed threshold.
    EXPECT_LE(closedFrames, 2);
    EXPECT_EQ(shallowBlinks, 0);
}

TEST(EyeOpennessTracker, TheFirstFramesOfAPersonAreJudgedAloneEyeByEye) {
    EyeOpennessTracker tracker;
    const auto first = tracker.judge(here, 0.15, 0.30);
    EXPECT_TRUE(first.leftClosed);
    EXPECT_FALSE(first.rightClosed);
    const auto second = tracker.judge(here, 0.30, 0.16);
    EXPECT_FALSE(second.leftClosed);
    EXPECT_TRUE(second.rightClosed);
}

TEST(EyeOpennessTracker, AWideEyedPersonsHalfBlinkIsCaught) {
    EyeOpennessTracker tracker;
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(bothOpen(tracker.judge(here, 0.38, 0.40)));
    EXPECT_TRUE(bothClosed(tracker.judge(here, 0.20, 0.21)));  // open on its own
    EXPECT_TRUE(bothOpen(tracker.judge(here, 0.37, 0.39)));
}

TEST(EyeOpennessTracker, ANarrowEyedPersonsOpenEyesStayOpenAndTheirBlinksAreCaught) {
    EyeOpennessTracker tracker;
    EXPECT_TRUE(bothClosed(tracker.judge(here, 0.165, 0.16)));  // alone, below the fixed threshold
    tracker.judge(here, 0.17, 0.17);
    for (double ratio : {0.165, 0.16, 0.17, 0.168})
        EXPECT_TRUE(bothOpen(tracker.judge(here, ratio, ratio))) << ratio;
    EXPECT_TRUE(bothClosed(tracker.judge(here, 0.11, 0.12)));
}

TEST(EyeOpennessTracker, ALongBlinkDoesNotLowerTheLevel) {
    EyeOpennessTracker tracker;
    for (int i = 0; i < 5; ++i) tracker.judge(here, 0.3, 0.3);
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(bothClosed(tracker.judge(here, 0.12, 0.12))) << i;
    EXPECT_NEAR(*tracker.openLevel(), 0.3, 1e-12);
}

TEST(EyeOpennessTracker, APersonWhoJumpsOrLeavesIsJudgedAloneAgain) {
    const Rect elsewhere{20, 300, 200, 200}, nearby{330, 110, 210, 210};
    EyeOpennessTracker tracker;
    for (int i = 0; i < 4; ++i) tracker.judge(here, 0.38, 0.38);
    EXPECT_TRUE(bothClosed(tracker.judge(nearby, 0.2, 0.2)));   // still the same person
    EXPECT_TRUE(bothOpen(tracker.judge(elsewhere, 0.2, 0.2)));  // someone else, judged alone
    EXPECT_NEAR(*tracker.openLevel(), 0.2, 1e-12);

    for (int i = 0; i < 4; ++i) tracker.judge(elsewhere, 0.38, 0.38);
    tracker.forget();
    EXPECT_FALSE(tracker.openLevel());
    EXPECT_TRUE(bothOpen(tracker.judge(elsewhere, 0.2, 0.2)));
}

TEST(EyeOpennessTracker, AnEyeNotSeenIsNeitherClosedNorCounted) {
    EyeOpennessTracker tracker;
    for (int i = 0; i < 3; ++i) tracker.judge(here, 0.3, 0.3);
    const auto oneSeen = tracker.judge(here, unseen, 0.15);
    EXPECT_FALSE(oneSeen.leftClosed);
    EXPECT_TRUE(oneSeen.rightClosed);
    EXPECT_TRUE(bothOpen(tracker.judge(here, unseen, unseen)));
    EXPECT_NEAR(*tracker.openLevel(), 0.3, 1e-12);
}

// Eye ratios of one person whose open eyes measure 0.30, frame by frame after eight open frames,
// and the blinks too shallow to be judged closed that the tracker reports.
TEST(EyeOpennessTracker, AShallowDipIsABlinkOnlyWhenItComesBackQuickly) {
    struct Case {
        const char* what;
        std::vector<double> ratios;
        int shallowBlinks;
    };
    const Case cases[] = {
        {"deep-set eyes blinking: lids down for three frames", {0.27, 0.26, 0.255, 0.26, 0.285, 0.3}, 1},
        {"a quick shallow blink of two frames", {0.255, 0.258, 0.29}, 1},
        {"two shallow blinks", {0.26, 0.26, 0.3, 0.3, 0.3, 0.262, 0.25, 0.275, 0.3}, 2},
        {"a deep blink is judged closed instead", {0.2, 0.12, 0.14, 0.25, 0.3}, 0},
        {"a dip too slight", {0.27, 0.268, 0.27, 0.3}, 0},
        {"a squint that stays", std::vector<double>(30, 0.25), 0},
        {"a squint that stays, then relaxes",
         [] {
             std::vector<double> r(12, 0.255);
             r.push_back(0.3);
             return r;
         }(),
         0},
        {"a look down that comes back slowly",
         {0.25, 0.24, 0.24, 0.245, 0.25, 0.26, 0.265, 0.27, 0.28, 0.3},
         0},
        {"a head turning slowly away and back",
         [] {
             std::vector<double> r;
             for (int i = 1; i <= 10; ++i) r.push_back(0.3 - 0.005 * i);
             for (int i = 9; i >= 0; --i) r.push_back(0.3 - 0.005 * i);
             return r;
         }(),
         0},
        {"talking jitter", {0.3, 0.275, 0.29, 0.28, 0.31, 0.275, 0.3, 0.285, 0.3}, 0},
        {"one misread frame", {0.23, 0.3, 0.3, 0.24, 0.3}, 0},
    };
    for (const auto& c : cases) {
        EyeOpennessTracker tracker;
        for (int i = 0; i < 8; ++i) tracker.judge(here, 0.30, 0.30);
        int shallowBlinks = 0, closedFrames = 0;
        for (double ratio : c.ratios) {
            const auto eyes = tracker.judge(here, ratio, ratio);
            shallowBlinks += eyes.shallowBlinkEnded;
            closedFrames += bothClosed(eyes);
        }
        EXPECT_EQ(shallowBlinks, c.shallowBlinks) << c.what;
        if (c.shallowBlinks > 0) {
            EXPECT_EQ(closedFrames, 0) << c.what;
        }
    }
}

TEST(EyeOpennessTracker, AShallowDipCutShortByAnotherPersonOrUnseenEyesIsNoBlink) {
    const Rect elsewhere{20, 300, 200, 200};
    EyeOpennessTracker tracker;
    for (int i = 0; i < 8; ++i) tracker.judge(here, 0.30, 0.30);
    tracker.judge(here, 0.25, 0.25);
    tracker.judge(here, 0.25, 0.25);
    tracker.judge(here, unseen, unseen);
    EXPECT_FALSE(tracker.judge(here, 0.30, 0.30).shallowBlinkEnded);

    for (int i = 0; i < 8; ++i) tracker.judge(here, 0.30, 0.30);
    tracker.judge(here, 0.25, 0.25);
    tracker.judge(here, 0.25, 0.25);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(tracker.judge(elsewhere, 0.30, 0.30).shallowBlinkEnded);
}

// Eyes held half shut (a still of a blink) read about the closed threshold, either side of it: they
// are measured against the level of the open eyes before them for as long as a blink lasts, and
// get a level of their own once they stay so.
TEST(EyeOpennessTracker, EyesStayingDownAreMeasuredAgainstTheOpenLevelForABlinksLength) {
    EyeOpennessTracker tracker;
    EXPECT_NEAR(*tracker.judge(here, 0.31, 0.29).openness, 1, 1e-12);  // the first: its own level
    for (int i = 0; i < 8; ++i) tracker.judge(here, 0.30, 0.30);
    // The threshold is 0.22.
    for (double ratio : {0.23, 0.225, 0.215, 0.23, 0.228, 0.232, 0.218, 0.226, 0.23, 0.224, 0.229, 0.217}) {
        const auto eyes = tracker.judge(here, ratio, ratio);
        EXPECT_NEAR(*eyes.openness, ratio / 0.30, 1e-12) << ratio;
        EXPECT_EQ(bothClosed(eyes), ratio < 0.22) << ratio;
    }
    EXPECT_NEAR(*tracker.openLevel(), 0.30, 1e-12);
    for (int i = 0; i < 15; ++i) tracker.judge(here, 0.23, 0.23);
    EXPECT_NEAR(*tracker.openLevel(), 0.23, 1e-12);
    EXPECT_TRUE(bothOpen(tracker.judge(here, 0.215, 0.215)));
}

}  // namespace
