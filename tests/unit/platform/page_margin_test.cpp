#include "platform/text/PageMargin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

using orvid::PageMargin;
using orvid::RecognizedBlock;
using orvid::Rect;

namespace {

constexpr int paper = 230;

// A line of capitals printed dark on light paper, with the given margin of paper around its ink.
cv::Mat printedLine(int margin, int ink = 20) {
    cv::Mat page(120, 900, CV_8UC1, cv::Scalar(paper));
    cv::putText(page, "P<UTOERIKSSON<<ANNA<MARIA", {40, 80}, cv::FONT_HERSHEY_SIMPLEX, 1.2, cv::Scalar(ink),
                3);
    cv::Mat dark = page < 128;
    const cv::Rect inkBox = cv::boundingRect(dark);
    const cv::Rect crop(inkBox.x - margin, inkBox.y - margin, inkBox.width + 2 * margin,
                        inkBox.height + 2 * margin);
    return page(crop).clone();
}

}  // namespace

TEST(PageMargin, ALineCutTightGetsABorderOfItsPaper) {
    for (const int paperAround : {0, 1, 4}) {
        const cv::Mat cut = printedLine(paperAround);
        const PageMargin margin = PageMargin::forPage(cut);
        // About half the line's height, in the paper's brightness.
        EXPECT_GE(margin.border(), (cut.rows - 2 * paperAround) / 3) << paperAround << " px of paper";
        EXPECT_LE(margin.border(), cut.rows) << paperAround << " px of paper";
        EXPECT_NEAR(margin.fill(), paper, 10) << paperAround << " px of paper";
    }

    const cv::Mat tight = printedLine(0);
    const PageMargin margin = PageMargin::forPage(tight);

    const cv::Mat bordered = margin.added(tight);
    ASSERT_EQ(bordered.rows, tight.rows + 2 * margin.border());
    ASSERT_EQ(bordered.cols, tight.cols + 2 * margin.border());
    EXPECT_EQ(bordered.at<uchar>(0, 0), margin.fill());
    // The picture itself is untouched inside the border.
    const cv::Mat inside = bordered(cv::Rect(margin.border(), margin.border(), tight.cols, tight.rows));
    EXPECT_EQ(cv::countNonZero(inside != tight), 0);
}

TEST(PageMargin, PicturesThatNeedNoBorderAreReadAsTheyAre) {
    const cv::Mat card = printedLine(20);
    cv::Mat darkSurround(card.rows + 80, card.cols + 80, CV_8UC1, cv::Scalar(15));  // a card on a dark table
    card.copyTo(darkSurround(cv::Rect(40, 40, card.cols, card.rows)));
    // Ten lines with little paper around them: a page, which the layout handles as it is.
    cv::Mat page;
    for (int line = 0; line < 10; ++line) page.push_back(printedLine(4));
    const struct {
        const char* what;
        cv::Mat picture;
    } cases[] = {
        {"paper around the print", printedLine(12)},
        {"a dark surround", darkSurround},
        {"a page of lines cut close", page},
        {"blank paper", cv::Mat(60, 300, CV_8UC1, cv::Scalar(paper))},
        {"faint texture only", printedLine(0, paper - 20)},
        {"too small to hold a line", printedLine(0)(cv::Rect(0, 0, 40, 6)).clone()},
        {"nothing", cv::Mat()},
    };
    for (const auto& c : cases) {
        const PageMargin margin = PageMargin::forPage(c.picture);
        EXPECT_EQ(margin.border(), 0) << c.what;
        EXPECT_EQ(margin.added(c.picture).data, c.picture.data) << c.what;
    }
}

TEST(PageMargin, BoxesReadOnTheBorderedPictureComeBackInsideThePicture) {
    const cv::Mat tight = printedLine(0);
    const PageMargin margin = PageMargin::forPage(tight);
    const double b = margin.border();
    ASSERT_GT(b, 0);
    const double w = tight.cols, h = tight.rows;

    std::vector<RecognizedBlock> blocks(1);
    blocks[0].box = {b - 2, b - 1, w + 4, h + 2};  // a layout box reaching a little into the border
    blocks[0].lines = {{"P<UTO", {b + 10, b, 100, h}}, {"stray", {0, 0, b / 2, b / 2}}};
    const auto back = margin.removed(blocks);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].box, (Rect{0, 0, w, h}));
    EXPECT_EQ(back[0].lines[0].box, (Rect{10, 0, 100, h}));
    EXPECT_EQ(back[0].lines[0].text, "P<UTO");
    EXPECT_TRUE(back[0].lines[1].box.isEmpty());  // wholly in the border: nothing of the picture

    EXPECT_FALSE(margin.removed(std::optional<std::vector<RecognizedBlock>>()).has_value());
    // Without a border the boxes are left as they were.
    const auto same = PageMargin::forPage(printedLine(12)).removed(blocks);
    EXPECT_EQ(same[0].box, blocks[0].box);
}

// Camera frames of cards and bills, clean and degraded (blur and noise run their lines into one
// band of ink), are pages: none is given a border.
TEST(PageMargin, FramesOfTheSampleSetsNeedNoBorder) {
    std::vector<std::string> bordered;
    int frames = 0;
    for (const char* set : {"cards", "bills"}) {
        const std::filesystem::path folder = std::filesystem::path(ORVID_SOURCE_DIR) / "tests/blackbox" / set;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.path().extension() != ".jpg") continue;
            const cv::Mat grey = cv::imread(entry.path().string(), cv::IMREAD_GRAYSCALE);
            ASSERT_FALSE(grey.empty()) << entry.path();
            ++frames;
            if (PageMargin::forPage(grey).border() > 0) bordered.push_back(entry.path().string());
        }
    }
    EXPECT_GT(frames, 100);
    for (const auto& path : bordered) ADD_FAILURE() << path << " given a border";
}
