/*
 * Parses the French identity card's own two-line zone into a ParserRes. parseFrIdMrz decodes both
 * lines to code points and cuts fields by position with mySubStr. It tests check digits with
 * checkDigits against the strVal table built once in the constructor. Dates go through getDate and
 * names through names. Apart from that table the parser keeps no state, so every call depends only
 * on its input lines.
 */
#include "mrz/customMrzParser.h"

#include "mrz/MRZFieldFormatter.h"
#include "mrz/Utf8.h"

namespace orvid {

namespace {

std::map<char32_t, float> zoneCharacterValues() {
    std::map<char32_t, float> values;
    for (char32_t c = U'0'; c <= U'9'; ++c) values[c] = static_cast<float>(c - U'0');
    for (char32_t c = U'A'; c <= U'Z'; ++c) values[c] = static_cast<float>(c - U'A' + 10);
    values[U'<'] = 0;
    return values;
}

bool isWhiteSpace(char32_t c) {
    // Covers the ASCII controls 9 to 13, space, NEL, no-break space, the Unicode space separators,
    // and the line and paragraph separators.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

}  // namespace

customMrzParser& customMrzParser::shared() {
    // The instance is built once, on the first call.
    static customMrzParser instance;
    return instance;
}

customMrzParser::customMrzParser() : strVal(zoneCharacterValues()) {}

std::optional<ParserRes> customMrzParser::parseFrIdMrz(const std::vector<std::string>& mrzLines) const {
    if (mrzLines.size() < 2) return std::nullopt;
    const auto line1 = mrz::decodeUtf8(mrzLines[0]);
    const auto line2 = mrz::decodeUtf8(mrzLines[1]);
    // The first line may be longer than 30 characters. Only positions below 30 are cut from it,
    // but all of it enters the final check.
    if (!line1 || !line2 || line2->size() != 36 || line1->size() < 30) return std::nullopt;

    ParserRes result;
    result.countryCode = "FRA";
    result.documentType = "ID";
    const std::u32string documentNumber = mySubStr(*line2, 0, 12);
    result.documentNumber = mrz::encodeUtf8(documentNumber);
    result.isDocumentNumberValid = checkDigits(documentNumber, mySubStr(*line2, 12, 13));
    result.surnames = names(mySubStr(*line1, 5, 30));
    result.givenNames = names(mySubStr(*line2, 13, 27));
    result.nationalityCountryCode = mrz::encodeUtf8(mySubStr(*line1, 2, 5));
    result.sex = mrz::encodeUtf8(mySubStr(*line2, 34, 35));
    const std::u32string birthdate = mySubStr(*line2, 27, 33);
    result.birthdate = getDate(birthdate);
    result.isBirthdateValid = checkDigits(birthdate, mySubStr(*line2, 33, 34));
    result.allCheckDigitsValid = checkDigits(*line1 + mySubStr(*line2, 0, 35), mySubStr(*line2, 35, 36));
    return result;
}

std::u32string customMrzParser::mySubStr(const std::u32string& str, std::size_t from, std::size_t to) const {
    // Out-of-range or reversed bounds give an empty string; a range running past the end is cut at
    // the end by substr.
    if (from >= str.size() || to <= from) return {};
    return str.substr(from, to - from);
}

// The 7-3-1 weighted sum against a decimal check character. This card's own rule is lenient on
// purpose: a check character that is no digit (a filler, or a digit misread as a letter such as
// O) stands for 0, and a character outside the table adds nothing, which usually fails the check.
bool customMrzParser::checkDigits(const std::u32string& val, const std::u32string& check) const {
    const int expected =
        !check.empty() && check[0] >= U'0' && check[0] <= U'9' ? static_cast<int>(check[0] - U'0') : 0;
    static constexpr int kWeights[] = {7, 3, 1};
    // Summed modulo 10 in integers: the same remainder as the exact sum, for a line of any length.
    int sum = 0;
    for (std::size_t i = 0; i < val.size(); ++i) {
        const auto value = strVal.find(val[i]);
        if (value == strVal.end()) continue;
        // For "AB<": 10×7 = 70 leaves 0, then 11×3 = 33 leaves 3, then 0×1 leaves 3. That matches
        // the check "3".
        sum = (sum + kWeights[i % 3] * static_cast<int>(value->second)) % 10;
    }
    return sum == expected;
}

std::optional<std::chrono::year_month_day> customMrzParser::getDate(const std::u32string& from) const {
    if (from.size() != 6) return std::nullopt;
    std::string digits;
    for (char32_t c : from) {
        if (c < U'0' || c > U'9') return std::nullopt;
        digits.push_back(static_cast<char>(c));
    }
    // The century chosen by mrz::birthCentury for the first two digits is put in front of all six
    // digits.
    const int twoDigitYear = (digits[0] - '0') * 10 + (digits[1] - '0');
    return mrz::parseZoneDate(mrz::birthCentury(twoDigitYear) + digits);
}

std::string customMrzParser::names(const std::u32string& str) const {
    std::u32string name = str;
    // Fillers become spaces and both ends are trimmed, so "AB<<CD<<<" gives "AB  CD".
    for (char32_t& c : name)
        if (c == U'<') c = U' ';
    std::size_t begin = 0, end = name.size();
    while (begin < end && isWhiteSpace(name[begin])) ++begin;
    while (end > begin && isWhiteSpace(name[end - 1])) --end;
    return mrz::encodeUtf8(name.substr(begin, end - begin));
}

}  // namespace orvid
