#include <gtest/gtest.h>

#include <vector>

#include "readers/card/AnchorHeights.h"

namespace orvid::card {
namespace {

// Labels each a tenth of the card tall, their middles at 15 % (A), 65 % (B), 40 % (C) and 18 % (D)
// of the card's height. On a card 100 pixels tall A lies from 10 to 20 and B from 60 to 70.
const AnchorHeights::OutlineRows kOutline = {
    {"A", {0, -1, 10, 9}}, {"B", {0, -6, 10, 4}}, {"C", {0, -3.5, 10, 6.5}}, {"D", {0, -1.3, 10, 8.7}}};

struct Case {
    const char* name;
    std::vector<AnchorHeights::Found> found;
    double cardHeight;
    std::vector<Rect> placed;
};

TEST(AnchorHeights, ShrinksOnlyBoxesGrownBeyondTheirPitch) {
    const Case cases[] = {
        {"grown twice about their middles",
         {{"A", {0, 5, 50, 20}}, {"B", {0, 55, 50, 20}}},
         100,
         {{0, 10, 50, 10}, {0, 60, 50, 10}}},
        {"as printed, give or take a fifth",
         {{"A", {0, 9.5, 50, 11}}, {"B", {0, 60, 50, 10}}},
         100,
         {{0, 9.5, 50, 11}, {0, 60, 50, 10}}},
        {"one grown, one as printed",
         {{"A", {0, 0, 50, 30}}, {"B", {0, 60, 50, 10}}},
         100,
         {{0, 10, 50, 10}, {0, 60, 50, 10}}},
        {"a single label measures nothing", {{"A", {0, 5, 50, 20}}}, 0, {{0, 5, 50, 20}}},
        {"one label found twice measures nothing",
         {{"A", {0, 5, 50, 20}}, {"A", {0, 55, 50, 20}}},
         0,
         {{0, 5, 50, 20}, {0, 55, 50, 20}}},
        {"labels read in the other order than printed",
         {{"A", {0, 55, 50, 20}}, {"B", {0, 5, 50, 20}}},
         0,
         {{0, 55, 50, 20}, {0, 5, 50, 20}}},
        {"labels too near to measure a pitch",
         {{"A", {0, 5, 50, 20}}, {"D", {0, 10, 50, 20}}},
         0,
         {{0, 5, 50, 20}, {0, 10, 50, 20}}},
        {"a label without an outline row",
         {{"A", {0, 5, 50, 20}}, {"X", {0, 55, 50, 20}}},
         0,
         {{0, 5, 50, 20}, {0, 55, 50, 20}}},
        // Read far too near each other, the labels give a height under a third of their boxes: a
        // label found on the wrong line, not boxes grown.
        {"a pitch far below the boxes",
         {{"A", {0, 5, 50, 20}}, {"B", {0, 15, 50, 20}}},
         20,
         {{0, 5, 50, 20}, {0, 15, 50, 20}}},
        // C read 7 pixels low: its pairs measure 128 and 72, A and B 100, the median.
        {"one label misplaced among three",
         {{"A", {0, 5, 50, 20}}, {"B", {0, 55, 50, 20}}, {"C", {0, 37, 50, 20}}},
         100,
         {{0, 10, 50, 10}, {0, 60, 50, 10}, {0, 42, 50, 10}}},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(AnchorHeights::cardHeight(c.found, kOutline), c.cardHeight) << c.name;
        const auto placed = AnchorHeights::placed(c.found, kOutline);
        ASSERT_EQ(placed.size(), c.placed.size()) << c.name;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            EXPECT_DOUBLE_EQ(placed[i].y, c.placed[i].y) << c.name << " #" << i;
            EXPECT_DOUBLE_EQ(placed[i].height, c.placed[i].height) << c.name << " #" << i;
            EXPECT_DOUBLE_EQ(placed[i].x, c.placed[i].x) << c.name << " #" << i;
            EXPECT_DOUBLE_EQ(placed[i].width, c.placed[i].width) << c.name << " #" << i;
        }
    }
}

TEST(AnchorHeights, WithoutAnOutlineEveryBoxIsKept) {
    const std::vector<AnchorHeights::Found> found = {{"A", {0, 5, 50, 20}}, {"B", {0, 55, 50, 20}}};
    const auto placed = AnchorHeights::placed(found, {});
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_DOUBLE_EQ(placed[0].height, 20);
    EXPECT_DOUBLE_EQ(placed[1].y, 55);
}

}  // namespace
}  // namespace orvid::card
