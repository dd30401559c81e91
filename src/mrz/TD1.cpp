/*
 * Cuts a three-line identity-card zone into fields at fixed places and builds the result lazily.
 * The constructor reads each field through the formatter. result() combines the common fields with
 * the personal data and the second data field. allCheckDigitsValid() computes the check once and
 * caches it, which holds because every field is const.
 */
#include "mrz/TD1.h"

#include "mrz/ZoneResult.h"

namespace orvid {

using Type = MRZFieldType;

// Members are initialised in declaration order, so documentNumber and optionalData exist before
// longDocumentNumber reads them. The final check digit is the last of the middle line's 30
// characters, at position 29.
TD1::TD1(const std::vector<std::u32string>& lines, const MRZFieldFormatter& formatter)
    : finalCheckDigit(formatter.field(Type::hash, lines[1], 29, 1).rawValue),
      documentType(formatter.field(Type::documentType, lines[0], 0, 2)),
      countryCode(formatter.field(Type::countryCode, lines[0], 2, 3)),
      documentNumber(formatter.field(Type::documentNumber, lines[0], 5, 9, true)),
      optionalData(formatter.field(Type::optionalData, lines[0], 15, 15)),
      longDocumentNumber(LongDocumentNumber::read(documentNumber, optionalData, formatter)),
      birthdate(formatter.field(Type::birthdate, lines[1], 0, 6, true)),
      sex(formatter.field(Type::sex, lines[1], 7, 1)),
      expiryDate(formatter.field(Type::expiryDate, lines[1], 8, 6, true)),
      nationality(formatter.field(Type::nationality, lines[1], 15, 3)),
      optionalData2(formatter.field(Type::optionalData, lines[1], 18, 11)),
      names(formatter.field(Type::names, lines[2], 0, 30)) {}

const MRZField& TD1::wholeDocumentNumber() const {
    return longDocumentNumber ? longDocumentNumber->number : documentNumber;
}

std::string TD1::personalData() const {
    return longDocumentNumber ? longDocumentNumber->optionalData : mrz::textOf(optionalData);
}

bool TD1::allCheckDigitsValid() const {
    if (!allCheckDigitsValid_) {
        // The composite covers the upper line's number and data and the middle line's dates and
        // second data field. It is compared with the middle line's last character.
        const std::string composite =
            mrz::compositeOf({&documentNumber, &optionalData, &birthdate, &expiryDate, &optionalData2});
        allCheckDigitsValid_ = *wholeDocumentNumber().isValid && *birthdate.isValid && *expiryDate.isValid &&
                               MRZField::isValueValid(composite, finalCheckDigit);
    }
    return *allCheckDigitsValid_;
}

const OrvMRZResult& TD1::result() const {
    if (!result_)
        result_ =
            mrz::zoneResult({documentType, countryCode, names, wholeDocumentNumber(), nationality, birthdate,
                             sex, expiryDate},
                            personalData(), mrz::textOf(optionalData2), std::nullopt, allCheckDigitsValid());
    return *result_;
}

}  // namespace orvid
