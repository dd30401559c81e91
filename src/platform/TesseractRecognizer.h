#pragma once
#include <memory>

#include "platform/TextRecognizer.h"

namespace orvid {

// A recognizer over Tesseract, configured from the process-wide recognizer configuration.
std::shared_ptr<TextRecognizer> makeTesseractRecognizer();

}  // namespace orvid
