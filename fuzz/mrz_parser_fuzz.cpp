// libFuzzer target over the zone parsers: any bytes go to the ICAO parser (as one text and as
// lines) and to the French identity card parser, and the results must keep their invariants.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "mrz/MRZString.h"
#include "mrz/Utf8.h"
#include "mrz/customMrzParser.h"
#include "orvid/OrvMRZParser.h"
#include "platform/base/WallClock.h"

namespace {

using orvid::OrvMRZResult;

// Trapping at once makes libFuzzer record any broken invariant as a crash.
void require(bool condition) {
    if (!condition) __builtin_trap();
}

bool isUtf8(const std::string& text) { return orvid::mrz::decodeUtf8(text).has_value(); }

// The shape the parser must accept, worked out on its own: 2 x 36, 2 x 44 or 3 x 30 characters.
bool hasZoneShape(const std::vector<std::string>& lines) {
    // Lengths are the sizes of the decoded text, not byte counts, and any line that does not
    // decode rules the shape out.
    std::vector<std::size_t> lengths;
    for (const auto& line : lines) {
        auto decoded = orvid::mrz::decodeUtf8(line);
        if (!decoded) return false;
        lengths.push_back(decoded->size());
    }
    // All lines must share one length: two lines of 44 and 43 are no zone.
    for (std::size_t length : lengths)
        if (length != lengths.front()) return false;
    // With no lines the loop above is empty and both size tests fail, so lengths[0] is never read.
    if (lines.size() == 2) return lengths[0] == 36 || lengths[0] == 44;
    return lines.size() == 3 && lengths[0] == 30;
}

// An absent date passes; a present one must be a real calendar date within [first, last].
void checkYear(const std::optional<std::chrono::year_month_day>& date, int first, int last) {
    if (!date) return;
    require(date->ok());
    require(int(date->year()) >= first && int(date->year()) <= last);
}

void checkIcao(const std::vector<std::string>& lines, const std::optional<OrvMRZResult>& result) {
    // The parser must return a result exactly when the lines have a zone shape, no more and no
    // less.
    require(result.has_value() == hasZoneShape(lines));
    if (!result) return;
    for (const std::string* text :
         {&result->documentType, &result->countryCode, &result->surnames, &result->givenNames,
          &result->documentNumber, &result->nationalityCountryCode, &result->personalNumber})
        require(isUtf8(*text));
    if (result->allCheckDigitsValid)
        require(result->isDocumentNumberValid && result->isBirthdateValid && result->isExpiryDateValid);
    if (result->sex)
        require(*result->sex == "MALE" || *result->sex == "FEMALE" || *result->sex == "UNSPECIFIED");
    // Both windows span a hundred years; the birth window ends at the year the fixed clock gives.
    checkYear(result->birthdate, 1927, 2026);
    checkYear(result->expiryDate, 1970, 2069);
    // A second personal number is present only for the three-line layout.
    require(result->personalNumber2.has_value() == (lines.size() == 3));
}

// Bytes mapped onto the zone alphabet and cut into lines of one of the layouts, so that most
// runs reach the field level.
std::vector<std::string> zoneShaped(const uint8_t* data, size_t size) {
    // Ten digits, 26 letters and six fillers: 6 of the 42 symbols are '<', so fillers come up more
    // often.
    static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ<<<<<<";
    static const std::size_t shapes[][2] = {{3, 30}, {2, 36}, {2, 44}};
    // The first byte only picks the layout; the caller makes sure there is one.
    const auto& shape = shapes[data[0] % 3];
    std::vector<std::string> lines(shape[0], std::string(shape[1], '<'));
    std::size_t next = 1;
    for (auto& line : lines)
        for (char& c : line)
            if (next < size) c = alphabet[data[next++] % (sizeof alphabet - 1)];
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace std::chrono;
    // The wall clock is fixed to one instant so that anything the parsers derive from today
    // repeats across runs.
    const sys_days day = year_month_day{year{2026}, June, 15d};
    orvid::platform::WallClock::setSource([day] { return day + 12h; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = orvid::mrz::splitAtNewlines(text);

    for (bool correction : {true, false}) {
        const orvid::OrvMRZParser parser(correction);
        const auto fromText = parser.parse(text);
        checkIcao(lines, fromText);
        // Parsing the lines split beforehand must give the same result as parsing the raw text.
        require(parser.parse(lines) == fromText);
        // An empty input is skipped here because zoneShaped reads data[0].
        if (size > 0) {
            const auto shaped = zoneShaped(data, size);
            checkIcao(shaped, parser.parse(shaped));
        }
    }

    // The card parser runs once on the split lines, outside the correction loop.
    const auto card = orvid::customMrzParser::shared().parseFrIdMrz(lines);
    if (card) {
        require(lines.size() >= 2);
        require(card->documentType == "ID" && card->countryCode == "FRA");
        require(isUtf8(card->surnames) && isUtf8(card->givenNames) && isUtf8(card->documentNumber) &&
                isUtf8(card->nationalityCountryCode) && isUtf8(card->sex));
        require(!card->expiryDate && card->personalNumber.empty());
        checkYear(card->birthdate, 1927, 2026);
    }
    return 0;
}
