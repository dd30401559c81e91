/*
 * Turns a zone-model choice into recognizer settings, describes in words what those settings will
 * read with, and installs a recognizer factory whose recognizers record the line texts of their
 * last recognition. settingsForZoneModel copies the shared configuration and then rewrites only
 * the zone model's folder and name. zoneModelFile joins those two into the file path that it and
 * describeZoneModel check. Each recognizer the factory makes is stored in one shared RecorderSlot,
 * replacing the one before, so another thread asks the slot for the most recent recognizer's
 * lines; both classes guard their state with their own mutex.
 */
#include "ZoneModelChoice.h"

#include <cstdlib>
#include <filesystem>

#include "../common/UnhurriedReading.h"
#include "platform/text/TesseractRecognizer.h"

namespace orvid::mrzbb {

namespace fs = std::filesystem;

namespace {

fs::path zoneModelFile(const RecognizerConfig::Settings& settings) {
    // Example: mrzDataPath "/models" and mrzModel "mrz" give "/models/mrz.traineddata".
    return fs::path(settings.mrzDataPath) / (settings.mrzModel + ".traineddata");
}

}  // namespace

std::optional<RecognizerConfig::Settings> settingsForZoneModel(const std::string& choice) {
    // The recognizer is set up before its settings are copied; only this unhurried copy is changed
    // below.
    RecognizerConfig::shared().setupRecognizer();
    RecognizerConfig::Settings settings = blackbox::unhurried(RecognizerConfig::shared().settings());
    // An empty choice counts as "own": the configured zone model is kept without checking that its
    // file exists.
    if (choice == "own" || choice.empty()) return settings;
    if (choice == "general") {
        // An empty model name is what describeZoneModel reports as the general model with no zone
        // model.
        settings.mrzModel.clear();
        return settings;
    }
    std::error_code error;
    const fs::path path(choice);
    // The error_code overloads make an unreadable path count as no folder and no file instead of
    // throwing.
    if (fs::is_directory(path, error)) {
        settings.mrzDataPath = path.string();
        settings.mrzModel = "mrz";
    } else if (path.extension() == ".traineddata" && fs::is_regular_file(path, error)) {
        settings.mrzDataPath = path.parent_path().string();
        settings.mrzModel = path.stem().string();
    } else {
        return std::nullopt;
    }
    // Both path kinds end here, so a folder without mrz.traineddata gives nothing.
    if (!fs::is_regular_file(zoneModelFile(settings), error)) return std::nullopt;
    return settings;
}

std::string describeZoneModel(const RecognizerConfig::Settings& settings) {
    std::error_code error;
    // The zone model is named only when it is set and its file exists; otherwise the first
    // language is reported ("none" when the list is empty), with the missing file noted if a model
    // was set.
    if (!settings.mrzModel.empty() && fs::is_regular_file(zoneModelFile(settings), error))
        return "zone model " + zoneModelFile(settings).lexically_normal().string();
    const std::string general = settings.languages.empty() ? "none" : settings.languages.front();
    return std::string("general model \"") + general + "\" held to the zone's characters" +
           (settings.mrzModel.empty() ? ""
                                      : " (no " + zoneModelFile(settings).lexically_normal().string() + ")");
}

std::string zoneModelFromEnvironment(const char* variable) {
    const char* value = std::getenv(variable);
    // An unset variable and an empty one both give "own".
    return value && *value ? value : "own";
}

std::optional<std::vector<RecognizedBlock>> RecordingRecognizer::process(const Image& image) {
    // Lines are gathered before the lock is taken, so recognition never holds it; a recognition
    // that gives no blocks records an empty list instead of keeping the previous lines.
    auto blocks = inner_->process(image);
    std::vector<std::string> lines;
    if (blocks)
        for (const auto& block : *blocks)
            for (const auto& line : block.lines) lines.push_back(line.text);
    std::lock_guard lock(mutex_);
    lastLines_ = std::move(lines);
    return blocks;
}

std::vector<std::string> RecordingRecognizer::lastLines() const {
    std::lock_guard lock(mutex_);
    return lastLines_;
}

void RecorderSlot::set(std::shared_ptr<RecordingRecognizer> recorder) {
    std::lock_guard lock(mutex_);
    recorder_ = std::move(recorder);
}

std::shared_ptr<RecordingRecognizer> RecorderSlot::get() const {
    std::lock_guard lock(mutex_);
    return recorder_;
}

std::vector<std::string> RecorderSlot::lastLines() const {
    auto recorder = get();
    // Empty until the factory has made its first recognizer.
    return recorder ? recorder->lastLines() : std::vector<std::string>{};
}

std::shared_ptr<RecorderSlot> installRecordingRecognizers(const RecognizerConfig::Settings& settings) {
    auto slot = std::make_shared<RecorderSlot>();
    // The lambda captures its own copy of the settings and shares the slot with the caller, so the
    // slot outlives this call.
    setTextRecognizerFactory([settings, slot]() -> std::shared_ptr<TextRecognizer> {
        auto recognizer = std::make_shared<RecordingRecognizer>(makeTesseractRecognizerWith(settings));
        slot->set(recognizer);
        return recognizer;
    });
    return slot;
}

}  // namespace orvid::mrzbb
