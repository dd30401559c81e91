/*
 * Tests the Moroccan identity card front reader by feeding it recognized text lines, placed in
 * units of the kingdom line's height, and checking what it returns and stores. Most cases start
 * from the clean kFront and swap, drop or add lines. cardtest::check runs one such Case and
 * compares the returned count, the fields that must be read and the fields that must stay absent.
 * The tests cover a clean read, a frame holding two cards, reading with only some labels present,
 * and each field's own acceptance rules.
 */
#include <gtest/gtest.h>

#include "CardTestSupport.h"
#include "readers/mar/SOrvMarIdCardFrontOcrizer.h"

namespace orvid::mar_id_front_test {
namespace {

using cardtest::Line;

// A front as the recognizer reads it, in units of the kingdom line's height.
const std::vector<Line> kFront = {
    {"ROYAUME DU MAROC", 0, 0, 9, 1},    {"CARTE NATIONALE D'IDENTITE", 0.35, 1.3, 13, 0.85},
    {"MOHAMED AMINE", 0.5, 4.3, 7, 0.8}, {"ALAMI", 0.5, 7.0, 3, 0.8},
    {"Né le", 0.05, 8.76, 2.5, 0.69},    {"05.11.1987", 6.5, 8.76, 5, 0.69},
    {"CASABLANCA", 1.2, 11.0, 6, 0.69},  {"Valable jusqu'au", 0.1, 12.53, 7.5, 0.89},
    {"12.09.2035", 8.2, 12.53, 5, 0.89}, {"BE123456", 21, 12.7, 5, 1.0},
};

TEST(MarIdCardFront, ReadsEveryFieldOfACleanFront) {
    SOrvMarIdCardFrontOcrizer reader;
    reader.buildModel();
    // Six is one per field in the expected map below; processCheck is checked to carry the same
    // count.
    EXPECT_EQ(cardtest::readFrame(reader, cardtest::place(kFront)), 6);
    EXPECT_EQ(reader.processCheck, 6);
    EXPECT_EQ(reader.iKeysRect.size(), 4u);
    const std::map<std::string, std::string> expected = {
        {"cin_id", "BE123456"},       {"first_name", "MOHAMED AMINE"}, {"last_name", "ALAMI"},
        {"birth_date", "05.11.1987"}, {"validity_date", "12.09.2035"}, {"birth_place", "CASABLANCA"}};
    EXPECT_EQ(cardtest::fieldsOf(reader), expected);
    // One drawn box per read field on this front.
    EXPECT_EQ(reader.drawingRect.size(), 6u);
    EXPECT_FALSE(reader.docRect.isZero());
}

// Two cards side by side: their labels would place each field's area over both, and the fields
// would be read from either. Each label found twice, the frame shows two documents and is not read;
// a single label word found twice (a name holding NELE) is no second card.
TEST(MarIdCardFront, TwoCardsSideBySideAreNotRead) {
    std::vector<Line> twoCards = kFront;
    // Each line is copied 32 units to the right. kFront's rightmost line ends at 21 + 5 = 26, so
    // the two cards never overlap, and every label appears twice.
    for (Line line : kFront) {
        line.x += 32;
        // Only the surname and the number change, so the second card's fields differ from the
        // first card's.
        if (line.text == "ALAMI") line.text = "BENNANI";
        if (line.text == "BE123456") line.text = "JA765432";
        twoCards.push_back(line);
    }
    SOrvMarIdCardFrontOcrizer reader;
    reader.buildModel();
    // With every label seen twice, the frame yields nothing: the count is 0, the flag is set and
    // no field is kept.
    EXPECT_EQ(cardtest::readFrame(reader, cardtest::place(twoCards)), 0);
    EXPECT_TRUE(reader.twoDocumentsSeen);
    EXPECT_TRUE(cardtest::fieldsOf(reader).empty());

    // MARIE NELE holds one label word but no second set of labels.
    const auto nele = cardtest::replaced(kFront, "MOHAMED AMINE", {"MARIE NELE", 0.5, 4.3, 5, 0.8});
    // The same reader is used again without a new buildModel. This frame clears twoDocumentsSeen
    // and is read.
    EXPECT_GT(cardtest::readFrame(reader, cardtest::place(nele)), 0);
    EXPECT_FALSE(reader.twoDocumentsSeen);
}

}  // namespace
}  // namespace orvid::mar_id_front_test

