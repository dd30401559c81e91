/*
 * Keeps the recognizer settings and the host resource directory in file-scope state guarded by one
 * mutex, with an atomic flag recording whether setup has run; shared() hands out one lazily built
 * instance.
 */
#include "platform/RecognizerConfig.h"

#include <atomic>
#include <mutex>

namespace orvid {

namespace {
std::mutex configMutex;
std::string hostResourceDirectory;
std::once_flag configured;
std::atomic<bool> isSet{false};
RecognizerConfig::Settings current{"/usr/share/tesseract-ocr/5/tessdata", {"eng", "fra"}, 3, ""};
}  // namespace

RecognizerConfig& RecognizerConfig::shared() {
    static RecognizerConfig config;
    return config;
}

void RecognizerConfig::setupRecognizer() {
    // call_once lets only the first call set the flag, even when several threads call at the same
    // moment.
    std::call_once(configured, [] { isSet = true; });
}

bool RecognizerConfig::isConfigured() const { return isSet; }

RecognizerConfig::Settings RecognizerConfig::settings() const {
    std::lock_guard lock(configMutex);
    return current;
}

void RecognizerConfig::setHostResourceDirectory(std::string directory) {
    std::lock_guard lock(configMutex);
    hostResourceDirectory = std::move(directory);
}

}  // namespace orvid
