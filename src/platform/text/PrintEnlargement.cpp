#include "platform/text/PrintEnlargement.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

#include "platform/text/TesseractLayout.h"

namespace orvid::tesseract_reading {

namespace {

// Words shorter than this (a card filling a 720p frame prints about 18 pixels tall) are read
// enlarged to about the height Tesseract reads best; fewer words tell nothing of the print.
constexpr double smallestReadWordHeight = 14;
constexpr double enlargedWordHeight = 32;
constexpr std::size_t fewestWords = 5;
constexpr double mostScale = 3;
// An enlargement smaller than this changes too little to be worth a second layout.
constexpr double leastScale = 1.4;
// The enlarged part has at most half again the pixels of a 1080p frame, which bounds its cost.
constexpr double mostPixels = 1.5 * 1920.0 * 1080.0;
// The detail of a frame is looked for on a copy at most this many pixels wide or high, where an
// edge changes the brightness by at least this much (a dark band's compression noise does not).
constexpr int detailSide = 320;
constexpr int leastEdge = 24;
// Around the detail found, a margin of this many pixels of that copy.
constexpr int detailMargin = 2;

double medianWordHeight(const std::vector<std::vector<Rect>>& rows) {
    std::vector<double> heights;
    for (const auto& row : rows)
        for (const auto& word : row) heights.push_back(std::abs(word.height));
    if (heights.size() < fewestWords) return 0;
    return tesseract_layout::median(std::move(heights));
}

// The part of the frame that shows any detail: a plain surround (dark bands, a blank wall) is left
// out, however little of the document the page layout found. The layout's words alone would leave
// out the lines it missed on a blurred document.
cv::Rect detailedArea(const cv::Mat& grey) {
    const double shrink = std::min(1.0, double(detailSide) / std::max(grey.cols, grey.rows));
    cv::Mat sample = grey, edges;
    if (shrink < 1) cv::resize(grey, sample, cv::Size(), shrink, shrink, cv::INTER_AREA);
    cv::morphologyEx(sample, edges, cv::MORPH_GRADIENT, cv::getStructuringElement(cv::MORPH_RECT, {3, 3}));
    const cv::Rect found = cv::boundingRect(edges >= leastEdge);
    if (found.empty()) return {};
    const cv::Rect grown(found.x - detailMargin, found.y - detailMargin, found.width + 2 * detailMargin,
                         found.height + 2 * detailMargin);
    const cv::Rect inFrame(
        cv::Point(int(std::floor(grown.x / shrink)), int(std::floor(grown.y / shrink))),
        cv::Point(int(std::ceil(grown.br().x / shrink)), int(std::ceil(grown.br().y / shrink))));
    return inFrame & cv::Rect(cv::Point(0, 0), grey.size());
}

}  // namespace

PrintEnlargement PrintEnlargement::of(const std::vector<std::vector<Rect>>& rows, const cv::Mat& frame) {
    const double wordHeight = medianWordHeight(rows);
    if (!(wordHeight > 0) || wordHeight >= smallestReadWordHeight) return {};
    const cv::Rect area = detailedArea(frame);
    if (area.empty()) return {};
    const double fitting = std::sqrt(mostPixels / static_cast<double>(area.area()));
    const double scale = std::min({enlargedWordHeight / wordHeight, mostScale, fitting});
    if (scale < leastScale) return {};
    return {area, scale};
}

cv::Mat PrintEnlargement::applied(const cv::Mat& frame) const {
    if (!*this) return frame;
    cv::Mat enlarged;
    cv::resize(frame(area_), enlarged, cv::Size(), scale_, scale_, cv::INTER_CUBIC);
    return enlarged;
}

Rect PrintEnlargement::inFrame(const Rect& box) const {
    return tesseract_layout::outOfEnlargedCut(box, area_.x, area_.y, scale_);
}

void PrintEnlargement::mapBack(std::vector<RecognizedBlock>& blocks) const {
    if (!*this) return;
    for (auto& block : blocks) {
        block.box = inFrame(block.box);
        for (auto& line : block.lines) line.box = inFrame(line.box);
    }
}

}  // namespace orvid::tesseract_reading
