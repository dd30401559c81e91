#include "platform/text/ZoneLineTouchingPrint.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace orvid {

namespace {

// A run of ink this many line heights long is no character's: two characters blurred into one
// stay well under it, a picture is four or more wide.
constexpr double kLeastRunPerHeight = 2.0;
// The line's top may lie this share of a line height above the top measured beside the picture:
// fillers, lower than capitals, may be all there is to measure by.
constexpr double kTopSlackPerHeight = 0.15;
// A row holding less ink than this share of the line's fullest row is blank paper (blur and JPEG
// noise leave a few dark pixels in it).
constexpr double kMostGapInk = 0.1;
// The line's top is measured only with this share of the strip's columns free of long runs.
constexpr double kLeastFreeShare = 0.3;

struct Run {
    int first = 0, last = 0;  // columns [first, last)
};

std::vector<Run> longRunsOf(const cv::Mat& ink, int row, int least) {
    std::vector<Run> runs;
    const uchar* pixel = ink.ptr<uchar>(row);
    int start = -1;
    for (int column = 0; column <= ink.cols; ++column) {
        const bool inked = column < ink.cols && pixel[column] != 0;
        if (inked && start < 0) start = column;
        if (!inked && start >= 0) {
            if (column - start >= least) runs.push_back({start, column});
            start = -1;
        }
    }
    return runs;
}

// The columns any long run crosses in rows [first, last), widened by `margin` on both sides.
std::vector<bool> columnsOfLongRuns(const cv::Mat& ink, int first, int last, int least, int margin) {
    std::vector<bool> covered(ink.cols, false);
    for (int row = std::max(0, first); row < last; ++row)
        for (const Run& run : longRunsOf(ink, row, least))
            std::fill(covered.begin() + std::max(0, run.first - margin),
                      covered.begin() + std::min(ink.cols, run.last + margin), true);
    return covered;
}

// The line's top row measured in the given columns: the row under the first blank row above the
// middle, searched up to a line height above it; nothing when no blank row lies there.
std::optional<int> lineTopIn(const cv::Mat& ink, const std::vector<bool>& columns, double lineHeight) {
    std::vector<double> rowInk(ink.rows, 0);
    for (int row = 0; row < ink.rows; ++row) {
        const uchar* pixel = ink.ptr<uchar>(row);
        for (int column = 0; column < ink.cols; ++column)
            if (columns[column] && pixel[column] != 0) ++rowInk[row];
    }
    const int middle = ink.rows / 2;
    const int half = std::max(1, static_cast<int>(0.5 * lineHeight));
    const double peak = *std::max_element(rowInk.begin() + std::max(0, middle - half),
                                          rowInk.begin() + std::min(ink.rows, middle + half));
    if (peak <= 0) return std::nullopt;
    const int highest = std::max(0, middle - static_cast<int>(std::ceil(lineHeight)));
    for (int row = middle; row >= highest; --row)
        if (rowInk[row] <= kMostGapInk * peak) return row + 1;
    return std::nullopt;
}

// The lowest row above `below` that holds a long run; nothing when none does.
std::optional<int> lowestRowOfLongRuns(const cv::Mat& ink, int below, int least) {
    for (int row = std::min(below, ink.rows) - 1; row >= 0; --row)
        if (!longRunsOf(ink, row, least).empty()) return row;
    return std::nullopt;
}

}  // namespace

void clearPrintStandingOnZoneLine(cv::Mat& strip, double threshold, double lineHeight) {
    if (strip.empty() || strip.type() != CV_8UC1 || lineHeight < 1) return;
    cv::Mat ink;
    cv::threshold(strip, ink, threshold, 1, cv::THRESH_BINARY_INV);
    const int least = std::max(8, static_cast<int>(kLeastRunPerHeight * lineHeight));
    const int margin = std::max(2, static_cast<int>(lineHeight / 8));
    const int middle = strip.rows / 2;

    const std::vector<bool> crossed = columnsOfLongRuns(ink, 0, middle, least, margin);
    std::vector<bool> free(crossed.size());
    std::transform(crossed.begin(), crossed.end(), free.begin(), [](bool c) { return !c; });
    const auto freeCount = std::count(free.begin(), free.end(), true);
    if (freeCount == static_cast<long>(free.size()) || freeCount < kLeastFreeShare * strip.cols) return;

    const auto top = lineTopIn(ink, free, lineHeight);
    if (!top) return;
    const int slack = static_cast<int>(std::ceil(kTopSlackPerHeight * lineHeight));
    const auto edge = lowestRowOfLongRuns(ink, std::min(middle, *top + slack), least);
    if (!edge) return;

    // The other print's lower part: the columns of its long runs within a line height of its edge.
    const int reach = static_cast<int>(std::ceil(lineHeight));
    const std::vector<bool> print = columnsOfLongRuns(ink, *edge - reach, *edge + 1, least, margin);
    const cv::Mat paperPixels = strip > threshold;
    if (cv::countNonZero(paperPixels) == 0) return;
    const auto paper = cv::saturate_cast<uchar>(cv::mean(strip, paperPixels)[0]);
    for (int row = 0; row <= *edge; ++row) {
        uchar* pixel = strip.ptr<uchar>(row);
        for (int column = 0; column < strip.cols; ++column)
            if (print[column]) pixel[column] = paper;
    }
}

}  // namespace orvid
