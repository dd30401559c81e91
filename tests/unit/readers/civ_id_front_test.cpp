/*
 * Runs the Ivorian identity card front reader over the shared frame kFront and its variants,
 * checking the value stored for each field and how many fields are read. Most tests pass tables of
 * cases to check; each case replaces, adds or removes lines of kFront and states the expected
 * count and the fields that must hold a value or stay unread. The cases cover the card number and
 * how look-alike characters in it are rewritten, the names and sex, the two places, and the height
 * and dates, where a missing birth date also withholds the card's dates. Two tests use pixel boxes
 * from a filmed frame or grown title boxes to check that each field's area stays on its own line.
 */
#include <gtest/gtest.h>

#include "CardTestSupport.h"
#include "readers/civ/SOrvCIIdCardFrontOcrizer.h"

namespace orvid::civ_id_front_test {
namespace {

using cardtest::Line;

// A reference to the shared clean front. Cases never edit it; they build variants through
// replaced, with and without.
const std::vector<Line>& kFront = cardtest::kIvorianFront;

using cardtest::Case;

// No placement is passed, so unlike the back reader's tests every case uses check's default layout
// for the shared front.
void check(const Case& c) { cardtest::check<SOrvCIIdCardFrontOcrizer>(c); }

TEST(CiIdCardFront, ReadsEveryFieldOfACleanFront) {
    SOrvCIIdCardFrontOcrizer reader;
    reader.buildModel();
    // Ten is this reader's field count, and here every one of those fields is read.
    EXPECT_EQ(cardtest::readFrame(reader, cardtest::place(kFront)), 10);
    EXPECT_EQ(reader.iKeysRect.size(), 11u);  // "Prénoms" is also the "nom" anchor
    const std::map<std::string, std::string> expected = {{"cin_id", "CI0012345678"},
                                                         {"last_name", "KONE"},
                                                         {"first_name", "AWA MARIE"},
                                                         {"sexe", "M"},
                                                         {"height", "1,75"},
                                                         {"birth_date", "12.03.1985"},
                                                         {"birth_place", "ABIDJAN"},
                                                         {"issuing_date", "10.10.2015"},
                                                         {"validity_date", "09.10.2035"},
                                                         {"delivery_place", "ABIDJAN"}};
    EXPECT_EQ(cardtest::fieldsOf(reader), expected);
    // docImage is this reader's outline key, so the card's outline is that area as placed from the
    // anchors.
    EXPECT_EQ(reader.docRect, *reader.segmenter.getRectByField("docImage"));
    EXPECT_FALSE(reader.docRect.isZero());
}

TEST(CiIdCardFront, TwoLabelsAreNoCard) {
    SOrvCIIdCardFrontOcrizer reader;
    reader.buildModel();
    reader.flush();
    // Only the two title lines are labels. KONE stands in the surname's place but is a value, and
    // two anchors are one short of the three this layout needs.
    EXPECT_EQ(reader.findAnchors(cardtest::place({{"REPUBLIQUE DE COTE D'IVOIRE", 0, 0, 14, 1},
                                                  {"CARTE NATIONALE D'IDENTITE", 4.21, 1.41, 10, 0.74},
                                                  {"KONE", 2.2, 3.0, 2, 0.5}})),
              2);
    EXPECT_EQ(reader.inferfieldsInfo(), 0);
    EXPECT_TRUE(reader.fieldsResult->fieldsInformation.empty());
    EXPECT_TRUE(reader.docRect.isZero());
}

TEST(CiIdCardFront, ReadsTheNumberAfterItsLabel) {
    // The number may come grouped on the label's line or on its own line beside the label at the
    // same height; either way all ten fields are read.
    const Case cases[] = {
        {"grouped",
         cardtest::replaced(kFront, "IMMATRICULATION CI0012345678",
                            {"IMMATRICULATION AB 123 456", 3.64, 2.08, 11, 0.70}),
         10,
         {{"cin_id", "AB 123 456"}},
         {}},
        {"the label alone, the number beside it",
         cardtest::with(cardtest::replaced(kFront, "IMMATRICULATION CI0012345678",
                                           {"IMMATRICULATION", 3.64, 2.08, 6, 0.70}),
                        {"CI0012345678", 10.5, 2.08, 4.5, 0.70}),
         10,
         {{"cin_id", "CI0012345678"}},
         {}},
    };
    for (const auto& c : cases) check(c);
}

// The number is "CI" and ten digits; the recognizer reads the I as a one and mixes up letters and
// digits that look alike.
TEST(CiIdCardFront, WritesTheNumberInItsForm) {
    // Keeps the number line's box used by the other number cases and changes only its text; the
    // width can be set for longer or shorter readings.
    const auto number = [](const char* text, double width = 11) {
        return cardtest::replaced(kFront, "IMMATRICULATION CI0012345678", {text, 3.64, 2.08, width, 0.70});
    };
    // Look-alikes are rewritten only when the whole reading then fits CI and ten digits. For
    // example, CIDO123456B7 becomes CI0012345687, with D and O read as 0 and B as 8. C1012345678,
    // one character short, and C1001234567X, whose X maps to no digit, are kept as read, 1
    // included. A leftover that is too short, such as Cibo or five digits, is refused and the
    // count drops to 9.
    const Case cases[] = {
        {"I read as a one", number("IMMATRICULATION C10012345678"), 10, {{"cin_id", "CI0012345678"}}, {}},
        {"zeros read as O", number("IMMATRICULATION CIOO12345678"), 10, {{"cin_id", "CI0012345678"}}, {}},
        {"a label read wrongly",
         number("IMMATRICULAT1ON C10012345678"),
         10,
         {{"cin_id", "CI0012345678"}},
         {}},
        {"another length is kept as read",
         number("IMMATRICULATION C1012345678"),
         10,
         {{"cin_id", "C1012345678"}},
         {}},
        {"look-alikes of every digit",
         number("IMMATRICULATION CLOQ1Z34SG78"),
         10,
         {{"cin_id", "CI0012345678"}},
         {}},
        {"B for 8 and D for 0", number("IMMATRICULATION CIDO123456B7"), 10, {{"cin_id", "CI0012345687"}}, {}},
        {"grouped with blanks",
         number("IMMATRICULATION C1 0012 3456 78"),
         10,
         {{"cin_id", "CI0012345678"}},
         {}},
        {"letters that stand for no digit are kept",
         number("IMMATRICULATION C1001234567X"),
         10,
         {{"cin_id", "C1001234567X"}},
         {}},
        // Cards numbered otherwise are read as they are printed: the card counts as read.
        {"a number starting with a digit is kept",
         number("IMMATRICULATION 10012343078"),
         10,
         {{"cin_id", "10012343078"}},
         {}},
        {"so is one of another form",
         number("IMMATRICULATION A0 12 34 5O"),
         10,
         {{"cin_id", "A0 12 34 5O"}},
         {}},
        {"a piece of a number after its label gives nothing",
         number("IMMATRICULATION Cibo"),
         9,
         {},
         {"cin_id"}},
        {"nor do five digits", number("IMMATRICULATION C 12345"), 9, {}, {"cin_id"}},
        // Without its number line, the card's title read in pieces lies in the number's area.
        {"a title in pieces is no number",
         cardtest::replaced(cardtest::without(kFront, "IMMATRICULATION CI0012345678"),
                            "CARTE NATIONALE D'IDENTITE", {"ARTE ATIONALE D", 4.21, 1.41, 10, 1.2}),
         9,
         {},
         {"cin_id"}},
    };
    for (const auto& c : cases) check(c);
}

// The lines of a filmed frame tilted by two degrees (pixels): the title broke into three pieces,
// the last one, "DENTITE", without its I.
TEST(CiIdCardFront, ATitlePieceWithoutItsFirstLetterIsNoName) {
    // Pixel boxes go through cardtest::pixels rather than place. The lines are not in reading
    // order, and DENTITE, in capitals like a name, sits just above the number line.
    const std::vector<Line> filmed = {
        {"REPUBLIQUE", 374, 107, 318, 55},
        {"DENTITE", 878, 186, 123, 28},
        {"IMMATRICULATION CI0012345678", 498, 190, 510, 54},
        {"Nom", 499, 232, 41, 15},
        {"KONE", 592, 234, 85, 25},
        {"Prenoms", 499, 290, 73, 15},
        {"AWA MARIE", 635, 297, 179, 27},
        {"M", 500, 367, 26, 22},
        {"1,75", 592, 369, 50, 20},
        {"Taille", 585, 402, 57, 18},
        {"Sexe", 495, 399, 44, 14},
        {"12/03/1985", 444, 431, 130, 20},
        {"Date de naissance", 495, 458, 188, 16},
        {"ABIDJAN", 439, 483, 132, 26},
        {"Lieu de naissance", 493, 512, 171, 15},
        {"Etablie le 10/10/2015", 494, 537, 300, 26},
        {"a ABIDJAN", 437, 580, 150, 26},
        {"Valide jusqu'au 09/10/2035", 862, 519, 306, 24},
        {"CARTE NATIC", 492, 162, 235, 33},
        {"TED'IVOIRE", 847, 146, 251, 44},
    };
    SOrvCIIdCardFrontOcrizer reader;
    reader.buildModel();
    // The count is not checked here; at throws if a name is missing, and gtest reports that as a
    // failure.
    cardtest::readFrame(reader, cardtest::pixels(filmed));
    const auto fields = cardtest::fieldsOf(reader);
    EXPECT_EQ(fields.at("last_name"), "KONE");
    EXPECT_EQ(fields.at("first_name"), "AWA MARIE");
}

TEST(CiIdCardFront, ReadsNamesAndSexAboveTheirLabels) {
    // A case that leaves a field unread expects fewer than ten. A value that moves is checked
    // under the field it lands in, such as last_name holding AWA MARIE once the surname line is
    // gone or refused.
    const Case cases[] = {
        {"hyphen and blank kept",
         cardtest::replaced(kFront, "AWA MARIE", {"KONE-TRAORE AWA", 2.2, 4.7, 5, 0.5}),
         10,
         {{"first_name", "KONE-TRAORE AWA"}},
         {}},
        {"the surname on its label's line",
         cardtest::without(cardtest::replaced(kFront, "KONE", {"Nom KONE", 3.69, 3.2, 4, 0.6}), "Nom"),
         10,
         {{"last_name", "KONE"}},
         {}},
        {"the first names on their label's line",
         cardtest::without(cardtest::replaced(kFront, "AWA MARIE", {"Prénoms AWA MARIE", 3.72, 4.9, 7, 0.6}),
                           "Prénoms"),
         10,
         {{"first_name", "AWA MARIE"}},
         {}},
        {"a piece of the title above the surname",
         cardtest::with(kFront, {"TE DIVOIRE", 2.2, 2.9, 3, 0.5}),
         10,
         {{"last_name", "KONE"}},
         {}},
        {"a surname holding NOM",
         cardtest::replaced(kFront, "KONE", {"NOMEL", 2.2, 3.0, 2.5, 0.5}),
         10,
         {{"last_name", "NOMEL"}},
         {}},
        // The surname is read first: without one it takes the first names' line.
        {"two letters are no name",
         cardtest::replaced(kFront, "KONE", {"KO", 2.2, 3.0, 1, 0.5}),
         9,
         {{"last_name", "AWA MARIE"}},
         {"first_name"}},
        {"F with a full stop",
         cardtest::replaced(kFront, "M", {"F.", 2.3, 8.0, 0.5, 0.5}),
         10,
         {{"sexe", "F"}},
         {}},
        {"a mark read after the letter",
         cardtest::replaced(kFront, "M", {"M ©", 2.3, 8.0, 0.8, 0.5}),
         10,
         {{"sexe", "M"}},
         {}},
        // The number's label read with its first letters wrong and its number lost, where the
        // surname is printed: no surname, which then takes the first names' line as above.
        {"the number's label read wrongly, no surname line",
         cardtest::without(cardtest::replaced(kFront, "IMMATRICULATION CI0012345678",
                                              {"WAMATRICULATION", 2.2, 3.0, 5, 0.5}),
                           "KONE"),
         8,
         {{"last_name", "AWA MARIE"}},
         {"first_name", "cin_id"}},
        // The recognizer merges the sex with the height printed beside it: the line gives both.
        {"the sex and the height read as one line",
         cardtest::without(cardtest::replaced(kFront, "M", {"M = 1,75", 2.3, 8.0, 5.2, 0.5}), "1,75"),
         10,
         {{"sexe", "M"}, {"height", "1,75"}},
         {}},
        {"the sex label is no sex",
         cardtest::replaced(kFront, "M", {"SEXE M", 2.3, 8.0, 1.2, 0.5}),
         9,
         {},
         {"sexe"}},
    };
    for (const auto& c : cases) check(c);
}

// Labels are printed in small letters, names in capitals: a label read wrongly where the first
// names are missing is no name, a short name in capitals is one.
TEST(CiIdCardFront, ALabelReadWronglyIsNoFirstName) {
    // The baseline lacks the first names and expects 9. A case gets back to 10 only when a name in
    // capitals fills their area, and the name is stored in capitals even when read as AYa.
    const auto noFirstNames = cardtest::without(kFront, "AWA MARIE");
    const Case cases[] = {
        {"the sex label read in pieces",
         cardtest::with(noFirstNames, {"Sem Le", 2.2, 4.7, 1.6, 0.5}),
         9,
         {},
         {"first_name"}},
        {"a label read as a word of three",
         cardtest::with(noFirstNames, {"Nee", 2.2, 4.7, 1.0, 0.5}),
         9,
         {},
         {"first_name"}},
        {"a short name",
         cardtest::with(noFirstNames, {"AYA", 2.2, 4.7, 1.0, 0.5}),
         10,
         {{"first_name", "AYA"}},
         {}},
        {"a short name read with a small letter",
         cardtest::with(noFirstNames, {"AYa", 2.2, 4.7, 1.0, 0.5}),
         10,
         {{"first_name", "AYA"}},
         {}},
        {"a short name on its label's line",
         cardtest::without(cardtest::with(noFirstNames, {"Prénoms AYA", 3.72, 4.9, 4, 0.6}), "Prénoms"),
         10,
         {{"first_name", "AYA"}},
         {}},
    };
    for (const auto& c : cases) check(c);
}

// "à ABIDJAN" is the place of delivery, printed below the birth place's label; without the birth
// place's own line it is no birth place, and that label read wrongly is no place of delivery.
TEST(CiIdCardFront, ThePlacesKeepToTheirOwnLines) {
    // A misread label such as Etabhe le lies more in the birth place's area than the place shifted
    // to x -3, yet the place still wins. Misread birth labels give no birth place, though the
    // delivery line below keeps its own ABIDJAN when it is present.
    const Case cases[] = {
        {"no birth place read",
         cardtest::without(kFront, "ABIDJAN"),
         9,
         {{"delivery_place", "ABIDJAN"}},
         {"birth_place"}},
        {"a label read wrongly more inside the birth place's area than the place",
         cardtest::with(cardtest::replaced(kFront, "ABIDJAN", {"ABIDJAN", -3, 11.4, 5, 0.5}),
                        {"Etabhe le", 2.2, 10.9, 3, 0.5}),
         10,
         {{"birth_place", "ABIDJAN"}},
         {}},
        {"the delivery line missed, a label above it read wrongly in small letters",
         cardtest::with(cardtest::without(kFront, "à ABIDJAN"), {"Etabbe le", 2.2, 13.7, 3.5, 0.5}),
         9,
         {{"birth_place", "ABIDJAN"}},
         {"delivery_place"}},
        // Its "de" is the label's word that blur leaves whole.
        {"the birth label read wrongly where the place was missed",
         cardtest::replaced(cardtest::without(kFront, "ABIDJAN"), "Lieu de naissance",
                            {"LEU DE NESSSANCE", 2.2, 11.4, 5, 0.5}),
         9,
         {{"delivery_place", "ABIDJAN"}},
         {"birth_place"}},
        {"the birth label read in capitals, cut short",
         cardtest::replaced(cardtest::without(kFront, "ABIDJAN"), "Lieu de naissance",
                            {"LE DE NAAR", 2.2, 11.4, 5, 0.5}),
         9,
         {},
         {"birth_place"}},
        {"a place holding DE inside a word is kept",
         cardtest::replaced(kFront, "ABIDJAN", {"DEDOUGOU", 2.2, 11.4, 4, 0.5}),
         10,
         {{"birth_place", "DEDOUGOU"}},
         {}},
        {"the birth label read wrongly, no delivery line",
         cardtest::replaced(cardtest::without(kFront, "à ABIDJAN"), "Lieu de naissance",
                            {"LIEU DENAISSANC", 3.68, 12.07, 5, 0.44}),
         9,
         {{"birth_place", "ABIDJAN"}},
         {"delivery_place"}},
    };
    for (const auto& c : cases) check(c);
}

// Out of focus, only the three title lines are found, their boxes grown about their middles.
// Placed from those heights the areas land a line low (the first names read as the surname); placed
// from the titles' pitch, each field keeps to its own line.
TEST(CiIdCardFront, PlacesTheFieldsFromTheTitlesPitchWhenTheirBoxesGrow) {
    // Keeps the lines with no lowercase ASCII letter. This drops the labels printed in small
    // letters and leaves the titles and the printed values.
    std::vector<Line> titlesOnly;
    for (const auto& line : kFront)
        if (line.text.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos || line.text == "à ABIDJAN")
            titlesOnly.push_back(line);
    // Grows a box about its middle. For h 0.5 and times 2, y moves up by 0.25 and h becomes 1, so
    // the middle stays at the old y plus 0.25.
    const auto grown = [&](double times) {
        std::vector<Line> lines = titlesOnly;
        // Only the first three lines are grown, which relies on kFront listing its three titles
        // first.
        for (std::size_t i = 0; i < 3; ++i) {
            lines[i].y -= (times - 1) * lines[i].h / 2;
            lines[i].h *= times;
        }
        return lines;
    };
    // Only the two names are compared, because a placement one line low shows first in them: the
    // first names would be read as the surname.
    const std::map<std::string, std::string> names = {{"last_name", "KONE"}, {"first_name", "AWA MARIE"}};
    // All three cases expect ten fields and both names on their own lines, so the placement must
    // not follow the grown heights.
    const Case cases[] = {
        {"titles as printed", titlesOnly, 10, names, {}},
        {"titles twice their height", grown(2.0), 10, names, {}},
        {"titles two and a half times their height", grown(2.5), 10, names, {}},
    };
    for (const auto& c : cases) check(c);
}

TEST(CiIdCardFront, ReadsHeightDatesAndPlaces) {
    // A month of 13 makes each date invalid. Losing the birth date also withholds its place and
    // the card's two dates, taking the count from 10 to 6. An issuing date read with an extra
    // digit takes the validity date with it, leaving 8. A stray digit before the height is
    // dropped, so 41,75 reads 1,75, while 4,75 is refused.
    const Case cases[] = {
        {"height after its label",
         cardtest::replaced(kFront, "1,75", {"TAILLE 1,75 M", 6.5, 8.0, 2.5, 0.5}),
         10,
         {{"height", "1,75"}},
         {}},
        {"two digits are no height",
         cardtest::replaced(kFront, "1,75", {"17", 6.5, 8.0, 1, 0.5}),
         9,
         {},
         {"height"}},
        // Blur adds a stroke before the height, read as a digit; what is left of it is no height.
        {"a digit read before the height",
         cardtest::replaced(kFront, "1,75", {"41,75", 6.5, 8.0, 1.5, 0.5}),
         10,
         {{"height", "1,75"}},
         {}},
        {"a height with a point",
         cardtest::replaced(kFront, "1,75", {"1.62", 6.5, 8.0, 1.2, 0.5}),
         10,
         {{"height", "1.62"}},
         {}},
        {"the metres lost",
         cardtest::replaced(kFront, "1,75", {",73", 6.5, 8.0, 1, 0.5}),
         9,
         {},
         {"height"}},
        {"no height of four metres",
         cardtest::replaced(kFront, "1,75", {"4,75", 6.5, 8.0, 1.2, 0.5}),
         9,
         {},
         {"height"}},
        {"nor is a date",
         cardtest::replaced(kFront, "1,75", {"12.03.1985", 6.5, 8.0, 2.5, 0.5}),
         9,
         {},
         {"height"}},
        {"no birth date: neither its place nor the card's dates",
         cardtest::replaced(
             cardtest::replaced(cardtest::replaced(kFront, "12/03/1985", {"12/13/1985", 2.2, 9.6, 3.5, 0.5}),
                                "10/10/2015", {"10/13/2015", 8.0, 12.54, 3.5, 0.6}),
             "09/10/2035", {"09/13/2035", 16.6, 12.4, 3.5, 0.65}),
         6,
         {},
         {"birth_date", "birth_place", "issuing_date", "validity_date"}},
        {"the issuing date where the birth date's area fell, the birth date read above it",
         cardtest::replaced(cardtest::replaced(kFront, "12/03/1985", {"12/03/1985", 2.2, 6.4, 3.5, 0.5}),
                            "10/10/2015", {"10/10/2015", 2.2, 9.6, 3.5, 0.5}),
         6,
         {},
         {"birth_date", "issuing_date", "validity_date"}},
        {"nor where the birth date above it lost a digit",
         cardtest::replaced(cardtest::replaced(kFront, "12/03/1985", {"12/03/198", 2.2, 6.4, 3.5, 0.5}),
                            "10/10/2015", {"10/10/2015", 2.2, 9.6, 3.5, 0.5}),
         6,
         {},
         {"birth_date", "issuing_date", "validity_date"}},
        {"no issuing date: no validity date",
         cardtest::replaced(kFront, "10/10/2015", {"10/10/20150", 8.0, 12.54, 3.5, 0.6}),
         8,
         {},
         {"issuing_date", "validity_date"}},
        {"a mark read after the place",
         cardtest::replaced(kFront, "ABIDJAN", {"ABIDJAN .", 2.2, 11.4, 3.5, 0.5}),
         10,
         {{"birth_place", "ABIDJAN"}},
         {}},
        {"a place with parentheses",
         cardtest::replaced(kFront, "ABIDJAN", {"SAN-PEDRO (SUD)", 2.2, 11.4, 5, 0.5}),
         10,
         {{"birth_place", "SAN-PEDRO (SUD)"}},
         {}},
        {"a three-letter birth place",
         cardtest::without(cardtest::replaced(kFront, "ABIDJAN", {"MAN", 2.2, 11.4, 1.5, 0.5}), "à ABIDJAN"),
         9,
         {{"delivery_place", "MAN"}},
         {"birth_place"}},
        {"a three-letter delivery place",
         cardtest::replaced(kFront, "à ABIDJAN", {"à MAN", 2.2, 13.7, 2, 0.5}),
         10,
         {{"delivery_place", "MAN"}},
         {}},
        {"the birth label beside the place",
         cardtest::without(
             cardtest::replaced(kFront, "ABIDJAN", {"LIEU DE NAISSANCE ABIDJAN", 2.2, 11.4, 8, 0.5}),
             "à ABIDJAN"),
         8,
         {},
         {"birth_place", "delivery_place"}},
        {"a place of two words with A inside",
         cardtest::replaced(kFront, "à ABIDJAN", {"à ANYAMA ADJAME", 2.2, 13.7, 5, 0.5}),
         10,
         {{"delivery_place", "ANYAMA ADJAME"}},
         {}},
    };
    for (const auto& c : cases) check(c);
}

}  // namespace
}  // namespace orvid::civ_id_front_test
