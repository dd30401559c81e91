// libFuzzer target over the recognizer's configuration file: any text gives settings within their
// ranges; what cannot be used is reported and the built-in value kept.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text/RecognizerConfig.h"

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> problems;
    const auto settings = orvid::RecognizerConfig::parse(text, "/opt/orvid/share", &problems);

    require(!settings.languages.empty());
    for (const auto& language : settings.languages) require(!language.empty());
    require(settings.pageSegmentation >= 1 && settings.pageSegmentation <= 13 &&
            settings.pageSegmentation != 2);
    require(settings.threads >= 0 && settings.threads <= 64);
    require(settings.minConfidence >= 0 && settings.minConfidence <= 100);
    require(settings.wideGap > 0 && settings.wideGap <= 1000);
    for (const auto& problem : problems) require(problem.rfind("line ", 0) == 0);

    // Without a problem list the settings are the same.
    const auto quiet = orvid::RecognizerConfig::parse(text, "/opt/orvid/share");
    require(quiet.languageList() == settings.languageList() && quiet.dataPath == settings.dataPath &&
            quiet.mrzModel == settings.mrzModel && quiet.threads == settings.threads);
    return 0;
}
