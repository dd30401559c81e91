#pragma once
#include <opencv2/core.hpp>

#include <optional>
#include <utility>
#include <vector>

#include "platform/text/TesseractLayout.h"
#include "platform/text/TesseractReading.h"

// The print's ink measured on the picture: dark pixels per row and column, where a word's print
// lies, the blank between words, and how a line of print rises.

namespace orvid::tesseract_reading {

std::vector<double> inkPerRow(const cv::Mat& strip, double threshold);

double otsuThreshold(const cv::Mat& strip);

// Where a word's print lies: the band of ink rows across its box's columns, and the columns of
// ink that run on from its box in that band up to the blank before the next word. A blurred word
// can have a box smaller than its print.
Rect printOfWord(const Rect& wordBox, const cv::Mat& grey);

// Neighbouring words whose boxes (nearly) meet are given the blank the picture shows between
// them: a blurred frame's boxes reach into it and the words would read as one.
void fitWordGapsToInk(layout::WordLine& line, const cv::Mat& grey);

// How a line of print in the box rises (rise over run): from the middle of its ink in the box's
// first third to the middle of its ink in the last third. Nothing when a third holds no ink.
std::optional<double> inkRise(const cv::Mat& grey, const Rect& box);

// What is left of the line's slope in a levelled strip: the rise of its band of ink from the
// line's first third to its last, in radians. Print standing on the line (a picture's edge) is
// left out: it would pull a third's middle away from the line.
double remainingSlope(const cv::Mat& strip, double threshold, std::pair<int, int> band, double lineLength);

}  // namespace orvid::tesseract_reading
