#pragma once

namespace orvid {

// The kinds of zone field; each kind has its own OCR corrections and value format.
enum class MRZFieldType {
    documentType,
    countryCode,
    names,
    documentNumber,
    nationality,
    birthdate,
    sex,
    expiryDate,
    personalNumber,
    optionalData,
    hash,
};

}  // namespace orvid
