/*
 * Exercises OrvMRZParser on whole zones: it takes a list of lines or one newline-joined text,
 * accepts only three zone shapes (three lines of 30, two of 36 or two of 44 characters) and
 * returns an OrvMRZResult holding each field and one flag per check digit. The tests pin the
 * values of each layout, which flag a broken check digit clears, how the constructor's flag turns
 * recognition repair on or off, which shapes are refused, and that any text yields either a result
 * or nothing. The helpers build variants of the sample zones by replacing one line or one
 * character.
 */
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ZoneSamples.h"
#include "orvid/OrvMRZParser.h"

namespace orvid {
namespace {

using namespace std::chrono;
using zones::Lines;

// Puts the separator between lines only, never after the last, which is the form the text overload
// of parse accepts.
std::string joined(const Lines& lines, const std::string& separator = "\n") {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? separator : "") + lines[i];
    return text;
}

// Takes the lines by value, so the shared sample zone stays unchanged.
Lines withLine(Lines lines, std::size_t index, std::string line) {
    lines[index] = std::move(line);
    return lines;
}

std::string withCharacter(std::string line, std::size_t position, char character) {
    line[position] = character;
    return line;
}

class OrvMRZParserTest : public ZoneTest {};

// Each expected result lists type, issuing state, surnames, given names, number, nationality,
// birth, sex, expiry, personal number, the second-line optional data (present only for TD1), then
// the number, birth and expiry flags, the personal-number flag (absent where the layout has no
// such digit) and the overall flag. In TD1 the first line's optional data lands in the
// personal-number slot. A filler in the number's check place sends the number on into the optional
// data, whose last digit checks it.
TEST_F(OrvMRZParserTest, ReadsEveryFieldOfEachLayout) {
    struct Case {
        const char* name;
        Lines lines;
        OrvMRZResult expected;
    } cases[] = {
        {"TD3 passport",
         zones::icaoPassport,
         {"P", "UTO", "ERIKSSON", "ANNA MARIA", "L898902C3", "UTO", 1974y / August / 12d, "FEMALE",
          2012y / April / 15d, "ZE184226B", std::nullopt, true, true, true, true, true}},
        {"TD3 passport, male holder",
         zones::moroccanPassport,
         {"P", "MAR", "ALAMI", "MOHAMED AMINE", "UZ1234567", "MAR", 1987y / May / 11d, "MALE",
          2035y / September / 12d, "BE123456", std::nullopt, true, true, true, true, true}},
        {"TD3 passport with a one-letter state and no personal number",
         zones::germanPassport,
         {"P", "D", "MUSTERMANN", "ERIKA", "C01X00T47", "D", 1964y / August / 12d, "FEMALE",
          2027y / February / 28d, "", std::nullopt, true, true, true, true, true}},
        {"TD3 visa: optional data without check digits, no composite",
         zones::passportVisa,
         {"V", "FRA", "DOE", "JOHN", "VX1234567", "USA", 1990y / January / 1d, "MALE", 2030y / January / 1d,
          "", std::nullopt, true, true, true, std::nullopt, true}},
        {"TD2",
         zones::icaoTravelDocument,
         {"I", "UTO", "ERIKSSON", "ANNA MARIA", "D23145890", "UTO", 1974y / August / 12d, "FEMALE",
          2012y / April / 15d, "", std::nullopt, true, true, true, std::nullopt, true}},
        {"TD2 visa",
         zones::travelDocumentVisa,
         {"V", "UTO", "ERIKSSON", "ANNA MARIA", "L8988901C", "XXX", 1940y / September / 7d, "FEMALE",
          1996y / December / 10d, "", std::nullopt, true, true, true, std::nullopt, true}},
        {"TD2 with a document number continued in the optional data",
         zones::travelDocumentLongNumber,
         {"I", "UTO", "ERIKSSON", "ANNA MARIA", "D23145890734", "UTO", 1974y / August / 12d, "FEMALE",
          2012y / April / 15d, "", std::nullopt, true, true, true, std::nullopt, true}},
        {"TD1",
         zones::icaoCard,
         {"I", "UTO", "ERIKSSON", "ANNA MARIA", "D23145890", "UTO", 1974y / August / 12d, "FEMALE",
          2012y / April / 15d, "", "", true, true, true, std::nullopt, true}},
        {"TD1 with a one-letter state",
         zones::germanCard,
         {"ID", "D", "MUSTERMANN", "ERIKA", "T22000129", "D", 1964y / August / 12d, "FEMALE",
          2031y / July / 31d, "", "", true, true, true, std::nullopt, true}},
        {"TD1 residence permit",
         zones::residencePermit,
         {"IR", "FRA", "MARTIN", "CLAIRE", "AB1234567", "MAR", 1990y / January / 15d, "FEMALE",
          2033y / June / 30d, "", "", true, true, true, std::nullopt, true}},
        {"TD1 with a document number continued in the optional data",
         zones::cardLongNumber,
         {"I", "UTO", "STEVENSON", "PETER JOHN", "D23145890734", "UTO", 1934y / July / 12d, "MALE",
          1995y / July / 12d, "", "", true, true, true, std::nullopt, true}},
        {"TD1 beginning with V: no visa variant",
         withLine(zones::icaoCard, 0, "V<UTOD231458907<<<<<<<<<<<<<<<"),
         {"V", "UTO", "ERIKSSON", "ANNA MARIA", "D23145890", "UTO", 1974y / August / 12d, "FEMALE",
          2012y / April / 15d, "", "", true, true, true, std::nullopt, true}},
        {"TD1 holder name filling its whole line",
         withLine(zones::icaoCard, 2, "ERIKSSONLONGNAME<<ANNAMARIAXYZ"),
         {"I", "UTO", "ERIKSSONLONGNAME", "ANNAMARIAXYZ", "D23145890", "UTO", 1974y / August / 12d, "FEMALE",
          2012y / April / 15d, "", "", true, true, true, std::nullopt, true}},
        {"TD1 optional data on both lines",
         {"I<NLDXI85935F86999999990<<<<<<", "7203110M1711305NLDAB<12<<<<<<8",
          "DE<BRUIJN<<WILLEKE<LISELOTTE<<"},
         {"I", "NLD", "DE BRUIJN", "WILLEKE LISELOTTE", "XI85935F8", "NLD", 1972y / March / 11d, "MALE",
          2017y / November / 30d, "999999990", "AB 12", true, true, true, std::nullopt, true}},
    };
    const OrvMRZParser parser(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = parser.parse(c.lines);
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, c.expected);
        // The text overload splits on newlines and must give exactly the result of the line list.
        EXPECT_EQ(parser.parse(joined(c.lines)), result) << "the same zone as one text";
    }
}

