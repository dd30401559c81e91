/*
 * Builds a 36-character two-line zone on top of TwoLineZone's shared fields. It adds the second
 * line's data field and, outside visas, a long document number. The result and the check are
 * cached on first use.
 */
#include "mrz/TD2.h"

#include "mrz/MRZString.h"
#include "mrz/ZoneResult.h"

namespace orvid {

using Type = MRZFieldType;

// From position 28, seven characters (28 to 34) leave position 35 for the composite check. A visa
// has no composite, so its data runs eight characters, from 28 to 35.
TD2::TD2(const std::vector<std::u32string>& lines, const MRZFieldFormatter& formatter)
    : TwoLineZone(lines, formatter, lineLength),
      optionalData(formatter.field(Type::optionalData, lines[1], 28, isVisa ? 8 : 7)),
      longDocumentNumber(isVisa ? std::nullopt
                                : LongDocumentNumber::read(documentNumber, optionalData, formatter)) {}

const MRZField& TD2::wholeDocumentNumber() const {
    return longDocumentNumber ? longDocumentNumber->number : documentNumber;
}

std::string TD2::personalData() const {
    return longDocumentNumber ? longDocumentNumber->optionalData : mrz::textOf(optionalData);
}

bool TD2::allCheckDigitsValid() const {
    if (!allCheckDigitsValid_) allCheckDigitsValid_ = checkDigitsValid(wholeDocumentNumber(), optionalData);
    return *allCheckDigitsValid_;
}

const OrvMRZResult& TD2::result() const {
    if (!result_)
        result_ = mrz::zoneResult({documentType, countryCode, names, wholeDocumentNumber(), nationality,
                                   birthdate, sex, expiryDate},
                                  personalData(), std::nullopt, std::nullopt, allCheckDigitsValid());
    return *result_;
}

}  // namespace orvid
