/*
 * Checks AreaTemplate, which parses a text table of area rows keyed by area name and anchor code,
 * and the tables shipped for the Ivorian front and back readers. In the text, <l> ends one anchor
 * code's model, taken in the order of the codes list, <m> separates entries, and <e> splits an
 * entry's area name from its comma-separated numbers. isComplete asks for a row of enough numbers
 * for every name and code given.
 */
#include <gtest/gtest.h>

#include <string>

#include "readers/card/AreaTemplate.h"
#include "readers/civ/SOrvCIIdCardBackOcrizer.h"
#include "readers/civ/SOrvCIIdCardFrontOcrizer.h"

namespace orvid::card {
namespace {

// Spaces and a sign are read before the digits, and reading stops at the first other character, so
// "1.5x" gives 1.5; text that starts with no number, such as "abc", "--1" or a lone "-", gives 0.
TEST(AreaTemplate, ReadsNumbersLikeAPlainDecimalReader) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {{"-0.44117647", -0.44117647},
                          {"  14.0", 14.0},
                          {"0.0", 0.0},
                          {"+2.5", 2.5},
                          {"1.5x", 1.5},
                          {"", 0.0},
                          {"abc", 0.0},
                          {"--1", 0.0},
                          {".5", 0.5},
                          {"-", 0.0}};
    for (const auto& c : cases)
        EXPECT_EQ(AreaTemplate::leadingNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(AreaTemplate, SkipsShortEntriesUnknownAreasAndSurplusModels) {
    const std::vector<std::string> codes = {"A", "B"};
    const std::vector<std::string> names = {"f", "g"};
    // The first model goes to code A: "junk" has no <e> and "x" is no known area, so only the two
    // f entries count, and text after a second <e> is dropped. The third model has no code left
    // and is skipped.
    const auto table = AreaTemplate::read(
        "f<e>1,2,3,4<m>junk<m>x<e>9,9,9,9<m>f<e>5,6,7,8,99<e>ignored<m><l>"  // model of A
        "g<e>-1, 2 ,3.5,4<m><l>"                                             // model of B
        "f<e>7,7,7,7<m><l>",                                                 // beyond the codes
        codes, names);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table.at("f").at("A"), (CardOcrizer::AreaRow{5, 6, 7, 8, 99}));  // the later entry replaces
    EXPECT_FALSE(table.at("f").count("B"));
    EXPECT_EQ(table.at("g").at("B"), (CardOcrizer::AreaRow{-1, 2, 3.5, 4}));
    EXPECT_FALSE(table.count("x"));
    // Area f has no row for B, so the table is incomplete for both codes; asked only about A and
    // f, it is complete.
    EXPECT_FALSE(AreaTemplate::isComplete(table, codes, names));
    EXPECT_TRUE(AreaTemplate::isComplete(table, {"A"}, {"f"}));
    // A row of three numbers counts as lacking even though its area and code are both present.
    EXPECT_FALSE(AreaTemplate::isComplete(AreaTemplate::read("f<e>1,2,3<m><l>", {"A"}, {"f"}), {"A"}, {"f"}));
}

// A reader whose template lacks rows still gets the table, and says so once on the console.
TEST(AreaTemplate, ReadAndCheckReportsAnIncompleteTemplate) {
    const char* complete = "f<e>1,2,3,4<m><l>";
    const char* lacking = "f<e>1,2,3<m><l>";
    // Both texts must give the same table as read does; only the lacking one writes a line to
    // stderr, led by the side's name.
    for (const char* text : {complete, lacking}) {
        ::testing::internal::CaptureStderr();
        const auto table = AreaTemplate::readAndCheck(text, {"A"}, {"f"}, "Some card side");
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(table, AreaTemplate::read(text, {"A"}, {"f"})) << text;
        EXPECT_EQ(said, text == complete ? "" : "Some card side: the area template lacks rows\n") << text;
    }
}

// The shipped templates: their size, completeness and a few rows from each end.
TEST(AreaTemplate, IvorianTemplatesHoldEveryRow) {
    using Front = SOrvCIIdCardFrontOcrizer;
    using Back = SOrvCIIdCardBackOcrizer;
    EXPECT_EQ(Front::areaTemplate().size(), 5872u);
    EXPECT_EQ(Back::areaTemplate().size(), 3126u);

    const auto front = AreaTemplate::read(Front::areaTemplate(), Front::anchorCodes(), Front::areaNames());
    ASSERT_TRUE(AreaTemplate::isComplete(front, Front::anchorCodes(), Front::areaNames()));
    // These sums count the rows across all areas of each shipped table.
    std::size_t rows = 0;
    for (const auto& [area, byCode] : front) rows += byCode.size();
    EXPECT_EQ(rows, 121u);
    EXPECT_EQ(front.at("delivery_place").at("RCI"),
              (CardOcrizer::AreaRow{-0.44117647, 11.735294, 14.0, 14.764706}));
    EXPECT_EQ(front.at("cin_id").at("IM"), (CardOcrizer::AreaRow{0.0, -1.2608696, 18.782608, 2.2608695}));
    EXPECT_EQ(front.at("sex").at("TL"), (CardOcrizer::AreaRow{-8.625, -2.5, 0.3125, 1.125}));
    EXPECT_EQ(front.at("height").at("VJ"), (CardOcrizer::AreaRow{-12.0, -8.15, 0.1, -4.65}));

    const auto back = AreaTemplate::read(Back::areaTemplate(), Back::anchorCodes(), Back::areaNames());
    ASSERT_TRUE(AreaTemplate::isComplete(back, Back::anchorCodes(), Back::areaNames()));
    rows = 0;
    for (const auto& [area, byCode] : back) rows += byCode.size();
    EXPECT_EQ(rows, 64u);
    EXPECT_EQ(back.at("residence_place").at("DMC"), (CardOcrizer::AreaRow{-1.0, -1.0, 28.68421, 2.2631578}));
    EXPECT_EQ(back.at("father_birth_date").at("SNG"),
              (CardOcrizer::AreaRow{-16.333334, 8.166667, 5.75, 11.916667}));
    EXPECT_EQ(back.at("docImage").at("NMSR"), (CardOcrizer::AreaRow{-16.15, -18.35, 14.35, 1.5}));

    // The readers carry exactly these tables.
    EXPECT_EQ(Front().fieldsInfo, front);
    EXPECT_EQ(Back().fieldsInfo, back);
}

}  // namespace
}  // namespace orvid::card
