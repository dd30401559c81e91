#pragma once
#include <cstddef>
#include <optional>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/Rect.h"

// Helpers for reading a page whose zone lines were read apart from the rest of it.
namespace orvid::page_lines {

// The page with the given lines (and a margin about each) painted white, so that its layout
// reads the rest of the page and not those lines again.
cv::Mat withLinesBlanked(const cv::Mat& grey, const std::vector<Rect>& lines);

// The place in the reading order of the page's line (of lineBoxes, in that order) that shares the
// most of its area with the box; nothing when none touches it. Lines read apart are put back in
// the page's order by it.
std::optional<std::size_t> placeInReadingOrder(const Rect& box, const std::vector<Rect>& lineBoxes);

}  // namespace orvid::page_lines
