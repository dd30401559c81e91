#pragma once
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "BlackboxSet.h"
#include "platform/text/RecognizerConfig.h"

namespace orvid::mrzbb {

struct ReadSettings {
    RecognizerConfig::Settings recognizer;
    std::filesystem::path docgen;      // orvid-docgen, for the clips
    std::filesystem::path workFolder;  // this item's scratch folder (frames, parameter store)
    bool keepFrames = false;
    std::filesystem::path sourceDirectory;  // the checkout: the sandbox's configuration is read there
};

// Reads one item through the document read road (recognizer, OCR context, zone reader, settling
// by agreement, the frame checks the sandbox configures) as `orvid read` does, and judges it:
//   a side that must be accepted passes when it settles with exactly the expected fields;
//   a zone no side accepts passes when the reader read the expected fields from it on some frame
//   and the side never settled.
// The answer: {"item", "passed", "verdict", "problem", "framesOffered", "framesAvailable",
// "processingMs", "settledMs", "fields", "frames": [{"ms", "outcome", "lines"}]}, and for a clip
// "tiltDegrees", how far the page leans in it.
nlohmann::json readItem(const Item& item, const ReadSettings& settings);

}  // namespace orvid::mrzbb
