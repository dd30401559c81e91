/*
 * Reads the fields that TD2 and TD3 place alike and checks the digits they share. Only the line
 * length changes the width of the names and where the composite check sits.
 */
#include "mrz/TwoLineZone.h"

#include "mrz/MRZString.h"

namespace orvid {

using Type = MRZFieldType;

// isVisa is declared first so that finalCheckDigit can test it. The names fill the upper line
// after 5 characters of type and state: 39 characters for a 44-character line, 31 for a
// 36-character one. The composite sits at 43 or 35.
TwoLineZone::TwoLineZone(const std::vector<std::u32string>& lines, const MRZFieldFormatter& formatter,
                         std::size_t lineLength)
    : isVisa(mrz::startsWithVisaCode(lines[0])),
      finalCheckDigit(isVisa ? std::nullopt
                             : std::optional<std::string>(
                                   formatter.field(Type::hash, lines[1], lineLength - 1, 1).rawValue)),
      documentType(formatter.field(Type::documentType, lines[0], 0, 2)),
      countryCode(formatter.field(Type::countryCode, lines[0], 2, 3)),
      names(formatter.field(Type::names, lines[0], 5, lineLength - 5)),
      documentNumber(formatter.field(Type::documentNumber, lines[1], 0, 9, true)),
      nationality(formatter.field(Type::nationality, lines[1], 10, 3)),
      birthdate(formatter.field(Type::birthdate, lines[1], 13, 6, true)),
      sex(formatter.field(Type::sex, lines[1], 20, 1)),
      expiryDate(formatter.field(Type::expiryDate, lines[1], 21, 6, true)) {}

bool TwoLineZone::checkDigitsValid(const MRZField& wholeNumber, const MRZField& dataField) const {
    const bool valid = *wholeNumber.isValid && *birthdate.isValid && *expiryDate.isValid;
    // A failed field check ends the test. A visa, which has no composite, passes on the field
    // checks alone.
    if (!valid || !finalCheckDigit) return valid;
    return MRZField::isValueValid(mrz::compositeOf({&documentNumber, &birthdate, &expiryDate, &dataField}),
                                  *finalCheckDigit);
}

}  // namespace orvid
