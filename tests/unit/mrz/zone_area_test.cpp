#include <gtest/gtest.h>

#include "platform/text/ZoneArea.h"

namespace orvid::tesseract_reading {
namespace {

layout::WordLine band(double x, double y, double width, double height) {
    return {{x, y, width, height}, {}, 0};
}

// A passport's two zone lines, 10 high and 300 long, in the lower part of a portrait frame whose
// lower band is black: the edge of the black band is a long band of ink right across the frame.
TEST(ZoneArea, TheZoneIsFoundBesideABandAcrossTheFrame) {
    const std::vector<layout::WordLine> bands = {band(0, 202, 720, 14), band(280, 96, 300, 10),
                                                 band(278, 78, 302, 10), band(238, 0, 368, 149)};
    const auto areas = zoneAreas(bands, 720, 640);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_DOUBLE_EQ(areas[0].lineHeight, 10);
    // Both lines with a margin of paper: six heights along them, two across.
    EXPECT_EQ(areas[0].box, (Rect{218, 58, 422, 68}));
}

TEST(ZoneArea, StacksApartAreTheirOwnAreasTheLowestFirstAndStayInTheFrame) {
    const std::vector<layout::WordLine> bands = {band(10, 20, 300, 10), band(10, 36, 300, 10),
                                                 band(400, 500, 300, 10), band(400, 600, 300, 10)};
    const auto areas = zoneAreas(bands, 720, 615);
    ASSERT_EQ(areas.size(), mostZoneAreas);
    EXPECT_EQ(areas[0].box, (Rect{340, 580, 380, 35}));  // the lowest line alone, cut at the frame's edges
    EXPECT_EQ(areas[1].box, (Rect{340, 480, 380, 50}));  // the next lowest: too far below the upper pair
}

TEST(ZoneArea, ShortOrThickBandsAreNoZone) {
    const std::vector<layout::WordLine> bands = {band(100, 100, 100, 10), band(100, 200, 300, 40),
                                                 band(0, 300, 720, 10)};
    EXPECT_TRUE(zoneAreas(bands, 720, 640).empty());
}

}  // namespace
}  // namespace orvid::tesseract_reading
