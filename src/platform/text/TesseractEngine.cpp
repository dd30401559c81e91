#include "platform/text/TesseractEngine.h"

#include <tesseract/ltrresultiterator.h>
#include <tesseract/ocrclass.h>

namespace orvid::tesseract_reading {

std::unique_ptr<tesseract::PageIterator> TesseractEngine::linesWithoutParagraphs() {
    // A recognition finds the layout first, then stops before its first word: the paragraphs are
    // only sorted once the words are read.
    tesseract::ETEXT_DESC stopBeforeTheWords;
    stopBeforeTheWords.cancel = [](void*, int) { return true; };
    Recognize(&stopBeforeTheWords);
    std::unique_ptr<tesseract::PageIterator> lines(GetLTRIterator());
    if (!lines || lines->Empty(tesseract::RIL_BLOCK)) return nullptr;
    return lines;
}

}  // namespace orvid::tesseract_reading
