#pragma once
#include <chrono>
#include <initializer_list>
#include <optional>
#include <string>
#include <variant>

namespace orvid {

// The holder's name as a zone gives it: primary and secondary identifiers.
struct MRZNames {
    std::string primary;
    std::string secondary;
    bool operator==(const MRZNames&) const = default;
};

// A formatted field value: absent, a text, a pair of names or a date.
using MRZFieldValue = std::variant<std::monostate, std::string, MRZNames, std::chrono::year_month_day>;

// One field cut from a zone line: its formatted value, the corrected characters and the check
// digit that follows it, if any. The check-digit verdict is independent of the value: six digits
// can pass their check digit and still name no real day.
class MRZField {
public:
    MRZField(MRZFieldValue value, std::string rawValue, std::optional<std::string> checkDigit);

    const MRZFieldValue value;
    const std::string rawValue;
    const std::optional<std::string> checkDigit;
    const std::optional<bool> isValid;

    // The 7-3-1 weighted check of a value against its check digit. A filler as check digit
    // stands for a value of fillers only.
    static bool isValueValid(const std::string& value, const std::string& checkDigit);

    std::optional<std::string> text() const;
    std::optional<MRZNames> names() const;
    std::optional<std::chrono::year_month_day> date() const;
};

}  // namespace orvid

namespace orvid::mrz {

// The text a composite check digit covers: each field's characters followed by its own check
// digit when it has one.
std::string compositeOf(std::initializer_list<const MRZField*> fields);
// The text of a field (fillers trimmed), or the empty text when the value is no text.
std::string textOf(const MRZField& field);

}  // namespace orvid::mrz