// In the TD3 second line the check digits of number, birth and expiry sit at 9, 19 and 27, and the
// composite at 43; each row breaks one of them, so only its flag and the overall flag go false.
TEST_F(OrvMRZParserTest, FlagsTellWhichCheckDigitsFail) {
    const std::string passportLine2 = zones::icaoPassport[1];
    struct Case {
        const char* name;
        Lines lines;
        bool number, birth, expiry;
        std::optional<bool> personalNumber;
        bool all;
    } cases[] = {
        {"document number", withLine(zones::icaoPassport, 1, withCharacter(passportLine2, 9, '7')), false,
         true, true, true, false},
        {"birth date", withLine(zones::icaoPassport, 1, withCharacter(passportLine2, 19, '3')), true, false,
         true, true, false},
        {"expiry date", withLine(zones::icaoPassport, 1, withCharacter(passportLine2, 27, '8')), true, true,
         false, true, false},
        {"composite only",
         withLine(zones::moroccanPassport, 1, "UZ12345673MAR8705116M3509124BE123456<<<<<<01"), true, true,
         true, true, false},
        // The personal number's own digit counts towards the whole only through the composite.
        {"personal number, composite recomputed",
         withLine(zones::icaoPassport, 1, "L898902C36UTO7408122F1204159ZE184226B<<<<<21"), true, true, true,
         false, true},
        {"TD1 composite", withLine(zones::icaoCard, 1, "7408122F1204159UTO<<<<<<<<<<<7"), true, true, true,
         std::nullopt, false},
        {"TD2 composite", withLine(zones::icaoTravelDocument, 1, "D231458907UTO7408122F1204159<<<<<<<5"),
         true, true, true, std::nullopt, false},
        {"TD1 long number with a wrong closing digit",
         withLine(zones::cardLongNumber, 0, "I<UTOD23145890<7348<<<<<<<<<<<"), false, true, true,
         std::nullopt, false},
    };
    // The overall flag ignores the personal-number flag: the row that breaks only the
    // personal-number digit recomputes the composite, which covers that digit, and keeps the
    // overall flag true.
    const OrvMRZParser parser(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = parser.parse(c.lines);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->isDocumentNumberValid, c.number);
        EXPECT_EQ(result->isBirthdateValid, c.birth);
        EXPECT_EQ(result->isExpiryDateValid, c.expiry);
        EXPECT_EQ(result->isPersonalNumberValid, c.personalNumber);
        EXPECT_EQ(result->allCheckDigitsValid, c.all);
    }
    // A failed check removes no value.
    const auto wrongNumber = parser.parse(cases[0].lines);
    EXPECT_EQ(wrongNumber->documentNumber, "L898902C3");
    EXPECT_EQ(wrongNumber->birthdate, year_month_day(1974y / August / 12d));
}

