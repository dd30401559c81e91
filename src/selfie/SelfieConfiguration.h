#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/LoadedConfiguration.h"

namespace orvid {

// What a loaded configuration holds for the selfie service (product "02", service "01") in one
// language: the raw material of a selfie session's set-up.
struct SelfieConfiguration {
    static constexpr const char* productId = "02";
    static constexpr const char* serviceId = "01";

    // The service's active checks, in stored order.
    std::vector<std::string> activeChecks;
    // The JSON text of each active check's configuration ("" when it has none).
    std::map<std::string, std::string> checkConfigs;
    // The JSON text of the service's configuration ("" when it has none).
    std::string serviceConfig;
    // The service's texts in the language, in text-id order; nothing when there are none.
    std::optional<std::vector<std::string>> serviceTexts;
    // Each active check's texts in the language, in text-number order.
    std::map<std::string, std::optional<std::vector<std::string>>> checkTexts;

    // Takes it from the configuration a run loaded.
    static SelfieConfiguration fromLoaded(const LoadedConfiguration& loaded, const std::string& lang);
};

}  // namespace orvid
