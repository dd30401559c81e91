#pragma once
#include <chrono>
#include <optional>
#include <string>

namespace orvid {

// The content of one machine-readable zone (TD1, TD2 or TD3). Every field is filled from the
// zone's characters whatever the check digits say; the flags tell which parts hold.
// Texts have their fillers trimmed at both ends and inner fillers turned into blanks.
struct OrvMRZResult {
    std::string documentType;  // "P", "ID", "IR", "V", ...
    std::string countryCode;   // issuing state or organisation
    std::string surnames;      // primary identifier of the holder's name
    std::string givenNames;    // secondary identifier; empty when the zone has none
    std::string documentNumber;
    std::string nationalityCountryCode;
    std::optional<std::chrono::year_month_day> birthdate;   // absent unless six digits naming a real day
    std::optional<std::string> sex;                         // "MALE", "FEMALE" or "UNSPECIFIED"
    std::optional<std::chrono::year_month_day> expiryDate;  // absent as for birthdate
    std::string personalNumber;  // TD3: personal number (visa: optional data); TD2: optional data;
                                 // TD1: optional data of the first line
    std::optional<std::string> personalNumber2;  // TD1: optional data of the second line
    bool isDocumentNumberValid = false;
    bool isBirthdateValid = false;
    bool isExpiryDateValid = false;
    std::optional<bool> isPersonalNumberValid;  // TD3 other than a visa only
    bool allCheckDigitsValid = false;           // the three flags above and the composite check digit

    bool operator==(const OrvMRZResult&) const = default;
};

}  // namespace orvid
