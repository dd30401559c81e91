#include "platform/text/PageMargin.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace orvid {

namespace {

// The border, as a share of the text's height: the layout then sees paper above, below and
// beside the print, as on a page.
constexpr double borderPerTextHeight = 0.5;
constexpr int leastBorder = 4;
constexpr int mostBorder = 48;
// Paper narrower than this share of the text's height on some side is too little for the layout.
constexpr double leastPaperPerTextHeight = 0.3;
// A picture taller than this many lines is a page or a frame, not a crop of a few lines.
constexpr int mostLinesTall = 6;
// A crop of lines is many times as wide as its text is tall (a zone line about 25 times); a camera
// frame whose blurred or noisy rows run into a few tall bands of ink is not: with this and the
// height rule above, no frame of an ordinary camera's shape gets a border.
constexpr int leastWidthPerTextHeight = 12;
// Rows of pixels along each edge looked at for a dark surround.
constexpr int edgeDepth = 2;
// Edge bands more than this share ink are a dark surround (a table, a shadow), not print.
constexpr double mostEdgeInk = 0.6;
// Ink and paper at least this far apart in brightness; a flatter picture shows no print.
constexpr double leastContrast = 40;
// The levels are measured on a copy at most this many pixels wide or high.
constexpr int levelsSide = 640;
constexpr int smallestSide = 8;

struct Levels {
    double threshold = 0;
    double paper = 255;
};

// Otsu's threshold between ink and paper, and the paper's mean brightness.
std::optional<Levels> levelsOf(const cv::Mat& grey) {
    cv::Mat sample = grey;
    const double scale = double(levelsSide) / std::max(grey.cols, grey.rows);
    if (scale < 1) cv::resize(grey, sample, cv::Size(), scale, scale, cv::INTER_AREA);
    cv::Mat ink;
    const double threshold = cv::threshold(sample, ink, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    const auto inkCount = static_cast<std::size_t>(cv::countNonZero(ink));
    if (inkCount == 0 || inkCount == sample.total()) return std::nullopt;
    const cv::Mat paperMask = ink == 0;
    const double paper = cv::mean(sample, paperMask)[0];
    if (paper - cv::mean(sample, ink)[0] < leastContrast) return std::nullopt;
    return Levels{threshold, paper};
}

// Ink along the edges all round: the picture lies in a dark surround. A single edge may be ink
// from end to end in a tight crop (a letter's stem at the line's start).
bool darkSurround(const cv::Mat& ink) {
    const int depth = std::min({edgeDepth, ink.rows, ink.cols});
    const cv::Mat bands[] = {ink.rowRange(0, depth), ink.rowRange(ink.rows - depth, ink.rows),
                             ink.colRange(0, depth), ink.colRange(ink.cols - depth, ink.cols)};
    double inked = 0, all = 0;
    for (const auto& band : bands) {
        inked += cv::countNonZero(band);
        all += double(band.total());
    }
    return inked > mostEdgeInk * all;
}

// Where the ink lies along one direction: the runs of rows (or columns) that hold some.
struct InkSpan {
    int first = -1, last = -1;  // the first and last inked row
    std::vector<int> runs;      // lengths of the runs of inked rows
};

InkSpan inkSpan(const cv::Mat& ink, bool alongRows) {
    cv::Mat counts;
    cv::reduce(ink / 255, counts, alongRows ? 1 : 0, cv::REDUCE_SUM, CV_32S);
    const int length = alongRows ? ink.rows : ink.cols;
    const int leastInk = std::max(1, (alongRows ? ink.cols : ink.rows) / 500);
    InkSpan span;
    int run = 0;
    for (int i = 0; i <= length; ++i) {
        if (i < length && counts.at<int>(alongRows ? i : 0, alongRows ? 0 : i) >= leastInk) {
            if (span.first < 0) span.first = i;
            span.last = i;
            ++run;
        } else if (run > 0) {
            span.runs.push_back(run);
            run = 0;
        }
    }
    return span;
}

// The usual height of the runs of inked rows: a line's height in a crop of lines.
int medianRun(std::vector<int> runs) {
    std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
    return runs[runs.size() / 2];
}

}  // namespace

PageMargin PageMargin::forPage(const cv::Mat& grey) {
    const PageMargin none(0, 255, grey.size());
    if (grey.empty() || grey.type() != CV_8UC1 || std::min(grey.rows, grey.cols) < smallestSide) return none;
    // The two rules on the text's height below make a crop of lines at least this many times as
    // wide as tall: a camera frame or a page is told at once, without looking at its pixels.
    if (grey.cols * mostLinesTall < grey.rows * leastWidthPerTextHeight) return none;
    const auto levels = levelsOf(grey);
    if (!levels) return none;
    const cv::Mat ink = grey <= levels->threshold;
    if (darkSurround(ink)) return none;
    const InkSpan rows = inkSpan(ink, true), columns = inkSpan(ink, false);
    if (rows.runs.empty() || columns.runs.empty()) return none;
    const int textHeight = medianRun(rows.runs);
    if (grey.rows > mostLinesTall * textHeight || grey.cols < leastWidthPerTextHeight * textHeight)
        return none;
    const int paper =
        std::min({rows.first, grey.rows - 1 - rows.last, columns.first, grey.cols - 1 - columns.last});
    if (paper >= leastPaperPerTextHeight * textHeight) return none;
    const int border =
        std::clamp(static_cast<int>(std::lround(borderPerTextHeight * textHeight)), leastBorder, mostBorder);
    return PageMargin(border, static_cast<int>(std::lround(levels->paper)), grey.size());
}

cv::Mat PageMargin::added(const cv::Mat& grey) const {
    if (border_ == 0) return grey;
    cv::Mat bordered;
    cv::copyMakeBorder(grey, bordered, border_, border_, border_, border_, cv::BORDER_CONSTANT,
                       cv::Scalar(fill_));
    return bordered;
}

Rect PageMargin::inPicture(const Rect& box) const {
    const Rect shifted{box.x - border_, box.y - border_, box.width, box.height};
    const Rect picture{0, 0, double(size_.width), double(size_.height)};
    return shifted.intersection(picture).value_or(Rect{});
}

std::vector<RecognizedBlock> PageMargin::removed(std::vector<RecognizedBlock> blocks) const {
    if (border_ == 0) return blocks;
    for (auto& block : blocks) {
        block.box = inPicture(block.box);
        for (auto& line : block.lines) line.box = inPicture(line.box);
    }
    return blocks;
}

std::optional<std::vector<RecognizedBlock>> PageMargin::removed(
    std::optional<std::vector<RecognizedBlock>> blocks) const {
    if (!blocks) return blocks;
    return removed(std::move(*blocks));
}

}  // namespace orvid
