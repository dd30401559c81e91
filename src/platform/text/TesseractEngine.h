#pragma once
#include <tesseract/baseapi.h>
#include <tesseract/pageiterator.h>

#include <memory>

namespace orvid::tesseract_reading {

// Tesseract's engine, able to find the lines of a page without its paragraphs.
//
// Tesseract's page layout (AnalyseLayout) ends by sorting the page's lines into paragraphs, at a
// cost that grows with the square of the lines: the sparse layout of a noisy frame, some 1 400
// lines, took forty seconds there, and nothing can stop it midway. The lines themselves (their
// boxes, slopes and blocks) come from the layout before it and are the same without it.
class TesseractEngine : public tesseract::TessBaseAPI {
public:
    // The lines of the page layout of the picture set, with the engine's page segmentation: the
    // iterator gives them as AnalyseLayout's would, word and symbol levels excepted. Nothing when
    // the page holds no line.
    std::unique_ptr<tesseract::PageIterator> linesWithoutParagraphs();
};

}  // namespace orvid::tesseract_reading
