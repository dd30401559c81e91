#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvid {

// What a run sends its data with: the addresses of the configuration it loaded and the token it
// loaded it with, and the selfie moves it presents. Taken when the configuration is loaded and kept
// by each session, so that another process (or another load in this one) storing its own
// configuration meanwhile can neither redirect this run's uploads nor change its moves.
struct LoadedConfiguration {
    // The selfie service's checks (its moves) with their configurations and texts.
    struct FaceChecks {
        // The active checks in stored order.
        std::vector<std::string> active;
        // Each check's configuration (JSON text), by check.
        std::map<std::string, std::string> configs;
        // The service's texts by language, in text-number order.
        std::map<std::string, std::vector<std::string>> serviceTexts;
        // Each check's texts by language, then by check, in text-number order.
        std::map<std::string, std::map<std::string, std::vector<std::string>>> checkTexts;
    };

    static constexpr const char* kDocumentProduct = "01";
    static constexpr const char* kFaceProduct = "02";
    static constexpr const char* kFaceService = "01";

    // The timestamp of the configuration, as the parameters request sends it.
    std::string timestamp;
    // Whether a configuration is stored at all: without one, the timestamp is a run of zeros.
    bool stored = false;
    std::string token;
    // The document product's log address; nothing when the configuration has no such product.
    std::optional<std::string> documentLogUrl;
    // The JSON text of the selfie service's configuration ("" when it has none).
    std::string faceServiceConfig;
    FaceChecks faceChecks;

    // The stored configuration, read in one statement, with the token in force now.
    static LoadedConfiguration fromStore();

    // What a new session sends with: the configuration this process loaded last or, when it
    // loaded none, the stored one.
    static std::shared_ptr<const LoadedConfiguration> forSession();
};

}  // namespace orvid
