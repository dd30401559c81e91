/*
 * Builds ICAO-style machine-readable zone lines from a JSON description and also lists the field
 * values a reader should extract from those lines. composeZone rejects unknown keys, then turns
 * each value into zone text with zoneText, padded and date. It computes the check digits with
 * checkDigit and arranges the fields in the TD1, TD2 or TD3 layout. Finally it reads the names,
 * numbers and codes back out of the finished lines with readable, so the expected fields match any
 * truncation the zone applied.
 */
#include "Mrz.h"

#include <set>
#include <stdexcept>

namespace orvid::docgen {

using nlohmann::json;

namespace {

// A null value counts as missing, so it gets the fallback or throws if required; a present
// non-string value always throws.
std::string text(const json& description, const char* key, const std::string& fallback = "",
                 bool required = false) {
    auto found = description.find(key);
    if (found == description.end() || found->is_null()) {
        if (required) throw std::invalid_argument(std::string(key) + " is missing");
        return fallback;
    }
    if (!found->is_string()) throw std::invalid_argument(std::string(key) + " must be a text");
    return found->get<std::string>();
}

// Upper-case letters, digits and "<" only; blanks and hyphens become fillers.
std::string zoneText(const std::string& value, const char* what) {
    // Apostrophes also become fillers; any other character, including lower-case letters outside a
    // to z, throws rather than being dropped.
    std::string out;
    for (char c : value) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c == ' ' || c == '-' || c == '\'') c = '<';
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '<'))
            throw std::invalid_argument(std::string(what) +
                                        " holds a character a zone cannot carry: " + value);
        out += c;
    }
    return out;
}

// Right-pads with fillers to exactly length, so "AB" at 3 becomes "AB<"; a value that is already
// too long throws instead of being cut.
std::string padded(const std::string& value, std::size_t length, const char* what) {
    if (value.size() > length)
        throw std::invalid_argument(std::string(what) + " is longer than " + std::to_string(length) +
                                    " characters");
    return value + std::string(length - value.size(), '<');
}

struct Date {
    std::string yymmdd;  // as the zone writes it
    std::string dotted;  // dd.MM.yyyy, as the reader reports it
};

// Example: "1985-03-07" gives yymmdd "850307" and dotted "07.03.1985"; "2023-02-29" throws because
// 2023 is not a leap year, while 2000 is one and 1900 is not.
Date date(const std::string& iso, const char* what) {
    auto bad = [&] {
        return std::invalid_argument(std::string(what) + " must be a date YYYY-MM-DD: " + iso);
    };
    // Checks the shape before stoi, so stoi only ever sees digits.
    if (iso.size() != 10 || iso[4] != '-' || iso[7] != '-') throw bad();
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (iso[i] < '0' || iso[i] > '9') throw bad();
    const int year = std::stoi(iso.substr(0, 4)), month = std::stoi(iso.substr(5, 2)),
              day = std::stoi(iso.substr(8, 2));
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month < 1 || month > 12 || day < 1 || day > days[month - 1] + (month == 2 && leap ? 1 : 0))
        throw bad();
    return {iso.substr(2, 2) + iso.substr(5, 2) + iso.substr(8, 2),
            iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(0, 4)};
}

// Example: surname "van der berg" and given names "anna maria" give "VAN<DER<BERG<<ANNA<MARIA"
// padded to length; the double filler is what later splits surname from given names.
std::string nameField(const std::string& surname, const std::string& givenNames, std::size_t length) {
    std::string name = zoneText(surname, "surname");
    if (!givenNames.empty()) name += "<<" + zoneText(givenNames, "given_names");
    // A name too long for the zone is cut, as issuers do.
    if (name.size() > length) name.resize(length);
    return padded(name, length, "name");
}

// What a reader makes of a zone text: fillers at the ends dropped, inner ones as blanks.
std::string readable(const std::string& zone) {
    // Example: "<<AB<C<<" reads as "AB C"; a zone text made only of fillers reads as empty.
    const auto first = zone.find_first_not_of('<');
    if (first == std::string::npos) return "";
    std::string out = zone.substr(first, zone.find_last_not_of('<') - first + 1);
    for (char& c : out)
        if (c == '<') c = ' ';
    return out;
}

std::string sexWord(const std::string& sex) {
    if (sex == "M") return "MALE";
    if (sex == "F") return "FEMALE";
    return "UNSPECIFIED";
}

std::string documentCode(const std::string& code) {
    const std::string zone = zoneText(code, "document_code");
    if (zone.empty() || zone.size() > 2)
        throw std::invalid_argument("document_code must have one or two characters");
    return padded(zone, 2, "document_code");
}

// Keeps only A to Z, so a code such as "I2" gives "I".
std::string letters(const std::string& code) {
    std::string out;
    for (char c : code)
        if (c >= 'A' && c <= 'Z') out += c;
    return out;
}

}  // namespace

// Each character is weighted 7, 3, 1 in turn and "<" or any other character is worth 0. Example:
// "520727" gives 35+6+0+49+6+7 = 103, so the digit is '3'.
char checkDigit(const std::string& value) {
    static const int weights[] = {7, 3, 1};
    int total = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        int worth = 0;
        if (c >= 'A' && c <= 'Z') worth = c - 'A' + 10;
        else if (c >= '0' && c <= '9') worth = c - '0';
        total += worth * weights[i % 3];
    }
    return static_cast<char>('0' + total % 10);
}

