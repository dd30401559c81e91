/*
 * Checks how RandomFieldAreaSegmenter grows an area for each field from text-line anchors and
 * turns that area into a rectangle. Each anchor's box and four ratios give estimates of left, top,
 * right and bottom. Each estimate is the box's x or y plus a ratio times the box height.
 * estimateArea merges them into the field's area by keeping the smaller left and top and the
 * larger right and bottom. createInitialeFieldArea must come first for a field, and getRectByField
 * shows a change only after createEstimatedRectByField has copied the areas into rectangles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "recognition/RandomFieldAreaSegmenter.h"

namespace orvid::random_field_area_segmenter_test {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
// Left and top start at the largest value, so the first estimate's smaller ones replace them.
// Right and bottom start at zero, which is why negative estimates for them stay at zero in a later
// test.
const RandomFieldAreaSegmenter::Area kStart{kMax, kMax, 0, 0};

TEST(RandomFieldAreaSegmenter, TwoAnchorsWidenTheAreaAndGiveItsRectangle) {
    RandomFieldAreaSegmenter segmenter;
    segmenter.createInitialeFieldArea("name", kStart);

    segmenter.estimateArea("name", Rect{100, 200, 300, 20}, {-1.0, 1.5, 10.0, 3.0});
    // With x 100, y 200 and height 20: left 100 - 20 = 80, top 200 + 30 = 230, right 100 + 200 =
    // 300, bottom 200 + 60 = 260. The box width of 300 plays no part.
    EXPECT_EQ(segmenter.fieldsInfferedArea["name"], (RandomFieldAreaSegmenter::Area{80, 230, 300, 260}));

    // A second anchor whose estimate is (90, 225, 310, 250): box x 90, y 215, height 10.
    segmenter.estimateArea("name", Rect{90, 215, 50, 10}, {0.0, 1.0, 22.0, 3.5});
    // Merged: left min(80, 90) = 80, top min(230, 225) = 225, right max(300, 310) = 310, bottom
    // max(260, 250) = 260.
    EXPECT_EQ(segmenter.fieldsInfferedArea["name"], (RandomFieldAreaSegmenter::Area{80, 225, 310, 260}));

    segmenter.createEstimatedRectByField();
    // The rectangle takes left and top as x and y, with width 310 - 80 = 230 and height 260 - 225
    // = 35.
    EXPECT_EQ(segmenter.getRectByField("name"), (Rect{80, 225, 230, 35}));
}

TEST(RandomFieldAreaSegmenter, EstimatesAreTruncatedTowardZeroAfterTheSum) {
    struct Case {
        double ratio;
        std::int64_t left;
    };
    // x 5, height 20: -0.26 gives -0.2 -> 0; -0.3 gives -1.0 -> -1; -0.33 gives -1.6 -> -1; 0.99 gives 24.8
    // -> 24.
    for (const Case& c : std::vector<Case>{{-0.26, 0}, {-0.3, -1}, {-0.33, -1}, {0.99, 24}}) {
        RandomFieldAreaSegmenter segmenter;
        segmenter.createInitialeFieldArea("f", kStart);
        segmenter.estimateArea("f", Rect{5, 0, 10, 20}, {c.ratio, 0, 1, 1});
        // Index 0 of the area is its left edge.
        EXPECT_EQ(segmenter.fieldsInfferedArea["f"][0], c.left) << "ratio " << c.ratio;
    }
}

TEST(RandomFieldAreaSegmenter, NegativeRightAndBottomStayAtZeroAndNegativeHeightCountsAsPositive) {
    RandomFieldAreaSegmenter segmenter;
    segmenter.createInitialeFieldArea("f", kStart);
    segmenter.estimateArea("f", Rect{10, 10, 5, 10}, {-5.0, -4.0, -3.0, -2.0});
    // Left 10 - 50 = -40 and top 10 - 40 = -30 are taken, but right -20 and bottom -10 lose to the
    // start value of zero.
    EXPECT_EQ(segmenter.fieldsInfferedArea["f"], (RandomFieldAreaSegmenter::Area{-40, -30, 0, 0}));

    // The same box given with a negative height (origin at its bottom edge) uses |height|.
    RandomFieldAreaSegmenter flipped;
    flipped.createInitialeFieldArea("f", kStart);
    flipped.estimateArea("f", Rect{100, 200, 300, -20}, {-1.0, 1.5, 10.0, 3.0});
    EXPECT_EQ(flipped.fieldsInfferedArea["f"], (RandomFieldAreaSegmenter::Area{80, 230, 300, 260}));
}

TEST(RandomFieldAreaSegmenter, FieldNeverEstimatedGetsTheWholePlaneRectangle) {
    RandomFieldAreaSegmenter segmenter;
    segmenter.createInitialeFieldArea("f", kStart);
    segmenter.createEstimatedRectByField();
    auto rect = segmenter.getRectByField("f");
    ASSERT_TRUE(rect.has_value());
    EXPECT_EQ(rect->x, static_cast<double>(kMax));
    EXPECT_EQ(rect->y, static_cast<double>(kMax));
    // Right and bottom are still zero, so width and height are both 0 - kMax.
    EXPECT_EQ(rect->width, static_cast<double>(-kMax));
    EXPECT_EQ(rect->height, static_cast<double>(-kMax));
    // Normalised, it covers every line box of an image.
    auto common = rect->intersection(Rect{10, 20, 300, 40});
    ASSERT_TRUE(common.has_value());
    EXPECT_EQ(*common, (Rect{10, 20, 300, 40}));

    // A name that was never given a start area has no rectangle at all.
    EXPECT_FALSE(segmenter.getRectByField("never-had-an-area").has_value());
}

TEST(RandomFieldAreaSegmenter, NewStartAreaKeepsTheOldRectangleUntilRecomputed) {
    RandomFieldAreaSegmenter segmenter;
    segmenter.createInitialeFieldArea("f", kStart);
    segmenter.estimateArea("f", Rect{100, 200, 300, 20}, {-1.0, 1.5, 10.0, 3.0});
    segmenter.createEstimatedRectByField();

    segmenter.createInitialeFieldArea("f", kStart);
    EXPECT_EQ(segmenter.fieldsInfferedArea["f"], kStart);
    // The rectangle is still the one computed from the estimate: 300 - 80 = 220 wide and 260 - 230
    // = 30 high.
    EXPECT_EQ(segmenter.getRectByField("f"), (Rect{80, 230, 220, 30}));

    segmenter.createEstimatedRectByField();
    // Recomputing takes the reset area, whose left is back at kMax.
    EXPECT_EQ(segmenter.getRectByField("f")->x, static_cast<double>(kMax));

    segmenter.flush();
    EXPECT_TRUE(segmenter.fieldsInfferedArea.empty());
    EXPECT_FALSE(segmenter.getRectByField("f").has_value());
}

TEST(RandomFieldAreaSegmenter, CallsOutsideTheLimitsNeitherCrashNorCorrupt) {
    RandomFieldAreaSegmenter segmenter;
    // Unknown field: no area is invented.
    segmenter.estimateArea("unknown", Rect{1, 2, 3, 4}, {1, 2, 3, 4});
    EXPECT_TRUE(segmenter.fieldsInfferedArea.empty());

    segmenter.createInitialeFieldArea("f", kStart);
    // Fewer than four ratios: ignored.
    std::vector<double> three{1, 2, 3};
    segmenter.estimateArea("f", Rect{1, 2, 3, 4}, three);
    EXPECT_EQ(segmenter.fieldsInfferedArea["f"], kStart);
    // A NaN estimate: ignored.
    segmenter.estimateArea("f", Rect{1, 2, 3, 4}, {std::nan(""), 0, 1, 1});
    EXPECT_EQ(segmenter.fieldsInfferedArea["f"], kStart);

    // Estimates beyond the 64-bit range are clamped, and so are the differences.
    const double inf = std::numeric_limits<double>::infinity();
    segmenter.estimateArea("f", Rect{0, 0, 10, 1e300}, {-1.0, -1.0, 1.0, 1.0});
    // With height 1e300 every estimate is plus or minus 1e300, so left and top become kMin and
    // right and bottom become kMax.
    EXPECT_EQ(segmenter.fieldsInfferedArea["f"], (RandomFieldAreaSegmenter::Area{kMin, kMin, kMax, kMax}));
    segmenter.estimateArea("f", Rect{0, 0, 10, 1}, {-inf, 0, inf, 1});
    // Infinite ratios give infinite estimates, which clamp to the same bounds and leave the area
    // as it was.
    EXPECT_EQ(segmenter.fieldsInfferedArea["f"], (RandomFieldAreaSegmenter::Area{kMin, kMin, kMax, kMax}));
    segmenter.createEstimatedRectByField();
    // kMax - kMin would overflow a 64-bit integer, so the width is held at kMax.
    EXPECT_EQ(segmenter.getRectByField("f")->width, static_cast<double>(kMax));
}

}  // namespace
}  // namespace orvid::random_field_area_segmenter_test