namespace orvid::mar_id_front_test {
namespace {

using cardtest::Line;

using cardtest::Case;

// Binds the shared runner to this reader in the front's own units; the back's tests pass kPixels
// instead.
void check(const Case& c) { cardtest::check<SOrvMarIdCardFrontOcrizer>(c); }

TEST(MarIdCardFront, ReadsFromAnyTwoAnchors) {
    // The second case puts a copy of each date line in place of its label, so only the kingdom and
    // title lines remain as labels. The third case joins each label with its date and drops the
    // separate birth date line.
    const Case cases[] = {
        {"birth and validity labels only",
         cardtest::without(cardtest::without(kFront, "ROYAUME DU MAROC"), "CARTE NATIONALE D'IDENTITE"),
         6,
         {{"first_name", "MOHAMED AMINE"}},
         {}},
        {"kingdom and title only",
         cardtest::replaced(cardtest::replaced(kFront, "Né le", {"05.11.1987", 6.5, 8.76, 5, 0.69}),
                            "Valable jusqu'au", {"12.09.2035", 8.2, 12.53, 5, 0.89}),
         6,
         {{"birth_place", "CASABLANCA"}},
         {}},
        {"label and date on one line",
         cardtest::without(cardtest::replaced(
                               cardtest::replaced(kFront, "Né le", {"Né le 05.11.1987", 0.05, 8.76, 8, 0.69}),
                               "Valable jusqu'au", {"Valable jusqu'au 12.09.2035", 0.1, 12.53, 13.5, 0.89}),
                           "05.11.1987"),
         6,
         {{"birth_date", "05.11.1987"}, {"validity_date", "12.09.2035"}},
         {}},
    };
    for (const auto& c : cases) check(c);
}

TEST(MarIdCardFront, HoldsEachFieldToItsOwnTests) {
    // The count is the six fields less those each case expects absent. An impossible birth date,
    // 31.02, costs three fields, leaving 3: the birth date itself, then the validity date and
    // birth place with it. A birth place is refused when it lies level with either date or has
    // three letters.
    const Case cases[] = {
        {"three-letter birth place",
         cardtest::replaced(kFront, "CASABLANCA", {"FES", 1.2, 11.0, 2, 0.69}),
         5,
         {},
         {"birth_place"}},
        {"birth place level with the birth date",
         cardtest::replaced(kFront, "CASABLANCA", {"CASABLANCA", 1.2, 8.76, 6, 0.69}),
         5,
         {},
         {"birth_place"}},
        {"birth place level with the validity date",
         cardtest::replaced(kFront, "CASABLANCA", {"CASABLANCA", 1.2, 12.53, 6, 0.69}),
         5,
         {},
         {"birth_place"}},
        {"no birth date: no validity, no birth place",
         cardtest::replaced(kFront, "05.11.1987", {"31.02.1987", 6.5, 8.76, 5, 0.69}),
         3,
         {},
         {"birth_date", "validity_date", "birth_place"}},
        {"lower-case letters do not count toward the number",
         cardtest::replaced(kFront, "BE123456", {"ab12", 21, 12.7, 5, 1.0}),
         5,
         {},
         {"cin_id"}},
        {"but are stored in capitals",
         cardtest::replaced(kFront, "BE123456", {"xY12345", 21, 12.7, 5, 1.0}),
         6,
         {{"cin_id", "XY12345"}},
         {}},
        // The red J of a blurred front read as a bracket: "A765432" would be another card's number.
        {"a mark read for the number's first letter",
         cardtest::replaced(kFront, "BE123456", {")E123456", 21, 12.7, 5, 1.0}),
         5,
         {},
         {"cin_id"}},
        {"or for one of its digits",
         cardtest::replaced(kFront, "BE123456", {"BE12|456", 21, 12.7, 5, 1.0}),
         5,
         {},
         {"cin_id"}},
        {"a speck after the number or apart from it is no character of it",
         cardtest::replaced(kFront, "BE123456", {"' BE123456.", 21, 12.7, 5, 1.0}),
         6,
         {{"cin_id", "BE123456"}},
         {}},
        {"names keep blanks and hyphens only",
         cardtest::replaced(kFront, "ALAMI", {"EL-ALAMI BEN'NANI 2", 0.5, 7.0, 6, 0.8}),
         6,
         {{"last_name", "EL-ALAMI BENNANI"}},
         {}},
        {"a stroke read before the name leaves no blank",
         cardtest::replaced(kFront, "ALAMI", {"| ALAMI", 0.3, 7.0, 3.2, 0.8}),
         6,
         {{"last_name", "ALAMI"}},
         {}},
        {"the title is no name",
         cardtest::without(cardtest::replaced(kFront, "MOHAMED AMINE", {"CARTE NATIONALE", 0.5, 4.3, 7, 0.8}),
                           "ALAMI"),
         4,
         {},
         {"first_name", "last_name"}},
        {"nor is it when read in pieces",
         cardtest::replaced(kFront, "ALAMI", {"ROYAUME D DU ALAROC", 0.5, 7.0, 6, 0.8}),
         5,
         {},
         {"last_name"}},
        {"a name holding the label's letters is read",
         cardtest::replaced(kFront, "MOHAMED AMINE", {"ANNELEEN", 0.5, 4.3, 7, 0.8}),
         6,
         {{"first_name", "ANNELEEN"}},
         {}},
        {"the first name's line is not the last name's",
         cardtest::without(kFront, "ALAMI"),
         5,
         {{"first_name", "MOHAMED AMINE"}},
         {"last_name"}},
    };
    // Each case starts from kFront, so a failure points at the one line that case changed.
    for (const auto& c : cases) check(c);
}

}  // namespace
}  // namespace orvid::mar_id_front_test
