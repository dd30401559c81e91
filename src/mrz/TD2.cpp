#include "mrz/TD2.h"

#include "mrz/MRZString.h"
#include "mrz/ZoneResult.h"

namespace orvid {

using Type = MRZFieldType;

TD2::TD2(const std::vector<std::u32string>& lines, const MRZFieldFormatter& formatter)
    : isVisa(mrz::startsWithVisaCode(lines[0])),
      finalCheckDigit(isVisa ? std::nullopt
                             : std::optional<std::string>(formatter.field(Type::hash, lines[1], 35, 1).rawValue)),
      documentType(formatter.field(Type::documentType, lines[0], 0, 2)),
      countryCode(formatter.field(Type::countryCode, lines[0], 2, 3)),
      names(formatter.field(Type::names, lines[0], 5, 31)),
      documentNumber(formatter.field(Type::documentNumber, lines[1], 0, 9, true)),
      nationality(formatter.field(Type::nationality, lines[1], 10, 3)),
      birthdate(formatter.field(Type::birthdate, lines[1], 13, 6, true)),
      sex(formatter.field(Type::sex, lines[1], 20, 1)),
      expiryDate(formatter.field(Type::expiryDate, lines[1], 21, 6, true)),
      optionalData(formatter.field(Type::optionalData, lines[1], 28, isVisa ? 8 : 7)),
      longDocumentNumber(isVisa ? std::nullopt : LongDocumentNumber::read(documentNumber, optionalData, formatter)) {}

const MRZField& TD2::wholeDocumentNumber() const {
    return longDocumentNumber ? longDocumentNumber->number : documentNumber;
}

std::string TD2::personalData() const {
    return longDocumentNumber ? longDocumentNumber->optionalData : mrz::textOf(optionalData);
}

bool TD2::allCheckDigitsValid() const {
    if (!allCheckDigitsValid_) {
        bool valid = *wholeDocumentNumber().isValid && *birthdate.isValid && *expiryDate.isValid;
        if (finalCheckDigit)
            valid = valid && MRZField::isValueValid(
                                 mrz::compositeOf({&documentNumber, &birthdate, &expiryDate, &optionalData}),
                                 *finalCheckDigit);
        allCheckDigitsValid_ = valid;
    }
    return *allCheckDigitsValid_;
}

const OrvMRZResult& TD2::result() const {
    if (!result_) result_ = mrz::zoneResult({documentType, countryCode, names, wholeDocumentNumber(), nationality, birthdate, sex,
                                   expiryDate},
                                  personalData(), std::nullopt, std::nullopt, allCheckDigitsValid());
    return *result_;
}

}  // namespace orvid
