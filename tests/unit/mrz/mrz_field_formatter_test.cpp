/*
 * Pins down the field-level pieces the zone parsers build on: the check-digit test, the repair of
 * recognition confusions for each field kind, the cutting of a value and its check character out
 * of a line, the conversion of raw text into strings, names, sex words and dates, and the filler
 * and substring helpers. Each test calls MRZField, MRZFieldFormatter or the mrz helpers directly
 * on literal input, so no recognizer and no whole zone is involved. The date cases run under
 * FixedYear, so the birth-year pivot sees a chosen current year.
 */
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "ZoneSamples.h"
#include "mrz/MRZField.h"
#include "mrz/MRZFieldFormatter.h"
#include "mrz/MRZString.h"

namespace orvid {
namespace {

using namespace std::chrono;
using Type = MRZFieldType;

// Widens each byte to one char32_t, so it only suits ASCII input; formatter.field counts its
// positions in such code-point strings.
std::u32string u32(const std::string& ascii) { return std::u32string(ascii.begin(), ascii.end()); }

// Worked case: 740812 weighs 7·7+4·3+0·1+8·7+1·3+2·1 = 122, which ends in 2, the listed digit.
// Fillers weigh nothing, so a value of fillers sums to 0 and both a filler and a 0 check match it.
// AB<<<< sums 70+33 = 103, so a filler check fails.
TEST(MRZCheckDigit, WeightsSevenThreeOneOverZoneCharactersOnly) {
    struct Case {
        std::string value, checkDigit;
        bool valid;
    } cases[] = {
        {"L898902C3", "6", true},
        {"L898902C3", "7", false},
        {"740812", "2", true},
        {"ZE184226B<<<<<", "1", true},
        // A letter in the check-digit place never passes.
        {"L898902C3", "O", false},
        {"L898902C3", "A", false},
        // A filler as check digit stands for a value of fillers only; so does a 0.
        {"<<<<<<", "<", true},
        {"", "<", true},
        {"<<<<<<", "0", true},
        {"AB<<<<", "<", false},
        {"<<<<<1", "<", false},
        // Characters that no zone holds make the value invalid whatever the check digit.
        {"L898902c3", "6", false},
        {"L898 02C3", "6", false},
        {"74081\xC3\x89", "2", false},
        {std::string("7408\0"
                     "2",
                     6),
         "2", false},
        {"", "", false},
    };
    // An empty check character fails even for an empty value, while a filler check passes for it:
    // an absent check is not taken as 0.
    for (const auto& c : cases)
        EXPECT_EQ(MRZField::isValueValid(c.value, c.checkDigit), c.valid) << c.value << " / " << c.checkDigit;
}

TEST(MRZFieldFormatterTest, CorrectsTheConfusionsOfEachFieldKind) {
    const MRZFieldFormatter formatter(true);
    struct Case {
        Type type;
        std::string read, corrected;
    } cases[] = {
        {Type::documentType, "1D", "ID"},
        {Type::countryCode, "UT0", "UTO"},
        {Type::nationality, "D8U", "DBU"},
        {Type::names, "J0HN<<2E1NA8", "JOHN<<ZEINAB"},
        {Type::birthdate, "74O8I2", "740812"},
        {Type::expiryDate, "QUDZB1", "000281"},
        {Type::hash, "O", "0"},
        {Type::sex, "P", "F"},
        // Numbers and optional data may hold letters and digits alike: left as read.
        {Type::documentNumber, "L898902C3O", "L898902C3O"},
        {Type::personalNumber, "ZE1O4226B", "ZE1O4226B"},
        {Type::optionalData, "O1<8", "O1<8"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatter.correct(c.read, c.type), c.corrected) << c.read;
}

// field(kind, text, start, end, true) takes the value from start to end inclusive and the check
// character right after end: indices 1 to 6 give 85O315 and index 7 gives O, both turned into
// digits because the kind is a date.
TEST(MRZFieldFormatterTest, CorrectsTheCheckDigitWithItsFieldsKind) {
    const MRZFieldFormatter formatter(true);
    // A date's check digit read as a letter gets its digit back...
    const MRZField birth = formatter.field(Type::birthdate, u32("X85O315OX"), 1, 6, true);
    EXPECT_EQ(birth.rawValue, "850315");
    EXPECT_EQ(birth.checkDigit, "0");
    EXPECT_EQ(birth.isValid, true);
    EXPECT_EQ(birth.date(), year_month_day(1985y / March / 15d));
    // ...a document number's does not.
    const MRZField number = formatter.field(Type::documentNumber, u32("L898902C3O"), 0, 9, true);
    EXPECT_EQ(number.checkDigit, "O");
    EXPECT_EQ(number.isValid, false);
    EXPECT_EQ(number.text(), "L898902C3");
    // Without correction the letters stay, and a date with letters is no date.
    const MRZField uncorrected = MRZFieldFormatter(false).field(Type::birthdate, u32("85O315O"), 0, 6, true);
    EXPECT_EQ(uncorrected.rawValue, "85O315");
    EXPECT_FALSE(uncorrected.date());
    EXPECT_EQ(uncorrected.isValid, false);
}

TEST(MRZFieldFormatterTest, FieldWithoutCheckDigitHasNoVerdict) {
    // Without the trailing true no check character is taken, so checkDigit is empty and isValid
    // false: a false isValid here is not a failed check.
    const MRZField field = MRZFieldFormatter(true).field(Type::optionalData, u32("AB<CD<<"), 0, 7);
    EXPECT_FALSE(field.checkDigit);
    EXPECT_FALSE(field.isValid);
    EXPECT_EQ(field.text(), "AB CD");
}

// format returns an MRZFieldValue variant: a string for text and sex, MRZNames for names, a
// year_month_day for dates, and monostate when nothing can be made of the raw text.
TEST(MRZFieldFormatterTest, FormatsTextsNamesAndSex) {
    const MRZFieldFormatter formatter(true);
    struct TextCase {
        std::string raw, text;
    } texts[] = {{"L898902C<", "L898902C"}, {"<AB<CD<<", "AB CD"}, {"<<<<", ""}, {"", ""}};
    for (const auto& c : texts)
        EXPECT_EQ(std::get<std::string>(formatter.format(c.raw, Type::documentNumber)), c.text) << c.raw;

    // The primary part ends at the first <<; the secondary runs from there to the next <<, so in
    // SMITH<<<<JOHN it is empty, and in SMITH<<<JOHN the spare filler becomes a leading blank.
    struct NamesCase {
        std::string raw, primary, secondary;
    } names[] = {
        {"ERIKSSON<<ANNA<MARIA<<<<<<", "ERIKSSON", "ANNA MARIA"},
        {"SMITH<<<<<<<<", "SMITH", ""},
        {"SMITH<JOHN", "SMITH JOHN", ""},    // no "<<": all of it is the primary identifier
        {"SMITH<<<JOHN", "SMITH", " JOHN"},  // the third filler opens the given names
        {"SMITH<<<<JOHN", "SMITH", ""},      // the given name became a third identifier
        {"A<<B<<C", "A", "B"},
        {"<<<<<<", "", ""},
    };
    for (const auto& c : names)
        EXPECT_EQ(std::get<MRZNames>(formatter.format(c.raw, Type::names)),
                  (MRZNames{c.primary, c.secondary}))
            << c.raw;

    struct SexCase {
        std::string raw;
        std::optional<std::string> word;
    } sexes[] = {{"M", "MALE"},       {"F", "FEMALE"},    {"<", "UNSPECIFIED"},
                 {"X", std::nullopt}, {"", std::nullopt}, {"MM", std::nullopt}};
    for (const auto& c : sexes) {
        const MRZFieldValue value = formatter.format(c.raw, Type::sex);
        if (c.word) EXPECT_EQ(std::get<std::string>(value), *c.word) << c.raw;
        else EXPECT_TRUE(std::holds_alternative<std::monostate>(value)) << c.raw;
    }
    // field corrects before it formats: with correction P becomes F and reads FEMALE, without it P
    // has no word and text() is empty.
    EXPECT_EQ(formatter.field(Type::sex, u32("P"), 0, 1).text(), "FEMALE");
    EXPECT_FALSE(MRZFieldFormatter(false).field(Type::sex, u32("P"), 0, 1).text());
}

// A birth year is 20yy unless that lies after the current year, then 19yy: in 2026, 26 gives 2026
// and 27 gives 1927. Expiry years below 70 are 20yy, the rest 19yy. Correction is off, so letters
// reach the date check unchanged.
TEST(MRZFieldFormatterTest, DatesAreStrictCalendarDaysWithTwoPivots) {
    const MRZFieldFormatter formatter(false);
    struct Case {
        int currentYear;
        Type type;
        std::string raw;
        std::optional<year_month_day> date;
    } cases[] = {
        // A birth year never lies after the current year.
        {2026, Type::birthdate, "260101", 2026y / January / 1d},
        {2026, Type::birthdate, "270101", 1927y / January / 1d},
        {2026, Type::birthdate, "740812", 1974y / August / 12d},
        {2026, Type::birthdate, "000229", 2000y / February / 29d},
        {2031, Type::birthdate, "310101", 2031y / January / 1d},
        {2031, Type::birthdate, "320101", 1932y / January / 1d},
        // Expiry years run from 1970 to 2069, whatever the current year.
        {2026, Type::expiryDate, "691231", 2069y / December / 31d},
        {2026, Type::expiryDate, "700101", 1970y / January / 1d},
        {2090, Type::expiryDate, "690101", 2069y / January / 1d},
        // Days that do not exist and characters that are not digits give no date.
        {2026, Type::birthdate, "990231", std::nullopt},
        {2026, Type::birthdate, "010229", std::nullopt},
        {2026, Type::expiryDate, "301301", std::nullopt},
        {2026, Type::expiryDate, "300431", std::nullopt},
        {2026, Type::expiryDate, "300400", std::nullopt},
        {2026, Type::birthdate, "<<<<<<", std::nullopt},
        {2026, Type::birthdate, "7408I2", std::nullopt},
        {2026, Type::birthdate, "74081", std::nullopt},
    };
    for (const auto& c : cases) {
        // FixedYear sets the year the birth pivot compares against for this iteration, which is
        // what separates the 2026 rows from the 2031 rows.
        FixedYear year(c.currentYear);
        const MRZFieldValue value = formatter.format(c.raw, c.type);
        if (c.date) EXPECT_EQ(std::get<year_month_day>(value), *c.date) << c.raw << " in " << c.currentYear;
        else EXPECT_TRUE(std::holds_alternative<std::monostate>(value)) << c.raw << " in " << c.currentYear;
    }
}

// Indices 0 to 5 give 990231 and index 6 the check 4; 63+27+0+14+9+1 = 114 ends in 4, so the check
// passes on the characters although February 31 gives no date.
TEST(MRZFieldFormatterTest, CheckDigitOfADayThatDoesNotExistIsStillTested) {
    FixedYear year(2026);
    const MRZField field = MRZFieldFormatter(true).field(Type::birthdate, u32("9902314"), 0, 6, true);
    EXPECT_EQ(field.isValid, true);
    EXPECT_FALSE(field.date());
}

// trimmingFillers strips only the ends; replace works left to right without overlap, so <<<<<
// holds two whole << and a spare <, and an empty pattern changes nothing; substring takes an
// inclusive end, is empty when the end lies before the start and stops at the string's end.
TEST(MRZStringTest, FillersReplacementAndInclusiveSubstrings) {
    EXPECT_EQ(mrz::trimmingFillers("<<A<B<<"), "A<B");
    EXPECT_EQ(mrz::trimmingFillers("<<<"), "");
    EXPECT_EQ(mrz::replace("<<<<<", "<<", "X"), "XX<");
    EXPECT_EQ(mrz::replace("ABC", "", "X"), "ABC");
    EXPECT_EQ(mrz::substring(U"ABCDEF", 1, 3), U"BCD");
    EXPECT_EQ(mrz::substring(U"ABCDEF", 4, 3), U"");
    EXPECT_EQ(mrz::substring(U"ABC", 2, 10), U"C");  // never past the end
}

}  // namespace
}  // namespace orvid
