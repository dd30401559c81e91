/*
 * Measures where print lies in a grey frame by counting dark pixels per row or per column of a
 * strip, with the threshold Otsu's method picks for that strip. Layout helpers find bands, runs
 * and centres of ink in those counts; this code chooses the strips and turns the helpers' indices
 * back into frame coordinates or slopes.
 */
#include "platform/text/InkProfile.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

#include "platform/text/TesseractLayout.h"
#include "platform/text/ZoneLineCut.h"

namespace orvid::tesseract_reading {

namespace {

// Dark pixels, dark being darker than the given threshold, summed over each row (`intoOne` 1,
// cv::reduce's dimension) or over each column (0).
std::vector<double> inkSums(const cv::Mat& strip, double threshold, int intoOne) {
    // THRESH_BINARY_INV with a maximum of 1 makes pixels at or below the threshold 1 and the rest
    // 0, so each sum is a count of dark pixels; dimension 1 leaves one sum per row, 0 one per
    // column.
    cv::Mat ink;
    cv::threshold(strip, ink, threshold, 1, cv::THRESH_BINARY_INV);
    cv::Mat sums;
    cv::reduce(ink, sums, intoOne, cv::REDUCE_SUM, CV_64F);
    return std::vector<double>(sums.begin<double>(), sums.end<double>());
}

std::vector<double> inkPerColumn(const cv::Mat& strip, double threshold) {
    return inkSums(strip, threshold, 0);
}

}  // namespace

std::vector<double> inkPerRow(const cv::Mat& strip, double threshold) { return inkSums(strip, threshold, 1); }

double otsuThreshold(const cv::Mat& strip) {
    cv::Mat ignored;
    return cv::threshold(strip, ignored, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
}

Rect printOfWord(const Rect& wordBox, const cv::Mat& grey) {
    const Rect box = wordBox.standardized();
    const double h = box.height;
    // For a box 60 wide and 20 high at x 100, y 50, the window spans x 20 to 240 and y 30 to 90
    // before being cut to the frame.
    const Rect window = Rect{box.x - 4 * h, box.y - h, box.width + 8 * h, 3 * h}
                            .integral()
                            .intersection(Rect{0, 0, double(grey.cols), double(grey.rows)})
                            .value_or(Rect{});
    if (window.width < 2 || window.height < 2) return box;
    const cv::Mat strip = grey(cv::Rect(int(window.x), int(window.y), int(window.width), int(window.height)));
    const double threshold = otsuThreshold(strip);
    // The box's columns in the strip, at least one wide: 80 to 160 in that example.
    const int boxFirst = std::clamp(int(box.minX() - window.x), 0, strip.cols - 1);
    const int boxLast = std::clamp(int(std::ceil(box.maxX() - window.x)), boxFirst + 1, strip.cols);
    const auto rows = layout::inkBandAround(inkPerRow(strip.colRange(boxFirst, boxLast), threshold),
                                            int(box.midY() - window.y));
    if (rows.second - rows.first < 2) return box;
    // The blank allowance passed to inkRunAround is half the band's height, at least one: 9 for a
    // band of 18 rows.
    const int maxBlank = std::max(1, (rows.second - rows.first) / 2);
    const auto columns = layout::inkRunAround(
        inkPerColumn(strip.rowRange(rows.first, rows.second), threshold), {boxFirst, boxLast}, maxBlank);
    return {window.x + columns.first, window.y + rows.first, double(columns.second - columns.first),
            double(rows.second - rows.first)};
}

void fitWordGapsToInk(layout::WordLine& line, const cv::Mat& grey) {
    constexpr double nearlyMeetPerHeight = 0.2;
    layout::Word* previous = nullptr;
    for (auto& word : line.words) {
        // Blank words are neither refitted nor kept as the previous word, so each word is paired
        // with the last non-blank word before it.
        if (layout::isBlank(word.text)) continue;
        if (previous) {
            const Rect a = previous->box.standardized(), b = word.box.standardized();
            const double gap = b.minX() - a.maxX();
            const double top = std::max({a.minY(), b.minY(), 0.0});
            const double bottom = std::min({a.maxY(), b.maxY(), double(grey.rows)});
            const double first = std::max(a.minX(), 0.0), last = std::min(b.maxX(), double(grey.cols));
            // Refitted only when the gap is at least zero and under a fifth of the smaller height
            // (under 4 pixels for heights 20 and 25), with at least 2 shared rows and 2 joint
            // columns.
            if (gap >= 0 && gap < nearlyMeetPerHeight * std::min(a.height, b.height) && bottom - top >= 2 &&
                last - first >= 2) {
                const cv::Rect pixels(int(first), int(top), int(last) - int(first), int(bottom) - int(top));
                const cv::Mat strip = grey(pixels);
                layout::fitInnerEdgesToBlank(*previous, word, inkPerColumn(strip, otsuThreshold(strip)),
                                             pixels.x);
            }
        }
        previous = &word;
    }
}

std::optional<double> inkRise(const cv::Mat& grey, const Rect& box) {
    const cv::Rect pixels = cv::Rect(static_cast<int>(box.x), static_cast<int>(box.y),
                                     static_cast<int>(box.width), static_cast<int>(box.height)) &
                            cv::Rect(0, 0, grey.cols, grey.rows);
    if (pixels.width < 9 || pixels.height < 3) return std::nullopt;
    const cv::Mat area = grey(pixels);
    const double threshold = otsuThreshold(area);
    const int third = area.cols / 3;
    const std::vector<double> left = inkPerRow(area.colRange(0, third), threshold);
    const std::vector<double> right = inkPerRow(area.colRange(area.cols - third, area.cols), threshold);
    auto holdsInk = [](const std::vector<double>& rows) {
        return std::accumulate(rows.begin(), rows.end(), 0.0) > 0;
    };
    if (!holdsInk(left) || !holdsInk(right)) return std::nullopt;
    const std::pair<int, int> rows{0, area.rows};
    // The run is the distance between the thirds' starts: 30 columns give thirds 0 to 9 and 20 to
    // 29, a run of 20. Rows grow downward, so a positive rise means the right end sits lower.
    return (layout::inkCentreRow(right, rows) - layout::inkCentreRow(left, rows)) / (area.cols - third);
}

double remainingSlope(const cv::Mat& strip, double threshold, std::pair<int, int> band, double lineLength) {
    const int margin = (band.second - band.first) / 2 + 1;
    // The search extends past the band by half its height plus one: a band of rows 40 to 60 is
    // searched from 29 to 71.
    const std::pair<int, int> around{band.first - margin, band.second + margin};
    const std::pair<int, int> rows = layout::zoneLineOwnRows(inkPerRow(strip, threshold), band, around);
    const int third = std::max(1, static_cast<int>(lineLength / 3));
    // The line is centred in the strip: 500 columns and a length of 300 give thirds 100 to 200 and
    // 300 to 400.
    const int left = std::max(0, static_cast<int>(0.5 * (strip.cols - lineLength)));
    const int right = std::min(strip.cols, left + static_cast<int>(lineLength));
    // A strip narrower than the line cuts right at its edge and yields no slope: 280 columns for a
    // length of 300 return 0.
    if (right - left < 3 * third) return 0;
    const double leftRow =
        layout::inkCentreRow(inkPerRow(strip.colRange(left, left + third), threshold), rows);
    const double rightRow =
        layout::inkCentreRow(inkPerRow(strip.colRange(right - third, right), threshold), rows);
    // The run, 200 in that example, spans the thirds' starts; a positive angle means the line
    // falls to the right.
    return std::atan2(rightRow - leftRow, static_cast<double>(right - left - third));
}

}  // namespace orvid::tesseract_reading
