#pragma once
#include <chrono>
#include <optional>
#include <string>

namespace orvid {

// What the French identity card's zone gives. The zone has no expiry date and no personal number.
struct ParserRes {
    std::string documentType;
    std::string countryCode;
    std::string surnames;
    std::string givenNames;
    std::string documentNumber;
    std::string nationalityCountryCode;
    std::optional<std::chrono::year_month_day> birthdate;
    std::string sex;
    std::optional<std::chrono::year_month_day> expiryDate;
    std::string personalNumber;
    bool isDocumentNumberValid = false;
    bool isBirthdateValid = false;
    bool allCheckDigitsValid = false;

    bool operator==(const ParserRes&) const = default;
};

}  // namespace orvid
