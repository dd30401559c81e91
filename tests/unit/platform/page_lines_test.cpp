#include "platform/PageLines.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using orvid::Rect;
using namespace orvid::page_lines;

namespace {

// Three lines of a page in reading order: a heading, then two columns side by side.
const std::vector<Rect> pageLines{{100, 40, 600, 30}, {100, 120, 250, 24}, {450, 120, 250, 24}};

}  // namespace

TEST(PageLines, ALineReadApartTakesThePlaceOfTheLayoutLineItCoversMost) {
    struct Case {
        const char* what;
        Rect read;
        std::optional<std::size_t> place;
    };
    const std::vector<Case> cases{
        {"the heading read again a little shifted", {105, 38, 590, 34}, 0},
        {"the right column's line", {455, 121, 240, 22}, 2},
        {"a line reaching over both columns, most of it on the left", {110, 118, 400, 26}, 1},
        {"a box given with a negative width", {350, 121, -245, 22}, 1},
        {"a line between the rows", {100, 80, 600, 20}, std::nullopt},
        {"a line past the page's lines", {100, 300, 600, 30}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(placeInReadingOrder(c.read, pageLines), c.place) << c.what;
    EXPECT_EQ(placeInReadingOrder({0, 0, 10, 10}, {}), std::nullopt) << "a page without lines";
}

TEST(PageLines, BlankingPaintsTheLinesAndTheirMarginWhiteAndLeavesTheRest) {
    cv::Mat page(200, 400, CV_8UC1, cv::Scalar(90));
    const Rect line{100, 80, 200, 20};  // a margin of 6 px above and below, 12 px at the ends
    const cv::Mat blanked = withLinesBlanked(page, {line, {380, 190, 60, 20}});
    EXPECT_EQ(cv::countNonZero(page != 90), 0) << "the page itself is left as it was";
    EXPECT_EQ(cv::countNonZero(blanked(cv::Rect(88, 74, 224, 32)) != 255), 0);
    EXPECT_EQ(blanked.at<uchar>(72, 200), 90) << "above the margin";
    EXPECT_EQ(blanked.at<uchar>(90, 86), 90) << "before the margin";
    // A line reaching out of the page is blanked up to the page's edge.
    EXPECT_EQ(blanked.at<uchar>(199, 399), 255);
    EXPECT_EQ(blanked.at<uchar>(150, 399), 90);
}