TEST_F(OrvMRZParserTest, RepairsRecognitionConfusionsOnlyWhenAsked) {
    const Lines misread = {"P<UT0ERIKSS0N<<ANNA<MAR1A<<<<<<<<<<<<<<<<<<<",
                           "L898902C36UTO74O8122F12O4159ZE184226B<<<<<1O"};
    const auto corrected = OrvMRZParser(true).parse(misread);
    ASSERT_TRUE(corrected);
    EXPECT_EQ(corrected, OrvMRZParser(true).parse(zones::icaoPassport));

    // Uncorrected, letter fields keep the digit 0, and dates holding O give no date and fail their
    // checks.
    const auto asRead = OrvMRZParser(false).parse(misread);
    ASSERT_TRUE(asRead);
    EXPECT_EQ(asRead->countryCode, "UT0");
    EXPECT_EQ(asRead->surnames, "ERIKSS0N");
    EXPECT_FALSE(asRead->birthdate);
    EXPECT_FALSE(asRead->expiryDate);
    EXPECT_FALSE(asRead->isBirthdateValid);
    EXPECT_FALSE(asRead->allCheckDigitsValid);
}

// The expiry and its check are all fillers, which sum to zero, so the check passes and the
// composite still holds though no date forms.
TEST_F(OrvMRZParserTest, ExpiryOfFillersOnlyPassesItsFillerCheckDigit) {
    const auto result = OrvMRZParser(true).parse(
        withLine(zones::icaoPassport, 1, "L898902C36UTO7408122F<<<<<<<ZE184226B<<<<<10"));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->isExpiryDateValid);
    EXPECT_FALSE(result->expiryDate);
    EXPECT_TRUE(result->allCheckDigitsValid);
}

// Each line must have exactly its shape's length and the count must match; two 30-character lines,
// three 36 or 44, mixed lengths or one extra character all give nothing.
TEST_F(OrvMRZParserTest, RefusesLinesOfNoZoneShape) {
    const std::string l30(30, '<'), l36(36, '<'), l44(44, '<');
    struct Case {
        const char* name;
        Lines lines;
    } cases[] = {
        {"no line", {}},
        {"one line", {l44}},
        {"one empty line", {""}},
        {"two empty lines", {"", ""}},
        {"two lines of 30", {l30, l30}},
        {"three lines of 36", {l36, l36, l36}},
        {"three lines of 44", {l44, l44, l44}},
        {"four lines of 30", {l30, l30, l30, l30}},
        {"44 and 43", {l44, std::string(43, '<')}},
        {"36 and 44", {l36, l44}},
        {"30, 30 and 31", {l30, l30, std::string(31, '<')}},
        {"passport with a blank appended", {zones::icaoPassport[0], zones::icaoPassport[1] + " "}},
    };
    const OrvMRZParser parser(true);
    for (const auto& c : cases) EXPECT_FALSE(parser.parse(c.lines)) << c.name;

    // A leading or trailing newline adds an empty line, and the CRLF text is refused too, so the
    // carriage return is not part of the separator; empty text has no lines.
    for (const std::string& text : {joined(zones::icaoPassport) + "\n", joined(zones::icaoPassport, "\r\n"),
                                    "\n" + joined(zones::icaoPassport), std::string()})
        EXPECT_FALSE(parser.parse(text)) << text;
}

