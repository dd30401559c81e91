#pragma once
#include <optional>
#include <string>
#include <vector>

#include "mrz/MRZField.h"
#include "mrz/MRZFieldFormatter.h"
#include "mrz/TwoLineZone.h"
#include "orvid/OrvMRZResult.h"

namespace orvid {

// Two lines of 44 characters (passports). A visa (line 1 begins with "V") carries 16 characters
// of optional data without check digits in place of the personal number and the composite check.
class TD3 : public TwoLineZone {
public:
    static constexpr std::size_t lineLength = 44;

    // Exactly two lines of lineLength characters.
    TD3(const std::vector<std::u32string>& lines, const MRZFieldFormatter& formatter);

    const MRZField personalNumber;

    const OrvMRZResult& result() const;

private:
    bool allCheckDigitsValid() const;

    mutable std::optional<bool> allCheckDigitsValid_;
    mutable std::optional<OrvMRZResult> result_;
};

}  // namespace orvid
