/*
 * Builds a 44-character two-line passport or visa zone from TwoLineZone, adding the personal
 * number and caching the result and the check.
 */
#include "mrz/TD3.h"

#include "mrz/MRZString.h"
#include "mrz/ZoneResult.h"

namespace orvid {

using Type = MRZFieldType;

TD3::TD3(const std::vector<std::u32string>& lines, const MRZFieldFormatter& formatter)
    : TwoLineZone(lines, formatter, lineLength),
      personalNumber(isVisa ? formatter.field(Type::optionalData, lines[1], 28, 16)
                            : formatter.field(Type::personalNumber, lines[1], 28, 14, true)) {}

bool TD3::allCheckDigitsValid() const {
    if (!allCheckDigitsValid_) allCheckDigitsValid_ = checkDigitsValid(documentNumber, personalNumber);
    return *allCheckDigitsValid_;
}

const OrvMRZResult& TD3::result() const {
    if (!result_)
        result_ = mrz::zoneResult(
            {documentType, countryCode, names, documentNumber, nationality, birthdate, sex, expiryDate},
            mrz::textOf(personalNumber), std::nullopt, personalNumber.isValid, allCheckDigitsValid());
    return *result_;
}

}  // namespace orvid