TEST_F(OrvMRZParserTest, LinesOfTheRightShapeAlwaysGiveAResult) {
    // Shape alone decides acceptance. The 39 characters after type and state hold no <<, so all
    // become surnames; the personal-number flag is false, not absent, because TD3 carries that
    // digit.
    const auto result = OrvMRZParser(true).parse(Lines{std::string(44, 'a'), std::string(44, '#')});
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->isDocumentNumberValid);
    EXPECT_FALSE(result->isBirthdateValid);
    EXPECT_FALSE(result->isExpiryDateValid);
    EXPECT_EQ(result->isPersonalNumberValid, false);
    EXPECT_FALSE(result->allCheckDigitsValid);
    EXPECT_FALSE(result->birthdate);
    EXPECT_FALSE(result->expiryDate);
    EXPECT_FALSE(result->sex);
    EXPECT_EQ(result->surnames, std::string(39, 'a'));
}

// A host may hand any text to the parser.
TEST_F(OrvMRZParserTest, AnyTextIsSafe) {
    const std::string e = "\xC3\x89";  // É: one character, two bytes
    const OrvMRZParser parser(true);

    // Lengths count characters: a name with accents still makes a 44-character line.
    const auto accented =
        parser.parse(Lines{"P<UTO" + e + "RIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<", zones::icaoPassport[1]});
    // The É stands in for the first letter of the surname, so the line stays 44 code points long.
    ASSERT_TRUE(accented);
    EXPECT_EQ(accented->surnames, e + "RIKSSON");
    EXPECT_TRUE(accented->allCheckDigitsValid);  // names carry no check digit

    // A character outside the zone alphabet in a checked field fails its check and its date.
    const auto accentedDate =
        parser.parse(Lines{zones::icaoPassport[0], "L898902C36UTO74081" + e + "2F1204159ZE184226B<<<<<10"});
    // The É takes the place of the date's last digit, so the 2 after it no longer checks and no
    // date forms, while the expiry beside it is untouched.
    ASSERT_TRUE(accentedDate);
    EXPECT_FALSE(accentedDate->isBirthdateValid);
    EXPECT_FALSE(accentedDate->birthdate);
    EXPECT_TRUE(accentedDate->isExpiryDateValid);

    // NUL bytes and control characters are characters like any other.
    std::string withNul = zones::icaoPassport[1];
    withNul[2] = '\0';
    withNul[20] = '\x07';
    // The NUL sits in the document number and is kept in its value though its check fails; the
    // bell at index 20 is the sex, which gives no word.
    const auto controlled = parser.parse(Lines{zones::icaoPassport[0], withNul});
    ASSERT_TRUE(controlled);
    EXPECT_FALSE(controlled->isDocumentNumberValid);
    EXPECT_EQ(controlled->documentNumber, std::string("L8\0"
                                                      "8902C3",
                                                      9));
    EXPECT_FALSE(controlled->sex);

    // Four-byte characters everywhere: a result with nothing valid in it.
    std::string emoji;
    // Each of the 44 code points is four bytes; the document number's nine code points come back
    // as 36 bytes, so values are cut by code point.
    for (int i = 0; i < 44; ++i) emoji += "\xF0\x9F\x98\x80";
    const auto pictures = parser.parse(Lines{emoji, emoji});
    ASSERT_TRUE(pictures);
    EXPECT_FALSE(pictures->isDocumentNumberValid);
    EXPECT_EQ(pictures->documentNumber.size(), 9u * 4);

    // Text that is not UTF-8 gives nothing, whatever its length in bytes.
    const std::string cut = zones::icaoPassport[1].substr(0, 42);
    // Each tail is malformed UTF-8; cut has 42 characters, so some of these lines would count 44
    // as bytes, yet all are refused.
    for (const std::string& bad : {cut + "\xFF\xFE", cut + "\xC3(", cut + "\xC0\xAF", cut + "\xED\xA0\x80",
                                   cut.substr(1) + "\xF4\x90\x80\x80", cut + "\xE2\x82"})
        EXPECT_FALSE(parser.parse(Lines{zones::icaoPassport[0], bad})) << bad;
}

// formatFromRawValue maps an integer to an optional MRZFormat: 0 is td1 and 3 is the invalid
// format, while 4 and -1 give nothing.
TEST(OrvMRZParserFormat, RawValuesOutsideTheFourFormatsGiveNoFormat) {
    EXPECT_EQ(OrvMRZParser::formatFromRawValue(0), OrvMRZParser::MRZFormat::td1);
    EXPECT_EQ(OrvMRZParser::formatFromRawValue(3), OrvMRZParser::MRZFormat::invalid);
    EXPECT_FALSE(OrvMRZParser::formatFromRawValue(4));
    EXPECT_FALSE(OrvMRZParser::formatFromRawValue(-1));
}

}  // namespace
}  // namespace orvid
