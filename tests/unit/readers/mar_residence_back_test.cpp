/*
 * Checks the card-back reader against made-up OCR lines. kBack is a clean back in units of the
 * reason label's height. Each test swaps, adds or drops lines with the cardtest helpers, runs the
 * reader, and compares the count it returns with the fields it filled or left out. The address
 * cases test how far down and how far sideways a second line may sit and still be joined. The
 * tilted cases repeat this in a frame's own pixels.
 */
#include <gtest/gtest.h>

#include "CardTestSupport.h"
#include "readers/mar/SOrvMarSejourCardBackOcrizer.h"

namespace orvid::mar_residence_back_test {
namespace {

using cardtest::Line;

// In units of the reason label's height, from its top-left.
const std::vector<Line> kBack = {
    {"Sexe M", 23.15, -3.56, 3.5, 0.72},        {"E123456X", 1.0, -3.5, 5, 0.9},
    {"Motif de séjour : TRAVAIL", 0, 0, 14, 1}, {"Adresse : 12 RUE IBN BATOUTA", -0.40, 5.46, 16, 0.75},
    {"CASABLANCA", -0.40, 6.36, 6, 0.75},
};

using cardtest::Case;

// Runs one Case through the shared checker for this reader, with the checker's default placement;
// the tilted test calls the checker itself so it can pass cardtest::kPixels.
void check(const Case& c) { cardtest::check<SOrvMarSejourCardBackOcrizer>(c); }

TEST(MarResidenceCardBack, ReadsEveryFieldOfACleanBack) {
    SOrvMarSejourCardBackOcrizer reader;
    reader.buildModel();
    // Four fields come from five lines because the address uses two of them; the count equals the
    // four keys expected below.
    EXPECT_EQ(cardtest::readFrame(reader, cardtest::place(kBack)), 4);
    const std::map<std::string, std::string> expected = {{"cin_id_back", "E123456X"},
                                                         {"reason_of_residence", "TRAVAIL"},
                                                         {"sex", "M"},
                                                         {"address", "12 RUE IBN BATOUTA CASABLANCA"}};
    EXPECT_EQ(cardtest::fieldsOf(reader), expected);
    EXPECT_EQ(reader.drawingRect.size(), 5u);  // the address drew both its lines
    // The sex is expected straight from the "Sexe M" line, so inferredSexe stays empty.
    EXPECT_TRUE(reader.inferredSexe.empty());
    // A read card sets a non-zero document rectangle; OneLabelIsNoCard checks that a failed read
    // leaves it zero.
    EXPECT_FALSE(reader.docRect.isZero());
}

TEST(MarResidenceCardBack, ReadsTheReasonAfterItsLabel) {
    const Case cases[] = {
        {"a reason holding the label's letters",
         cardtest::replaced(kBack, "Motif de séjour : TRAVAIL", {"Motif de séjour : ETUDES", 0, 0, 14, 1}),
         4,
         {{"reason_of_residence", "ETUDES"}},
         {}},
        {"the label alone, the reason below it",
         cardtest::with(
             cardtest::replaced(kBack, "Motif de séjour : TRAVAIL", {"Motif de séjour", 0, 0, 7, 1}),
             {"ETUDES", 0, 1.2, 4, 1}),
         4,
         {{"reason_of_residence", "ETUDES"}},
         {}},
        {"the label alone is no reason",
         cardtest::replaced(kBack, "Motif de séjour : TRAVAIL", {"Motif de séjour", 0, 0, 7, 1}),
         3,
         {},
         {"reason_of_residence"}},
    };
    for (const auto& c : cases) check(c);
}

TEST(MarResidenceCardBack, ReadsTheSexFromItsLabelLine) {
    // "M F" holds both letters and gives no sex. A lone "M" only 0.5 wide beside a bare label is
    // too short to be taken. Both cases drop the count to 3.
    const Case cases[] = {
        {"F",
         cardtest::replaced(kBack, "Sexe M", {"Sexe F", 23.15, -3.56, 3.5, 0.72}),
         4,
         {{"sex", "F"}},
         {}},
        {"both letters on a line of their own",
         cardtest::with(cardtest::replaced(kBack, "Sexe M", {"Sexe", 23.15, -3.56, 2, 0.72}),
                        {"M F", 25.5, -3.56, 1.5, 0.72}),
         3,
         {},
         {"sex"}},
        {"a lone letter is too short a line",
         cardtest::with(cardtest::replaced(kBack, "Sexe M", {"Sexe", 23.15, -3.56, 2, 0.72}),
                        {"M", 25.5, -3.56, 0.5, 0.72}),
         3,
         {},
         {"sex"}},
    };
    for (const auto& c : cases) check(c);
}

TEST(MarResidenceCardBack, ReadsTheAddressOnOneOrTwoLines) {
    // In kBack the second line's top is 0.90 below the first's. The cases move it to 1.28 and 1.39
    // below, where it is still joined, and to 2.25 below (three heights of 0.75), where only the
    // first line is kept. A first line only 8 wide is still read.
    const Case cases[] = {
        {"a short first line is an ordinary candidate",
         cardtest::replaced(kBack, "Adresse : 12 RUE IBN BATOUTA",
                            {"Adresse : 12 RUE", -0.40, 5.46, 8, 0.75}),
         4,
         {{"address", "12 RUE CASABLANCA"}},
         {}},
        // Capitals 0.75 high are of a font about 1.07: 1.2 and 1.3 font sizes are 1.71 and 1.86 line heights.
        {"a second line at 1.2 font sizes",
         cardtest::replaced(kBack, "CASABLANCA", {"CASABLANCA", -0.40, 6.74, 6, 0.75}),
         4,
         {{"address", "12 RUE IBN BATOUTA CASABLANCA"}},
         {}},
        {"a second line at 1.3 font sizes",
         cardtest::replaced(kBack, "CASABLANCA", {"CASABLANCA", -0.40, 6.85, 6, 0.75}),
         4,
         {{"address", "12 RUE IBN BATOUTA CASABLANCA"}},
         {}},
        {"a line three line heights down",
         cardtest::replaced(kBack, "CASABLANCA", {"CASABLANCA", -0.40, 7.71, 6, 0.75}),
         4,
         {{"address", "12 RUE IBN BATOUTA"}},
         {}},
        {"no second line",
         cardtest::without(kBack, "CASABLANCA"),
         4,
         {{"address", "12 RUE IBN BATOUTA"}},
         {}},
    };
    for (const auto& c : cases) check(c);
}

// A frame filmed a few degrees off level, in its own pixels: the first address line's box is twice
// as tall as its text, and its label was read with two letters wrong.
const std::vector<Line> kTiltedBack = {
    {"E123456X", 274, 90, 190, 27},
    {"Motif de sejour : TRAVAIL", 245, 186, 333, 28},
    {"aqresss 12 RUE IBN BATOUTA", 229, 336, 433, 46},
    {"CASABLANCA", 250, 360, 196, 22},
    {"Sexe M", 885, 91, 94, 21},
};

TEST(MarResidenceCardBack, ReadsTheAddressOfATiltedFrame) {
    // The first address line's box spans y 336 to 382, and CASABLANCA starting at y 360 is still
    // joined to it. At x 600 it is too far from the address's start, at y 440 it is too far down,
    // and at y 349 it shares the first line's row; each of these leaves one line. The misread
    // "aqresss" must vanish from the address, while a first word such as AVENUE is kept.
    const Case cases[] = {
        {"both lines, the misread label gone",
         kTiltedBack,
         4,
         {{"address", "12 RUE IBN BATOUTA CASABLANCA"}},
         {}},
        {"a line below the address but away from its start",
         cardtest::replaced(kTiltedBack, "CASABLANCA", {"CASABLANCA", 600, 372, 196, 22}),
         4,
         {{"address", "12 RUE IBN BATOUTA"}},
         {}},
        {"a line two lines lower",
         cardtest::replaced(kTiltedBack, "CASABLANCA", {"CASABLANCA", 250, 440, 196, 22}),
         4,
         {{"address", "12 RUE IBN BATOUTA"}},
         {}},
        // Shaken: the next line's box as tall as two lines, starting level with the first.
        {"a next line level with the first",
         cardtest::replaced(cardtest::replaced(kTiltedBack, "aqresss 12 RUE IBN BATOUTA",
                                               {"Adresse : 12 RUE IBN BATOUTA", 208, 341, 474, 37}),
                            "CASABLANCA", {"CASABLANCA", 207, 347, 249, 47}),
         4,
         {{"address", "12 RUE IBN BATOUTA CASABLANCA"}},
         {}},
        {"a first line that lost its label",
         cardtest::replaced(cardtest::replaced(kTiltedBack, "aqresss 12 RUE IBN BATOUTA",
                                               {": 12 RUE IBN BATOUTA", 352, 344, 332, 28}),
                            "CASABLANCA", {"CASABLANCA", 209, 341, 249, 53}),
         4,
         {{"address", "12 RUE IBN BATOUTA CASABLANCA"}},
         {}},
        {"a line on the first line's row",
         cardtest::replaced(kTiltedBack, "CASABLANCA", {"CASABLANCA", 300, 349, 196, 22}),
         4,
         {{"address", "12 RUE IBN BATOUTA"}},
         {}},
        {"a first word far from the label stays",
         cardtest::replaced(kTiltedBack, "aqresss 12 RUE IBN BATOUTA",
                            {"AVENUE IBN BATOUTA", 229, 336, 433, 46}),
         4,
         {{"address", "AVENUE IBN BATOUTA CASABLANCA"}},
         {}},
    };
    // kPixels makes the checker read these coordinates as the frame's own pixels.
    for (const auto& c : cases) cardtest::check<SOrvMarSejourCardBackOcrizer>(c, cardtest::kPixels);
}

TEST(MarResidenceCardBack, OneLabelIsNoCard) {
    SOrvMarSejourCardBackOcrizer reader;
    reader.buildModel();
    reader.flush();
    // These two lines yield a single anchor. That is not enough for inferfieldsInfo to produce any
    // field or to set a document rectangle.
    EXPECT_EQ(reader.findAnchors(cardtest::place({{"Sexe M", 0, 0, 3.5, 1}, {"E123456X", -22, 0, 5, 1}})), 1);
    EXPECT_EQ(reader.inferfieldsInfo(), 0);
    EXPECT_TRUE(reader.fieldsResult->fieldsInformation.empty());
    EXPECT_TRUE(reader.docRect.isZero());
}

}  // namespace
}  // namespace orvid::mar_residence_back_test
