/*
 * Declares the three-line zone, its fields read at fixed positions, and two caches that the const
 * methods fill on first use.
 */
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "mrz/LongDocumentNumber.h"
#include "mrz/MRZField.h"
#include "mrz/MRZFieldFormatter.h"
#include "orvid/OrvMRZResult.h"

namespace orvid {

// Three lines of 30 characters (identity cards). No visa variant.
class TD1 {
public:
    static constexpr std::size_t lineLength = 30;

    // Exactly three lines of lineLength characters.
    TD1(const std::vector<std::u32string>& lines, const MRZFieldFormatter& formatter);

    const std::string finalCheckDigit;
    const MRZField documentType;
    const MRZField countryCode;
    const MRZField documentNumber;
    const MRZField optionalData;
    // It is declared after documentNumber and optionalData because its initialiser reads them;
    // moving it above them would read fields not yet built.
    const std::optional<LongDocumentNumber> longDocumentNumber;
    const MRZField birthdate;
    const MRZField sex;
    const MRZField expiryDate;
    const MRZField nationality;
    const MRZField optionalData2;
    const MRZField names;

    const OrvMRZResult& result() const;

private:
    bool allCheckDigitsValid() const;
    const MRZField& wholeDocumentNumber() const;
    std::string personalData() const;

    // These are mutable so that the const result() and allCheckDigitsValid() can fill them once;
    // they stay empty until the first call.
    mutable std::optional<bool> allCheckDigitsValid_;
    mutable std::optional<OrvMRZResult> result_;
};

}  // namespace orvid
