/*
 * Two helpers for lines read apart from the rest of a grey page: one paints each given line box,
 * widened by a margin, white on a copy of the page; the other finds which box in a list shares the
 * largest area with a given box.
 */
#include "platform/PageLines.h"

namespace orvid::page_lines {

cv::Mat withLinesBlanked(const cv::Mat& grey, const std::vector<Rect>& lines) {
    // About each line: three tenths of its height above and below, and twice that at the ends.
    constexpr double margin = 0.3;
    // The painting happens on a copy, so the caller's image is left as it was.
    cv::Mat page = grey.clone();
    const Rect whole{0, 0, double(grey.cols), double(grey.rows)};
    for (const Rect& raw : lines) {
        const Rect box = raw.standardized();
        const double around = margin * box.height;
        const auto blank =
            Rect{box.x - 2 * around, box.y - around, box.width + 4 * around, box.height + 2 * around}
                .integral()
                .intersection(whole);
        // A widened box lying wholly outside the image has no intersection and is skipped.
        if (blank)
            page(cv::Rect(int(blank->x), int(blank->y), int(blank->width), int(blank->height)))
                .setTo(cv::Scalar::all(255));
    }
    return page;
}

std::optional<std::size_t> placeInReadingOrder(const Rect& box, const std::vector<Rect>& lineBoxes) {
    std::optional<std::size_t> best;
    double bestArea = 0;
    for (std::size_t place = 0; place < lineBoxes.size(); ++place) {
        const auto common = box.intersection(lineBoxes[place]);
        // The strict comparison keeps the earliest line on a tie, and because bestArea starts at
        // 0, a touch with no area never counts as a match.
        if (!common || common->width * common->height <= bestArea) continue;
        best = place;
        bestArea = common->width * common->height;
    }
    return best;
}

}  // namespace orvid::page_lines
