/*
 * Builds the selfie screen's configuration for one language from the loaded one: the active face
 * checks with their settings and their texts in that language, plus the face service's settings
 * and texts.
 */
#include "selfie/SelfieConfiguration.h"

namespace orvid {

namespace {

// Returns the value stored under key, or fallback when the key is absent; the map itself is never
// changed.
template <typename Map>
typename Map::mapped_type valueOr(const Map& map, const std::string& key,
                                  typename Map::mapped_type fallback) {
    const auto found = map.find(key);
    return found == map.end() ? fallback : found->second;
}

}  // namespace

SelfieConfiguration SelfieConfiguration::fromLoaded(const LoadedConfiguration& loaded,
                                                    const std::string& lang) {
    const LoadedConfiguration::FaceChecks& checks = loaded.faceChecks;
    const auto checkTexts = valueOr(checks.checkTexts, lang, {});
    SelfieConfiguration configuration;
    configuration.activeChecks = checks.active;
    for (const std::string& check : configuration.activeChecks) {
        // Each active check gets an entry in both maps, even with no settings (empty string) or no
        // texts in this language (empty texts).
        configuration.checkConfigs[check] = valueOr(checks.configs, check, "");
        configuration.checkTexts[check] = valueOr(checkTexts, check, {});
    }
    configuration.serviceConfig = loaded.faceServiceConfig;
    if (const auto texts = checks.serviceTexts.find(lang); texts != checks.serviceTexts.end())
        configuration.serviceTexts = texts->second;
    return configuration;
}

}  // namespace orvid
