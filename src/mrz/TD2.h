#pragma once
#include <optional>
#include <string>
#include <vector>

#include "mrz/LongDocumentNumber.h"
#include "mrz/MRZField.h"
#include "mrz/MRZFieldFormatter.h"
#include "mrz/TwoLineZone.h"
#include "orvid/OrvMRZResult.h"

namespace orvid {

// Two lines of 36 characters. A visa (line 1 begins with "V") carries one more character of
// optional data in place of the composite check digit.
class TD2 : public TwoLineZone {
public:
    static constexpr std::size_t lineLength = 36;

    // Exactly two lines of lineLength characters.
    TD2(const std::vector<std::u32string>& lines, const MRZFieldFormatter& formatter);

    const MRZField optionalData;
    const std::optional<LongDocumentNumber> longDocumentNumber;  // never on a visa

    const OrvMRZResult& result() const;

private:
    bool allCheckDigitsValid() const;
    const MRZField& wholeDocumentNumber() const;
    std::string personalData() const;

    mutable std::optional<bool> allCheckDigitsValid_;
    mutable std::optional<OrvMRZResult> result_;
};

}  // namespace orvid
