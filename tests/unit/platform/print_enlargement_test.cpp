#include "platform/text/PrintEnlargement.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>
#include <vector>

using orvid::RecognizedBlock;
using orvid::Rect;
using orvid::tesseract_reading::PrintEnlargement;

namespace {

// An upright phone frame filming a landscape scene across its middle (black above and below),
// grey with a few dark strokes.
constexpr int sceneTop = 437, sceneHeight = 405;

cv::Mat portraitFrame() {
    cv::Mat frame(1280, 720, CV_8UC1, cv::Scalar(0));
    frame(cv::Rect(0, sceneTop, 720, sceneHeight)).setTo(200);
    for (int y = 560; y < 700; y += 30) cv::line(frame, {200, y}, {450, y}, cv::Scalar(30), 2);
    return frame;
}

// A row of words of the given height from (x, y), each 5 heights wide and a height apart.
std::vector<Rect> wordRow(double x, double y, double height, int words) {
    std::vector<Rect> row;
    for (int i = 0; i < words; ++i) row.push_back({x + i * 6 * height, y, 5 * height, height});
    return row;
}

}  // namespace

TEST(PrintEnlargement, PrintTallEnoughOrTooFewWordsAreReadAsTheyAre) {
    const cv::Mat frame = portraitFrame();
    EXPECT_FALSE(PrintEnlargement::of({wordRow(200, 560, 20, 4), wordRow(200, 600, 20, 4)}, frame));
    EXPECT_FALSE(PrintEnlargement::of({wordRow(200, 560, 10, 4)}, frame));
    EXPECT_FALSE(PrintEnlargement::of({}, frame));
}

TEST(PrintEnlargement, SmallPrintIsReadEnlargedWithoutThePlainSurroundAndBoxedInTheFrame) {
    const cv::Mat frame = portraitFrame();
    const PrintEnlargement enlargement =
        PrintEnlargement::of({wordRow(200, 560, 10, 4), wordRow(200, 590, 10, 4)}, frame);
    ASSERT_TRUE(enlargement);

    // The scene alone (give or take a few pixels), about three times as large: the black bands are
    // left out.
    const cv::Mat closer = enlargement.applied(frame);
    const double scale = double(closer.cols) / frame.cols;
    EXPECT_GE(scale, 2.5);
    EXPECT_LE(scale, 3.0);
    EXPECT_NEAR(closer.rows / scale, sceneHeight, 40);

    // A line read at the enlarged part's top left corner lies at the scene's top left in the frame.
    std::vector<RecognizedBlock> blocks{{"LINE", {0, 0, 300, 30}, {{"LINE", {0, 0, 300, 30}}}}};
    enlargement.mapBack(blocks);
    const Rect box = blocks.front().lines.front().box;
    EXPECT_NEAR(box.x, 0, 1);
    EXPECT_NEAR(box.y, sceneTop, 20);
    EXPECT_NEAR(box.width, 300 / scale, 1);
    EXPECT_NEAR(box.height, 30 / scale, 1);
    EXPECT_EQ(blocks.front().box, box);
}
