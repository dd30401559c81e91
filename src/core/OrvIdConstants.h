#pragma once
#include <map>
#include <string>

namespace orvid {

struct OrvIdConstants {
    // Interface language to speech locale; callers use kFallbackVoice for any other language.
    static inline const std::map<std::string, std::string> voiceLang{
        {"fra", "fr-FR"}, {"ara", "ar-AR"}, {"eng", "en-EN"}};
    static constexpr const char* kFallbackVoice = "fr-FR";

    // voiceLang's locale for the language, or the fallback.
    static std::string voiceFor(const std::string& language);
};

}  // namespace orvid
