#pragma once
#include <memory>

#include "platform/text/RecognizerConfig.h"
#include "platform/text/TextRecognizer.h"

namespace orvid {

// A recognizer over Tesseract, configured from the process-wide recognizer configuration (which
// it sets up first when the host has not). Each instance owns its Tesseract engine, loaded once
// and reused for every image; when the models cannot be loaded, every recognition fails. A frame's
// lines are read on a pool of such engines (RecognizerPool::configuredSize of the settings' threads),
// one per thread; the lines found do not depend on the pool's size. A recognizer is ready as soon as
// its first instance has loaded: the others load side by side with it, each on its own thread, and
// join the reading once loaded. A recognizer let go is kept loaded for the next call
// (RecognizerShelf): the models are loaded once, not once per reader.
std::shared_ptr<TextRecognizer> makeTesseractRecognizer();

// The same with explicit settings (benchmarks, tools and tests that compare settings).
std::shared_ptr<TextRecognizer> makeTesseractRecognizerWith(const RecognizerConfig::Settings& settings);

}  // namespace orvid
