/*
 * Cuts one field out of a decoded zone line, optionally repairs OCR look-alike characters
 * according to the field's kind, and turns the raw text into a typed value. field() is the entry
 * point: it takes the substring and the optional check digit, passes both through correct(), then
 * hands the value to format(). format() dispatches on the kind to the private parsers: names split
 * into two parts, sex as a word, dates as calendar days, and everything else as text with fillers
 * turned into spaces. A date must be six digits; it gets a century prefix and is then validated by
 * parseZoneDate.
 */
#include "mrz/MRZFieldFormatter.h"

#include <utility>

#include "mrz/MRZString.h"
#include "mrz/Utf8.h"
#include "platform/base/CalendarDate.h"

namespace orvid {

namespace {

bool isSixDigits(const std::string& text) {
    if (text.size() != 6) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Reads only the first two characters, so callers must run isSixDigits first; "850312" gives 85.
int twoDigitYear(const std::string& yymmdd) { return (yymmdd[0] - '0') * 10 + (yymmdd[1] - '0'); }

std::string replacingAll(std::string text, std::initializer_list<std::pair<const char*, const char*>> pairs) {
    for (const auto& [target, replacement] : pairs) text = mrz::replace(text, target, replacement);
    return text;
}

}  // namespace

MRZFieldFormatter::MRZFieldFormatter(bool ocrCorrection) : ocrCorrection(ocrCorrection) {}

MRZField MRZFieldFormatter::field(MRZFieldType type, const std::u32string& line, int start, int length,
                                  bool checkDigitFollows) const {
    // substring's last position is inclusive, hence the minus one: start 5 and length 9 cover
    // positions 5 to 13, and the check digit sits at 14. Positions past the line's end give a
    // shorter or empty text rather than an error.
    std::string rawValue = mrz::encodeUtf8(mrz::substring(line, start, start + length - 1));
    std::optional<std::string> checkDigit;
    if (checkDigitFollows) checkDigit = mrz::encodeUtf8(mrz::substring(line, start + length, start + length));
    if (ocrCorrection) {
        rawValue = correct(rawValue, type);
        // The check digit is corrected with the field's own kind, so for dates and hash fields a
        // misread letter becomes a digit.
        if (checkDigit) checkDigit = correct(*checkDigit, type);
    }
    MRZFieldValue value = format(rawValue, type);
    return MRZField(std::move(value), std::move(rawValue), std::move(checkDigit));
}

MRZFieldValue MRZFieldFormatter::format(const std::string& string, MRZFieldType type) const {
    switch (type) {
        case MRZFieldType::names: return names(string);
        case MRZFieldType::birthdate:
            if (auto date = birthdate(string)) return *date;
            return std::monostate{};
        case MRZFieldType::expiryDate:
            if (auto date = expiryDate(string)) return *date;
            return std::monostate{};
        case MRZFieldType::sex:
            if (auto word = sex(string)) return *word;
            return std::monostate{};
        default: return text(string);
    }
}

std::string MRZFieldFormatter::correct(const std::string& string, MRZFieldType fieldType) const {
    switch (fieldType) {
        case MRZFieldType::documentType:
        case MRZFieldType::countryCode:
        case MRZFieldType::names:
        // Letter-only fields have digits turned into their look-alike letters, while date and hash
        // fields get the reverse. Every other kind is returned exactly as read.
        case MRZFieldType::nationality: return replaceDigits(string);
        case MRZFieldType::birthdate:
        case MRZFieldType::expiryDate:
        case MRZFieldType::hash: return replaceLetters(string);
        // A misread "P" is taken as "F" before sex() decides the word.
        case MRZFieldType::sex: return mrz::replace(string, "P", "F");
        default: return string;
    }
}

MRZNames MRZFieldFormatter::names(const std::string& string) const {
    const std::string trimmed = mrz::trimmingFillers(string);
    std::string identifiers[2];
    std::size_t from = 0;
    // Splits at "<<": the text before the first one is the first part, the text up to the next one
    // is the second, and anything after a second "<<" is dropped. "SMITH<<JOHN<PAUL" gives "SMITH"
    // and "JOHN PAUL"; text with no "<<" leaves the second part empty.
    for (int index = 0; index < 2 && from <= trimmed.size(); ++index) {
        const auto separator = trimmed.find("<<", from);
        const auto end = separator == std::string::npos ? trimmed.size() : separator;
        identifiers[index] = mrz::replace(trimmed.substr(from, end - from), "<", " ");
        if (separator == std::string::npos) break;
        from = separator + 2;
    }
    return MRZNames{identifiers[0], identifiers[1]};
}

std::optional<std::string> MRZFieldFormatter::sex(const std::string& string) const {
    if (string == "M") return "MALE";
    if (string == "F") return "FEMALE";
    if (string == "<") return "UNSPECIFIED";
    return std::nullopt;
}

std::optional<std::chrono::year_month_day> MRZFieldFormatter::birthdate(const std::string& string) const {
    if (!isSixDigits(string)) return std::nullopt;
    // A year after the current two-digit year counts as 19xx. With a current year of 2024,
    // "850312" becomes "19850312" and "150312" becomes "20150312".
    return mrz::parseZoneDate(mrz::birthCentury(twoDigitYear(string)) + string);
}

std::optional<std::chrono::year_month_day> MRZFieldFormatter::expiryDate(const std::string& string) const {
    if (!isSixDigits(string)) return std::nullopt;
    // Expiry years pivot at 70: "690101" becomes 2069 and "700101" becomes 1970.
    return mrz::parseZoneDate((twoDigitYear(string) >= 70 ? "19" : "20") + string);
}

std::string MRZFieldFormatter::text(const std::string& string) const {
    return mrz::replace(mrz::trimmingFillers(string), "<", " ");
}

std::string MRZFieldFormatter::replaceDigits(const std::string& string) const {
    return replacingAll(string, {{"0", "O"}, {"1", "I"}, {"2", "Z"}, {"8", "B"}});
}

std::string MRZFieldFormatter::replaceLetters(const std::string& string) const {
    return replacingAll(string,
                        {{"O", "0"}, {"Q", "0"}, {"U", "0"}, {"D", "0"}, {"I", "1"}, {"Z", "2"}, {"B", "8"}});
}

}  // namespace orvid

namespace orvid::mrz {

std::optional<std::chrono::year_month_day> parseZoneDate(const std::string& yyyyMMdd) {
    // Checking for digits first means std::stoi cannot throw. An empty result from
    // CalendarDate::make, as for month 13, yields nothing.
    if (yyyyMMdd.size() != 8) return std::nullopt;
    for (char c : yyyyMMdd)
        if (c < '0' || c > '9') return std::nullopt;
    const int year = std::stoi(yyyyMMdd.substr(0, 4));
    const int month = std::stoi(yyyyMMdd.substr(4, 2));
    const int day = std::stoi(yyyyMMdd.substr(6, 2));
    auto date = CalendarDate::make(year, month, day);
    if (!date) return std::nullopt;
    return std::chrono::year_month_day{std::chrono::year{date->year},
                                       std::chrono::month{unsigned(date->month)},
                                       std::chrono::day{unsigned(date->day)}};
}

std::string birthCentury(int twoDigitYear) {
    // The Gregorian year, whatever calendar the user prefers.
    const int currentTwoDigitYear = CalendarDate::today().year - 2000;
    // With the year 2024 the current value is 24, so 24 gives "20" and 25 gives "19".
    return twoDigitYear > currentTwoDigitYear ? "19" : "20";
}

}  // namespace orvid::mrz
