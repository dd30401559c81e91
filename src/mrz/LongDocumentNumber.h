#pragma once
#include <optional>
#include <string>

#include "mrz/MRZField.h"
#include "mrz/MRZFieldFormatter.h"

namespace orvid {

// A card's document number longer than nine characters: its first nine fill the number's field,
// a filler takes the place of the check digit, and the rest of the number continues at the start
// of the optional data, followed by the check digit and a filler.
struct LongDocumentNumber {
    MRZField number;           // the whole number, checked against the digit closing it
    std::string optionalData;  // the optional data after the number, as text

    // Nothing when the number's check digit is no filler or the optional data does not go on
    // with the number.
    static std::optional<LongDocumentNumber> read(const MRZField& documentNumber,
                                                  const MRZField& optionalData,
                                                  const MRZFieldFormatter& formatter);
};

}  // namespace orvid
