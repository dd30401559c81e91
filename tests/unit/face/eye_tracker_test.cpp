// Judging a filmed person's eyes against their own recent open-eye level.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
    EXPECT_EQ(EyeOpennessTracker::closedBelow(0.1), 0.13);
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

}  // namespace
