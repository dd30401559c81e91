/*
 * Builds a selfie session's set-up from one language's SelfieConfiguration in three passes that
 * all fill the same SelfieSessionSetup. readMoves keeps the active checks that are move codes and
 * their tries, readService takes the matching address and the security counts, and readTexts takes
 * the first text of the service and of each move. readTexts must run after readMoves because it
 * walks moveList. Counts arrive as JSON texts and are parsed by configurationInteger.
 */
#include "selfie/SelfieSessionSetup.h"

#include <cctype>
#include <climits>
#include <nlohmann/json.hpp>

#include "core/dataUtils.h"
#include "selfie/SelfieMoves.h"

namespace orvid {

namespace {

bool holdsOnlyTexts(const nlohmann::json& object) {
    if (!object.is_object()) return false;
    for (const auto& value : object)
        if (!value.is_string()) return false;
    return true;
}

// Replaces `target` with the integer under `key` when the object has it.
void readCount(const nlohmann::json& object, const char* key, int& target) {
    // Only called on objects that holdsOnlyTexts accepted, so the value found is a string and
    // get<std::string> holds.
    const auto it = object.find(key);
    if (it != object.end()) target = SelfieSessionSetup::configurationInteger(it->get<std::string>());
}

std::string firstTextOr(const std::optional<std::vector<std::string>>& texts, const std::string& fallback) {
    return texts && !texts->empty() ? texts->front() : fallback;
}

void readMoves(const SelfieConfiguration& configuration, SelfieSessionSetup& setup) {
    for (const std::string& check : configuration.activeChecks) {
        if (!isMoveCode(check)) continue;
        setup.moveList.push_back(check);
        // A check listed twice reaches here twice: operator[] reuses its entry, resets it to
        // kDefaultTries and reads it again.
        int& tries = setup.cheksParams[check];
        tries = SelfieSessionSetup::kDefaultTries;
        const auto config = configuration.checkConfigs.find(check);
        if (config == configuration.checkConfigs.end()) continue;
        const nlohmann::json object = dataUtils::shared().string2json(config->second);
        // When the configuration holds any non-text value, the move keeps kDefaultTries.
        if (holdsOnlyTexts(object)) readCount(object, "numberOfallowedRepetitions", tries);
    }
}

void readTexts(const SelfieConfiguration& configuration, SelfieSessionSetup& setup) {
    if (configuration.serviceTexts && !configuration.serviceTexts->empty())
        setup.msg_service = configuration.serviceTexts->front();
    for (const std::string& move : setup.moveList) {
        const auto texts = configuration.checkTexts.find(move);
        // Gives "" when the move has no text entry, or its list is absent or empty.
        setup.msg_move[move] = texts == configuration.checkTexts.end() ? "" : firstTextOr(texts->second, "");
    }
}

void readService(const SelfieConfiguration& configuration, const std::string& builtInMatchingUrl,
                 SelfieSessionSetup& setup) {
    const nlohmann::json service = dataUtils::shared().string2json(configuration.serviceConfig);
    const auto url = service.find("matching_multiple_api_url");
    const bool urlIsText = url != service.end() && url->is_string();
    // A missing or non-string entry falls back to builtInMatchingUrl.
    setup.matchingApiUrl = urlIsText ? url->get<std::string>() : builtInMatchingUrl;
    const auto security = service.find("security");
    if (security == service.end() || !holdsOnlyTexts(*security)) return;
    readCount(*security, "NumberOfChecks", setup.nbrAntispoofingChecks);
    readCount(*security, "numberOfToleratedCheks", setup.maxAttempt);
}

}  // namespace

SelfieSessionSetup SelfieSessionSetup::from(const SelfieConfiguration& configuration,
                                            const std::string& builtInMatchingUrl) {
    SelfieSessionSetup setup;
    readMoves(configuration, setup);
    readService(configuration, builtInMatchingUrl, setup);
    readTexts(configuration, setup);
    return setup;
}

SelfieSessionSetup SelfieSessionSetup::read(const std::string& lang, const std::string& builtInMatchingUrl,
                                            const LoadedConfiguration& loaded) {
    return from(SelfieConfiguration::fromLoaded(loaded, lang), builtInMatchingUrl);
}

int SelfieSessionSetup::configurationInteger(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    long long value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        value = value * 10 + (text[at] - '0');
        // The stop lies one past INT_MAX, so "-2147483648" still reaches INT_MIN exactly. Example:
        // "99999999999" stops once its tenth digit makes 9999999999, which then clamps to INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1) break;  // beyond int either way
    }
    // Example: " -12ab" skips the space, takes the sign, reads 12 and stops at 'a', giving -12.
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace orvid
