#include "platform/PageLines.h"

#include <algorithm>
#include <cmath>

namespace orvid::page_lines {

cv::Mat withLinesBlanked(const cv::Mat& grey, const std::vector<Rect>& lines) {
    // About each line: three tenths of its height above and below, and twice that at the ends.
    constexpr double margin = 0.3;
    cv::Mat page = grey.clone();
    const cv::Rect whole(0, 0, grey.cols, grey.rows);
    for (const Rect& raw : lines) {
        const Rect box = raw.standardized();
        const double around = margin * box.height;
        cv::Rect line(static_cast<int>(std::floor(box.minX() - 2 * around)),
                      static_cast<int>(std::floor(box.minY() - around)),
                      static_cast<int>(std::ceil(box.width + 4 * around)),
                      static_cast<int>(std::ceil(box.height + 2 * around)));
        line &= whole;
        if (!line.empty()) page(line).setTo(cv::Scalar::all(255));
    }
    return page;
}

std::optional<std::size_t> placeInReadingOrder(const Rect& box, const std::vector<Rect>& lineBoxes) {
    const Rect read = box.standardized();
    std::optional<std::size_t> best;
    double bestArea = 0;
    for (std::size_t place = 0; place < lineBoxes.size(); ++place) {
        const Rect line = lineBoxes[place].standardized();
        const double width = std::min(read.maxX(), line.maxX()) - std::max(read.minX(), line.minX());
        const double height = std::min(read.maxY(), line.maxY()) - std::max(read.minY(), line.minY());
        if (width <= 0 || height <= 0 || width * height <= bestArea) continue;
        best = place;
        bestArea = width * height;
    }
    return best;
}

}  // namespace orvid::page_lines
