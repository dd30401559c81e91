#pragma once
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/RecognizerConfig.h"
#include "platform/text/TextRecognizer.h"

namespace orvid::mrzbb {

// Which model reads the zone lines:
//   "own"      the project's zone model, as the recognizer configuration names it (the recognizer
//              falls back to the general model when that file does not exist yet);
//   "general"  Debian's general model held to the zone's characters, the zone model disabled;
//   a path     a zone model file (NAME.traineddata) or a folder holding mrz.traineddata.
// Anything else gives nothing. A frame's reading is given the longest time a configuration allows
// (see UnhurriedReading.h).
std::optional<RecognizerConfig::Settings> settingsForZoneModel(const std::string& choice);

// What actually reads the zone lines under these settings, in words.
std::string describeZoneModel(const RecognizerConfig::Settings& settings);

// The zone model named by the environment variable, "own" when it is unset.
std::string zoneModelFromEnvironment(const char* variable);

// A recognizer that keeps the lines of its last recognition (a reader only keeps what it needs).
class RecordingRecognizer final : public TextRecognizer {
public:
    explicit RecordingRecognizer(std::shared_ptr<TextRecognizer> inner) : inner_(std::move(inner)) {}

    std::optional<std::vector<RecognizedBlock>> process(const Image& image) override;
    void setFocus(RecognitionFocus focus) override { inner_->setFocus(focus); }
    // The texts of the lines of the last recognition, in the recognizer's order.
    std::vector<std::string> lastLines() const;

private:
    std::shared_ptr<TextRecognizer> inner_;
    mutable std::mutex mutex_;
    std::vector<std::string> lastLines_;
};

// The last recording recognizer made; recognizers are made on the recognition thread.
class RecorderSlot {
public:
    void set(std::shared_ptr<RecordingRecognizer> recorder);
    std::shared_ptr<RecordingRecognizer> get() const;
    // The lines of the last recognition of the last recognizer made; none before the first.
    std::vector<std::string> lastLines() const;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<RecordingRecognizer> recorder_;
};

// Every recognizer made from now on reads with these settings and records what it read.
std::shared_ptr<RecorderSlot> installRecordingRecognizers(const RecognizerConfig::Settings& settings);

}  // namespace orvid::mrzbb
