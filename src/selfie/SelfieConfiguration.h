#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvid {

// What the parameter store holds for the selfie service (product "02", service "01") in one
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
    // The service's texts in the language, in text-id order; nothing when the store cannot be read.
    std::optional<std::vector<std::string>> serviceTexts;
    // Each active check's texts in the language, in text-number order.
    std::map<std::string, std::optional<std::vector<std::string>>> checkTexts;

    // Reads it from the process's parameter store.
    static SelfieConfiguration fromParameterStore(const std::string& lang);
};

}  // namespace orvid
