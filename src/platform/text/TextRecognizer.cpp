/*
 * Holds one process-wide factory, Tesseract by default; setting an empty factory restores
 * Tesseract instead of leaving callers nothing to call.
 */
#include "platform/text/TextRecognizer.h"

#include "platform/text/TesseractRecognizer.h"

namespace orvid {

TextRecognizerFactory& textRecognizerFactory() {
    static TextRecognizerFactory factory = makeTesseractRecognizer;
    return factory;
}

void setTextRecognizerFactory(TextRecognizerFactory factory) {
    textRecognizerFactory() = factory ? std::move(factory) : TextRecognizerFactory(makeTesseractRecognizer);
}

}  // namespace orvid
