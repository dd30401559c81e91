/*
 * Holds one zone field and judges its check digit. The constructor computes isValid once from the
 * raw characters, and only when a check digit is present, so a field without one has no verdict.
 * The check sums each character's value times the cycling weights 7, 3, 1, modulo 10. The helpers
 * at the end build the text a composite digit covers and read a field's text.
 */
#include "mrz/MRZField.h"

#include <algorithm>

#include "mrz/MRZString.h"

namespace orvid {

namespace {

constexpr int kWeights[] = {7, 3, 1};

// A check digit written as a decimal number; anything else (a letter, a filler) is none.
std::optional<int> decimalNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = std::min(value * 10 + (c - '0'), 1000);  // only the comparison with a sum mod 10 matters
    }
    return value;
}

// The value of one zone character in the weighted sum; none for a character outside the zone.
std::optional<int> characterValue(char c) {
    // Letters count from 10: 'A' (65) is 10 and 'Z' is 35.
    if (c >= 'A' && c <= 'Z') return c - 55;
    if (c >= '0' && c <= '9') return c - '0';
    if (c == '<') return 0;
    return std::nullopt;
}

}  // namespace

MRZField::MRZField(MRZFieldValue value, std::string rawValue, std::optional<std::string> checkDigit)
    : value(std::move(value)),
      rawValue(std::move(rawValue)),
      checkDigit(std::move(checkDigit)),
      isValid(this->checkDigit ? std::optional<bool>(isValueValid(this->rawValue, *this->checkDigit))
                               : std::nullopt) {}

bool MRZField::isValueValid(const std::string& value, const std::string& checkDigit) {
    if (auto number = decimalNumber(checkDigit)) {
        int total = 0;
        for (std::size_t i = 0; i < value.size(); ++i) {
            auto characterWorth = characterValue(value[i]);
            // A single character outside the zone fails the whole check.
            if (!characterWorth) return false;
            // Reducing at each step keeps the total below 10. For "AB" it is 10*7 + 11*3 = 103, so
            // the check digit 3 holds.
            total = (total + *characterWorth * kWeights[i % 3]) % 10;
        }
        return total == *number;
    }
    // Any other check digit that is not a decimal number fails.
    if (checkDigit == "<") return mrz::trimmingFillers(value).empty();
    return false;
}

std::optional<std::string> MRZField::text() const {
    if (auto text = std::get_if<std::string>(&value)) return *text;
    return std::nullopt;
}

std::optional<MRZNames> MRZField::names() const {
    if (auto names = std::get_if<MRZNames>(&value)) return *names;
    return std::nullopt;
}

std::optional<std::chrono::year_month_day> MRZField::date() const {
    if (auto date = std::get_if<std::chrono::year_month_day>(&value)) return *date;
    return std::nullopt;
}

}  // namespace orvid

namespace orvid::mrz {

std::string compositeOf(std::initializer_list<const MRZField*> fields) {
    std::string composite;
    for (const MRZField* field : fields) {
        composite += field->rawValue;
        // For a field "ABC" with check digit "5", the composite gains "ABC5"; a field without one
        // adds its characters alone.
        if (field->checkDigit) composite += *field->checkDigit;
    }
    return composite;
}

// A name or date field gives the empty text here, the same as an empty text field.
std::string textOf(const MRZField& field) { return field.text().value_or(std::string()); }

}  // namespace orvid::mrz
