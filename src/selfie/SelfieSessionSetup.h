#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/LoadedConfiguration.h"
#include "selfie/SelfieConfiguration.h"

namespace orvid {

// What the selfie screen's set-up takes from the configuration for one session: the moves with
// their tries, the texts, the counts and the face-matching address.
struct SelfieSessionSetup {
    static constexpr int kDefaultTries = 1;
    static constexpr int kDefaultNumberOfChecks = 1;
    static constexpr int kDefaultToleratedChecks = 3;

    // The configured moves in the configuration's order; a check listed twice is here twice.
    std::vector<std::string> moveList;
    // Tries per move ("numberOfallowedRepetitions" of the move's check).
    std::map<std::string, int> cheksParams;
    // Text shown and spoken for each move ("" when the language has none).
    std::map<std::string, std::string> msg_move;
    // The service's general instruction; nothing when the language has none (the screen then
    // keeps the previous one).
    std::optional<std::string> msg_service;
    // "matching_multiple_api_url" of the service when it is a text, else the built-in address.
    std::string matchingApiUrl;
    // Moves to pass ("NumberOfChecks") and moves tolerated ("numberOfToleratedCheks"), both in the
    // service's "security" object.
    int nbrAntispoofingChecks = kDefaultNumberOfChecks;
    int maxAttempt = kDefaultToleratedChecks;

    // Counts are read only from configuration objects whose values are all texts: an object
    // holding any other value (a JSON number, for instance) is ignored and the defaults hold.
    static SelfieSessionSetup from(const SelfieConfiguration& configuration,
                                   const std::string& builtInMatchingUrl);
    // The same from the configuration the session's run loaded, in the language: another run
    // storing its own meanwhile changes neither the moves nor their texts.
    static SelfieSessionSetup read(const std::string& lang, const std::string& builtInMatchingUrl,
                                   const LoadedConfiguration& loaded);

    // An integer written as text: leading white space skipped, an optional sign, then the decimal
    // digits that follow; 0 when the text does not begin with a number. Clamped to the int range.
    static int configurationInteger(const std::string& text);
};

}  // namespace orvid