ComposedZone composeZone(const json& description) {
    if (!description.is_object()) throw std::invalid_argument("a zone description must be a JSON object");
    static const std::set<std::string> known = {
        "format",          "document_code",   "issuing_state",  "nationality", "surname",
        "given_names",     "document_number", "birth_date",     "expiry_date", "sex",
        "personal_number", "optional_data",   "optional_data_2"};
    // Unknown keys are rejected before any value is read, so a misspelt optional key fails instead
    // of being silently ignored.
    for (const auto& [key, value] : description.items())
        if (!known.count(key)) throw std::invalid_argument("unknown zone key: " + key);

    const std::string format = text(description, "format", "TD3");
    const std::string code = documentCode(text(description, "document_code", "", true));
    const std::string state =
        padded(zoneText(text(description, "issuing_state", "", true), "issuing_state"), 3, "issuing_state");
    // With no nationality, the raw issuing_state text is reused, so both fields then go through
    // the same checks.
    const std::string nationality =
        padded(zoneText(text(description, "nationality", text(description, "issuing_state")), "nationality"),
               3, "nationality");
    const std::string surname = text(description, "surname", "", true);
    const std::string givenNames = text(description, "given_names");
    // The check digit is taken over the padded number, so trailing fillers count as 0.
    const std::string number = padded(
        zoneText(text(description, "document_number", "", true), "document_number"), 9, "document_number");
    const Date birth = date(text(description, "birth_date", "", true), "birth_date");
    const Date expiry = date(text(description, "expiry_date", "", true), "expiry_date");
    const std::string sex = text(description, "sex", "<");
    if (sex != "M" && sex != "F" && sex != "<") throw std::invalid_argument("sex must be M, F or <");

    const std::string numberPart = number + checkDigit(number);
    const std::string birthPart = birth.yymmdd + checkDigit(birth.yymmdd);
    const std::string expiryPart = expiry.yymmdd + checkDigit(expiry.yymmdd);

    ComposedZone zone;
    std::string personal;
    if (format == "TD3") {
        personal =
            padded(zoneText(text(description, "personal_number"), "personal_number"), 14, "personal_number");
        // A personal number made only of fillers gets a filler as its check character instead of a
        // computed digit.
        const char personalCheck = readable(personal).empty() ? '<' : checkDigit(personal);
        const std::string personalPart = personal + personalCheck;
        const std::string composite = numberPart + birthPart + expiryPart + personalPart;
        zone.lines = {
            code + state + nameField(surname, givenNames, 39),
            numberPart + nationality + birthPart + sex + expiryPart + personalPart + checkDigit(composite)};
    } else if (format == "TD2") {
        // TD2 has no personal number, so the optional data is what the cin_id field reports.
        const std::string optional =
            padded(zoneText(text(description, "optional_data"), "optional_data"), 7, "optional_data");
        const std::string composite = numberPart + birthPart + expiryPart + optional;
        zone.lines = {
            code + state + nameField(surname, givenNames, 31),
            numberPart + nationality + birthPart + sex + expiryPart + optional + checkDigit(composite)};
        personal = optional;
    } else if (format == "TD1") {
        const std::string optional1 =
            padded(zoneText(text(description, "optional_data"), "optional_data"), 15, "optional_data");
        const std::string optional2 =
            padded(zoneText(text(description, "optional_data_2"), "optional_data_2"), 11, "optional_data_2");
        const std::string line1 = code + state + numberPart + optional1;
        const std::string line2Start = birthPart + sex + expiryPart + nationality + optional2;
        // substr(5) drops the two code characters and three state characters, so the composite
        // covers the number, its check digit and optional_data, then the dates and
        // optional_data_2.
        const std::string composite = line1.substr(5) + birthPart + expiryPart + optional2;
        zone.lines = {line1, line2Start + checkDigit(composite), nameField(surname, givenNames, 30)};
        personal = optional1;
    } else {
        throw std::invalid_argument("format must be TD1, TD2 or TD3");
    }

    // The names as a reader finds them in the zone (cut to the field, if they had to be).
    const std::string& nameLine = format == "TD1" ? zone.lines[2] : zone.lines[0];
    const std::string names = format == "TD1" ? nameLine : nameLine.substr(5);
    const auto split = names.find("<<");
    // With no "<<" in the names, first_name is empty and the whole name becomes last_name, because
    // substr(0, npos) takes everything.
    zone.fields = {
        {"mrz_type", letters(readable(code))},
        {"document_number", readable(number)},
        {"cin_id", readable(personal)},
        {"first_name", split == std::string::npos ? "" : readable(names.substr(split + 2))},
        {"last_name", readable(names.substr(0, split))},
        {"country_code", readable(state)},
        {"nationality", readable(nationality)},
        {"birth_date", birth.dotted},
        {"sex", sexWord(sex)},
        {"validity_date", expiry.dotted},
    };
    return zone;
}

}  // namespace orvid::docgen
