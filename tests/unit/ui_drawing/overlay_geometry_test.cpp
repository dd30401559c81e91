/*
 * Tests the pure layout functions behind the overlays: document margins and window, bracket arm
 * length, the eight corner bracket segments, and the selfie margins and oval. For 400 × 300 the
 * margins are 20 and 30, the window is 360 × 240, and the arm is a twentieth of the width.
 * Brackets are computed from the width, the height and the margins passed in, so a grown view
 * keeps its old margins.
 */
#include <gtest/gtest.h>

#include "ui/OverlayGeometry.h"

using orvid::LineSegment;
using orvid::OverlayMargins;
using orvid::Rect;
namespace geometry = orvid::OverlayGeometry;

TEST(OverlayGeometry, DocumentWindowAndBracketsOf400x300) {
    const OverlayMargins margins = geometry::documentMargins(400, 300);
    EXPECT_EQ(margins, (OverlayMargins{20, 30}));
    EXPECT_EQ(geometry::documentWindow(400, 300, margins), (Rect{20, 30, 360, 240}));
    EXPECT_EQ(geometry::bracketArmLength(400), 20);

    // Two segments per corner, horizontal then vertical, in the order top left, top right, bottom
    // right, bottom left.
    const auto arms = geometry::cornerBrackets(400, 300, margins);
    // Horizontal arms run from 3.5 outside the corner to arm + 3.5 inside (16.5 to 43.5 around x
    // 20); vertical arms run from the corner to arm length (30 to 50).
    const LineSegment expected[8] = {
        {16.5, 30, 43.5, 30},     {20, 30, 20, 50},      // top left
        {383.5, 30, 356.5, 30},   {380, 30, 380, 50},    // top right
        {383.5, 270, 356.5, 270}, {380, 270, 380, 250},  // bottom right
        {16.5, 270, 43.5, 270},   {20, 270, 20, 250},    // bottom left
    };
    for (int i = 0; i < 8; ++i) EXPECT_EQ(arms[i], expected[i]) << "segment " << i;
}

TEST(OverlayGeometry, ArmsFollowTheWidthAndTheStoredMargins) {
    // 1000 / 20 = 50.
    EXPECT_EQ(geometry::bracketArmLength(1000), 50);
    // A view grown after creation keeps its margins; the far corners follow the new size.
    const auto arms = geometry::cornerBrackets(1000, 500, OverlayMargins{20, 30});
    // 20 − 3.5 = 16.5 and 20 + 50 + 3.5 = 73.5.
    EXPECT_EQ(arms[0], (LineSegment{16.5, 30, 73.5, 30}));
    // The bottom-right vertical arm is at x 1000 − 20 = 980 and runs from 500 − 30 = 470 up by 50
    // to 420.
    EXPECT_EQ(arms[5], (LineSegment{980, 470, 980, 420}));
}

TEST(OverlayGeometry, SelfieOvalOf375x600) {
    // Here the margins equal 15% of the width (56.25) and 23% of the height (138).
    const OverlayMargins margins = geometry::selfieMargins(375, 600);
    EXPECT_DOUBLE_EQ(margins.x, 56.25);
    EXPECT_DOUBLE_EQ(margins.y, 138);
    const Rect oval = geometry::selfieOvalRect(375, 600, margins);
    EXPECT_DOUBLE_EQ(oval.x, 56.25);
    EXPECT_DOUBLE_EQ(oval.y, 138);
    // The oval spans the width minus both margins: 375 − 2 × 56.25 = 262.5.
    EXPECT_DOUBLE_EQ(oval.width, 262.5);
    EXPECT_DOUBLE_EQ(oval.height, 337.8);
    // 600 − 138 − 337.8 = 124.2 below, against 138 above.
    EXPECT_NEAR(600 - oval.maxY(), 124.2, 1e-9);  // less room below than above
}
