#pragma once
#include <opencv2/core.hpp>

#include <vector>

#include "platform/text/TesseractLayout.h"
#include "platform/text/TesseractReading.h"

// The pictures the zone model reads: one zone line turned level and cut to the margins it reads
// best with, and long bands of ink that stand for zone lines the layout misses.

namespace orvid::tesseract_reading {

// One zone line, turned level when the page leans and cut to the margins the zone model reads
// best with: an upright cut of a leaning line takes in the neighbouring zone line too. The
// layout's slope of a line can be off by a degree: what is left of it is measured on the levelled
// strip and the strip levelled again. Its height is measured on the level strip too.
// The line may be lengthened at its ends first (by lengths in pixels along the line).
cv::Mat zoneLineImage(const cv::Mat& grey, const layout::WordLine& line, double atStart = 0,
                      double atEnd = 0);

// Long thin bands of print: the ink closed along the rows, so that the characters of a line
// (leaning a little or not) join, and each band's turned box with its upright box and slope.
std::vector<layout::WordLine> longInkBands(const cv::Mat& grey);

}  // namespace orvid::tesseract_reading
