#pragma once
#include <optional>
#include <string>
#include <vector>

#include "mrz/MRZField.h"
#include "mrz/MRZFieldFormatter.h"

namespace orvid {

// What the two-line zones (TD2 and TD3) print at the same places: the first line's type, state
// and names, the second line's number, nationality, dates and sex, and the composite check digit
// in the last place unless the document is a visa.
class TwoLineZone {
public:
    const bool isVisa;
    const std::optional<std::string> finalCheckDigit;
    const MRZField documentType;
    const MRZField countryCode;
    const MRZField names;
    const MRZField documentNumber;
    const MRZField nationality;
    const MRZField birthdate;
    const MRZField sex;
    const MRZField expiryDate;

protected:
    // Exactly two lines of lineLength characters.
    TwoLineZone(const std::vector<std::u32string>& lines, const MRZFieldFormatter& formatter,
                std::size_t lineLength);

    // The number's, the dates' and, unless a visa, the composite check digits; the composite
    // covers the printed number, the dates and the second line's data field after them.
    bool checkDigitsValid(const MRZField& wholeNumber, const MRZField& dataField) const;
};

}  // namespace orvid
