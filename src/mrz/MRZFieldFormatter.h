#pragma once
#include <chrono>
#include <optional>
#include <string>

#include "mrz/MRZField.h"
#include "mrz/MRZFieldType.h"

namespace orvid {

// Cuts fields out of zone lines, repairs the character confusions typical of text recognition
// for each kind of field, formats the value and runs the check digit.
class MRZFieldFormatter {
public:
    explicit MRZFieldFormatter(bool ocrCorrection);

    const bool ocrCorrection;

    // The field of the given kind at [start, start + length) of the line; with checkDigitFollows,
    // the character right after it is its check digit. The line is in characters (code points).
    MRZField field(MRZFieldType type, const std::u32string& line, int start, int length,
                   bool checkDigitFollows = false) const;
    MRZFieldValue format(const std::string& string, MRZFieldType type) const;
    std::string correct(const std::string& string, MRZFieldType fieldType) const;

private:
    MRZNames names(const std::string& string) const;
    std::optional<std::string> sex(const std::string& string) const;
    std::optional<std::chrono::year_month_day> birthdate(const std::string& string) const;
    std::optional<std::chrono::year_month_day> expiryDate(const std::string& string) const;
    std::string text(const std::string& string) const;
    std::string replaceDigits(const std::string& string) const;
    std::string replaceLetters(const std::string& string) const;
};

}  // namespace orvid

namespace orvid::mrz {

// A "yyyyMMdd" text of eight ASCII digits naming a real Gregorian day; nothing otherwise.
std::optional<std::chrono::year_month_day> parseZoneDate(const std::string& yyyyMMdd);
// The century of a two-digit birth year: never after the current year.
std::string birthCentury(int twoDigitYear);

}  // namespace orvid::mrz
