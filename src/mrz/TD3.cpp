#include "mrz/TD3.h"

#include "mrz/MRZString.h"
#include "mrz/ZoneResult.h"

namespace orvid {

using Type = MRZFieldType;

TD3::TD3(const std::vector<std::u32string>& lines, const MRZFieldFormatter& formatter)
    : isVisa(mrz::startsWithVisaCode(lines[0])),
      finalCheckDigit(isVisa ? std::nullopt
                             : std::optional<std::string>(formatter.field(Type::hash, lines[1], 43, 1).rawValue)),
      documentType(formatter.field(Type::documentType, lines[0], 0, 2)),
      countryCode(formatter.field(Type::countryCode, lines[0], 2, 3)),
      names(formatter.field(Type::names, lines[0], 5, 39)),
      documentNumber(formatter.field(Type::documentNumber, lines[1], 0, 9, true)),
      nationality(formatter.field(Type::nationality, lines[1], 10, 3)),
      birthdate(formatter.field(Type::birthdate, lines[1], 13, 6, true)),
      sex(formatter.field(Type::sex, lines[1], 20, 1)),
      expiryDate(formatter.field(Type::expiryDate, lines[1], 21, 6, true)),
      personalNumber(isVisa ? formatter.field(Type::optionalData, lines[1], 28, 16)
                            : formatter.field(Type::personalNumber, lines[1], 28, 14, true)) {}

bool TD3::allCheckDigitsValid() const {
    if (!allCheckDigitsValid_) {
        bool valid = *documentNumber.isValid && *birthdate.isValid && *expiryDate.isValid;
        if (finalCheckDigit)
            valid = valid && MRZField::isValueValid(
                                 mrz::compositeOf({&documentNumber, &birthdate, &expiryDate, &personalNumber}),
                                 *finalCheckDigit);
        allCheckDigitsValid_ = valid;
    }
    return *allCheckDigitsValid_;
}

const OrvMRZResult& TD3::result() const {
    if (!result_) result_ = mrz::zoneResult({documentType, countryCode, names, documentNumber, nationality, birthdate, sex, expiryDate},
                                  mrz::textOf(personalNumber), std::nullopt, personalNumber.isValid,
                                  allCheckDigitsValid());
    return *result_;
}

}  // namespace orvid
