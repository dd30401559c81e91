#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "ZoneSamples.h"
#include "mrz/customMrzParser.h"

namespace orvid {
namespace {

using namespace std::chrono;
using zones::Lines;

class customMrzParserTest : public ZoneTest {
protected:
    std::optional<ParserRes> parse(const Lines& lines) {
        return customMrzParser::shared().parseFrIdMrz(lines);
    }
};

ParserRes frenchCard(std::string surnames, std::string givenNames, std::string number, year_month_day birth,
                     std::string sex) {
    ParserRes card;
    card.documentType = "ID";
    card.countryCode = "FRA";
    card.surnames = std::move(surnames);
    card.givenNames = std::move(givenNames);
    card.documentNumber = std::move(number);
    card.nationalityCountryCode = "FRA";
    card.birthdate = birth;
    card.sex = std::move(sex);
    card.isDocumentNumberValid = card.isBirthdateValid = card.allCheckDigitsValid = true;
    return card;
}

TEST_F(customMrzParserTest, ReadsTheCardsFields) {
    EXPECT_EQ(parse(zones::frenchCard),
              frenchCard("DUPONT", "JEAN  PIERRE", "880675012345", 1985y / March / 15d, "M"));
    EXPECT_EQ(parse(zones::frenchCardBerthier),
              frenchCard("BERTHIER", "CORINNE", "940992310285", 1965y / December / 6d, "F"));
    // Further lines are ignored.
    EXPECT_EQ(parse({zones::frenchCard[0], zones::frenchCard[1], "ANYTHING"}), parse(zones::frenchCard));
}

TEST_F(customMrzParserTest, RefusesLinesOfAnotherShape) {
    const std::string& line1 = zones::frenchCard[0];
    const std::string& line2 = zones::frenchCard[1];
    struct Case {
        const char* name;
        Lines lines;
    } cases[] = {
        {"no line", {}},
        {"one line", {line1}},
        {"second line of 35", {line1, line2.substr(0, 35)}},
        {"second line of 37", {line1, line2 + "<"}},
        {"first line of 29", {line1.substr(0, 29), line2}},
        {"second line not UTF-8", {line1, line2.substr(0, 35) + "\xFF"}},
        {"first line not UTF-8", {line1 + "\xC3", line2}},
    };
    for (const auto& c : cases) EXPECT_FALSE(parse(c.lines)) << c.name;
    // A short first line is enough; lengths are counted in characters.
    EXPECT_TRUE(parse({line1.substr(0, 30), line2}));
    EXPECT_TRUE(parse({line1, "\xC3\x89" + line2.substr(1)}));
}

TEST_F(customMrzParserTest, TypeAndCountryAreFixedNationalityIsRead) {
    const auto card = parse({"XXBEL" + zones::frenchCard[0].substr(5), zones::frenchCard[1]});
    ASSERT_TRUE(card);
    EXPECT_EQ(card->documentType, "ID");
    EXPECT_EQ(card->countryCode, "FRA");
    EXPECT_EQ(card->nationalityCountryCode, "BEL");
    EXPECT_FALSE(card->expiryDate);
    EXPECT_EQ(card->personalNumber, "");
}

TEST_F(customMrzParserTest, BirthYearNeverAfterTheCurrentYear) {
    struct Case {
        std::string line2;
        year_month_day birth;
    } cases[] = {
        {"8806750123451JEAN<<PIERRE<<8503150M0", 1985y / March / 15d},
        {"8806750123451JEAN<<PIERRE<<2603151M8", 2026y / March / 15d},
        {"8806750123451JEAN<<PIERRE<<2703154M2", 1927y / March / 15d},
    };
    for (const auto& c : cases) {
        const auto card = parse({zones::frenchCard[0], c.line2});
        ASSERT_TRUE(card) << c.line2;
        EXPECT_EQ(card->birthdate, c.birth) << c.line2;
        EXPECT_TRUE(card->allCheckDigitsValid) << c.line2;
    }
}

TEST_F(customMrzParserTest, CheckDigitsAreComputedFromTheCharactersAsRead) {
    // A letter in the birth date: no date, but its check digit still holds (A counts 10).
    const auto letter = parse({zones::frenchCard[0], "8806750123451JEAN<<PIERRE<<85A3150M0"});
    ASSERT_TRUE(letter);
    EXPECT_FALSE(letter->birthdate);
    EXPECT_TRUE(letter->isBirthdateValid);

    // The final check covers the whole first line and the second but its last character.
    const auto firstLineChanged = parse({zones::frenchCard[0].substr(0, 35) + "4", zones::frenchCard[1]});
    ASSERT_TRUE(firstLineChanged);
    EXPECT_TRUE(firstLineChanged->isDocumentNumberValid);
    EXPECT_FALSE(firstLineChanged->allCheckDigitsValid);

    const auto wrongNumber = parse({zones::frenchCard[0], "8806750123452JEAN<<PIERRE<<8503150M0"});
    ASSERT_TRUE(wrongNumber);
    EXPECT_FALSE(wrongNumber->isDocumentNumberValid);
    EXPECT_TRUE(wrongNumber->isBirthdateValid);
}

// This card's check is lenient: a check character that is no digit stands for 0, and a character
// outside the table adds nothing to the sum.
TEST_F(customMrzParserTest, NonDigitCheckCharacterStandsForZero) {
    // The birth date 850315 sums to a multiple of ten: its true check digit is 0.
    for (const char* check : {"<", "O", "A"}) {
        const auto card =
            parse({zones::frenchCard[0], std::string("8806750123451JEAN<<PIERRE<<850315") + check + "M0"});
        ASSERT_TRUE(card);
        EXPECT_TRUE(card->isBirthdateValid) << check;
        EXPECT_EQ(card->birthdate, year_month_day(1985y / March / 15d));
    }
    // The card number's sum does not end in 0, so a filler in place of its check digit fails.
    const auto filler = parse({zones::frenchCard[0], "880675012345<JEAN<<PIERRE<<8503150M0"});
    ASSERT_TRUE(filler);
    EXPECT_FALSE(filler->isDocumentNumberValid);
    // A blank in place of a 0 adds the same nothing to the sum; in place of a 5 it breaks the check.
    const auto blankForZero = parse({zones::frenchCard[0], "88 6750123451JEAN<<PIERRE<<8503150M0"});
    ASSERT_TRUE(blankForZero);
    EXPECT_TRUE(blankForZero->isDocumentNumberValid);
    const auto blankForFive = parse({zones::frenchCard[0], "88067501234 1JEAN<<PIERRE<<8503150M0"});
    ASSERT_TRUE(blankForFive);
    EXPECT_FALSE(blankForFive->isDocumentNumberValid);
}

}  // namespace
}  // namespace orvid
