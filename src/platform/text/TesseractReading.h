#pragma once
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>
#include <opencv2/core.hpp>

#include <memory>
#include <string>
#include <vector>

#include "platform/text/TesseractLayout.h"

// What the text recognizer asks of Tesseract: the words of a reading with their boxes, the
// boxes and slopes of its layout, the picture set, and the engines kept to the calling thread.

namespace orvid::tesseract_reading {

namespace layout = tesseract_layout;

// Fewer pixels than this in height is not a line of text.
constexpr double minLineHeight = 6;

std::string trimmed(const std::string& value);

Rect boxOf(const tesseract::PageIterator& it, tesseract::PageIteratorLevel level);

double baselineAngle(const tesseract::PageIterator& it);

bool holdsNoText(tesseract::PolyBlockType type);

// The text lines of a page layout, each with its box and slope; blocks that hold no text and
// lines under minLineHeight either way are left out.
std::vector<layout::WordLine> textLinesOf(std::unique_ptr<tesseract::PageIterator> layout);

// The text lines the engine's layout finds in its picture. Nothing is recognised.
std::vector<layout::WordLine> laidOutLines(tesseract::TessBaseAPI& api);

// The words of the last recognition, grouped by the layout's blocks and lines.
std::vector<layout::WordBlock> readWords(tesseract::TessBaseAPI& api);

std::string joinedWords(const layout::WordLine& line);

bool readsWell(const layout::WordLine& line);

// Tesseract's OpenMP workers spin for CPU time: on a busy machine one frame then takes a minute
// instead of a third of a second, and on an idle one they gain nothing. Unless the settings ask
// for them, recognitions run on the calling thread alone (this touches that thread only).
void keepOpenMpOffThisThread();

// OpenBLAS, under OpenCV's linear algebra, shares each call out to a thread per core whose
// workers then spin in sched_yield: a third of a one-picture run's CPU time, for matrices a few
// elements wide. The readings already run side by side, so its calls keep to the calling thread.
void keepBlasOnOneThread();

// Sets a one-channel picture in the recognizer.
void setPicture(tesseract::TessBaseAPI& api, const cv::Mat& picture);

}  // namespace orvid::tesseract_reading
