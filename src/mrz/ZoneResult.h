#pragma once
#include <optional>
#include <string>

#include "mrz/MRZField.h"
#include "orvid/OrvMRZResult.h"

namespace orvid::mrz {

// The fields every ICAO layout holds, wherever it places them.
struct CommonZoneFields {
    const MRZField& documentType;
    const MRZField& countryCode;
    const MRZField& names;
    const MRZField& documentNumber;
    const MRZField& nationality;
    const MRZField& birthdate;
    const MRZField& sex;
    const MRZField& expiryDate;
};

// What the parser hands to the host for a zone: the common fields, the layout's personal data
// and the flags of its check digits.
OrvMRZResult zoneResult(const CommonZoneFields& zone, std::string personalNumber,
                        std::optional<std::string> personalNumber2, std::optional<bool> isPersonalNumberValid,
                        bool allCheckDigitsValid);

}  // namespace orvid::mrz
