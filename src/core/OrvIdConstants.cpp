/*
 * Returns the speech locale that voiceLang lists for an interface language, or kFallbackVoice for
 * any language it does not list.
 */
#include "core/OrvIdConstants.h"

namespace orvid {

std::string OrvIdConstants::voiceFor(const std::string& language) {
    auto found = voiceLang.find(language);
    return found != voiceLang.end() ? found->second : kFallbackVoice;
}

}  // namespace orvid
