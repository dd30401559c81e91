#include "platform/text/ReadingDeadline.h"

#include <gtest/gtest.h>

#include <chrono>

using orvid::tesseract_reading::ReadingDeadline;
using namespace std::chrono_literals;

namespace {

// Once a reading's time is found out, it stays out for every piece until the next reading; a page
// layout the time left cannot hold is not begun and puts the reading out of time. Times are an
// hour long or none, so that nothing here depends on the machine's speed.
TEST(ReadingDeadline, ALayoutThatCannotEndInTimeIsNotBegunAndTheTimeOutHoldsUntilTheNextReading) {
    ReadingDeadline deadline;
    deadline.start(1h);
    EXPECT_FALSE(deadline.passed());
    // A first layout of a frame's copy at 1080p's pixels is begun unjudged; a larger one is judged by
    // the layout of such a copy first.
    EXPECT_EQ(deadline.pixelsToLayOutFirst(3'000'000), 0u);
    EXPECT_EQ(deadline.pixelsToLayOutFirst(5'000'000), 1920u * 1080u);
    EXPECT_TRUE(deadline.allowsLayoutOf(3'000'000));

    // Twice what the pixels tell up to the largest layout measured, and beyond it with the cube of
    // their ratio; more than three times its pixels are judged by a copy of three times first.
    deadline.layoutTook(1'000'000, 2min);
    EXPECT_TRUE(deadline.allowsLayoutOf(1'000'000));  // 4 minutes
    EXPECT_TRUE(deadline.allowsLayoutOf(2'000'000));  // 32 minutes
    EXPECT_EQ(deadline.pixelsToLayOutFirst(3'000'000), 0u);
    EXPECT_EQ(deadline.pixelsToLayOutFirst(9'000'000), 3'000'000u);
    EXPECT_FALSE(deadline.cutShort());
    EXPECT_FALSE(deadline.allowsLayoutOf(3'000'000));  // 108 minutes: it cannot end in time
    EXPECT_TRUE(deadline.cutShort());
    EXPECT_TRUE(deadline.passed());
    EXPECT_TRUE(ReadingDeadline::cancels(&deadline, 0));
    EXPECT_FALSE(deadline.allowsLayoutOf(1));

    // The next reading starts afresh: its time, and what its layouts cost.
    deadline.start(1h);
    EXPECT_FALSE(deadline.passed());
    EXPECT_FALSE(deadline.cutShort());
    EXPECT_FALSE(ReadingDeadline::cancels(&deadline, 0));
    EXPECT_TRUE(deadline.allowsLayoutOf(3'000'000));
    EXPECT_EQ(deadline.pixelsToLayOutFirst(9'000'000), 1920u * 1080u);

    // A reading of no time is out at its first step; one of endless time never is.
    deadline.start(0s);
    EXPECT_TRUE(deadline.passed());
    deadline.start(ReadingDeadline::Clock::duration::max());
    EXPECT_FALSE(deadline.passed());
    deadline.layoutTook(1'000'000, 1h);
    EXPECT_TRUE(deadline.allowsLayoutOf(3'000'000));
}

}  // namespace
