#include <gtest/gtest.h>

#include "CardTestSupport.h"
#include "readers/mar/SOrvMarIdCardBackOcrizer.h"

namespace orvid::mar_id_back_test {
namespace {

using cardtest::Line;

// In pixels; every line 20 high.
const std::vector<Line> kBack = {
    {"AB123456", 150, 110, 120, 20},           {"Valable jusqu'au", 330, 110, 200, 20},
    {"15.03.2030", 545, 110, 110, 20},         {"Fils de ABDELLAH", 100, 200, 300, 20},
    {"et de FATIMA ZAHRA", 100, 235, 250, 20}, {"Adresse 12 RUE DES FLEURS HAY SALAM", 100, 315, 450, 20},
    {"CASABLANCA", 100, 339, 200, 20},         {"Etat civil", 100, 370, 120, 20},
    {"123/1985", 230, 370, 100, 20},           {"Sexe M", 650, 370, 80, 20},
};

using cardtest::Case;

void check(const Case& c) { cardtest::check<SOrvMarIdCardBackOcrizer>(c, cardtest::kPixels); }

TEST(MarIdCardBack, ReadsEveryFieldOfACleanBack) {
    SOrvMarIdCardBackOcrizer reader;
    reader.buildModel();
    EXPECT_EQ(cardtest::readFrame(reader, cardtest::pixels(kBack)), 7);
    EXPECT_EQ(reader.iKeysRect.size(), 5u);
    const std::map<std::string, std::string> expected = {
        {"cin_id_back", "AB123456"},
        {"father_name", "ABDELLAH"},
        {"mother_name", "FATIMA ZAHRA"},
        {"register_civil", "123/1985"},
        {"validity_date_back", "15.03.2030"},
        {"sex", "M"},
        {"address", "12 RUE DES FLEURS HAY SALAM CASABLANCA"}};
    EXPECT_EQ(cardtest::fieldsOf(reader), expected);
    EXPECT_EQ(reader.segmenter.getRectByField("cin_id_back"), (Rect{95, 40, 185, 115}));
    EXPECT_EQ(reader.segmenter.getRectByField("validity_date_back"), (Rect{425, 40, 325, 115}));
    EXPECT_EQ(reader.segmenter.getRectByField("address"), (Rect{50, 240, 790, 125}));
    EXPECT_EQ(reader.docRect, (Rect{30, 65, 895, 510}));
    // The sex came from the father line: no box drawn for it, and the "Sexe M" line is still there.
    EXPECT_EQ(reader.drawingRect.size(), 7u);
    EXPECT_EQ(reader.inferredSexe, "M");
    reader.flush();
    EXPECT_TRUE(reader.inferredSexe.empty());
}

// The father line tells the holder's sex only when its label is read whole; it wins over the
// printed sex (here F).
TEST(MarIdCardBack, FatherLabelTellsTheSex) {
    struct Father {
        const char* line;
        const char* father;
        const char* sex;
    };
    const Father cases[] = {
        {"Fils de ABDELLAH", "ABDELLAH", "M"},
        {"Fille de ABDELLAH", "ABDELLAH", "F"},
        {"Fil de ABDELLAHH", "ABDELLAHH", "F"},       // no sex in "FIL DE": the printed one is read
        {"FILSDE ABDELLAH", "FILSDE ABDELLAH", "M"},  // the label goes only with its blank
        {"Fils de ABDA", "ABDA", "F"},                // too short for a label line: taken as a name
    };
    for (const auto& c : cases) {
        const auto lines =
            cardtest::replaced(cardtest::replaced(kBack, "Fils de ABDELLAH", {c.line, 100, 200, 300, 20}),
                               "Sexe M", {"Sexe F", 650, 370, 80, 20});
        check(Case{c.line, lines, 7, {{"father_name", c.father}, {"sex", c.sex}}, {}});
    }
}

TEST(MarIdCardBack, HoldsEachFieldToItsOwnTests) {
    const Case cases[] = {
        {"a name holding ET DE inside its words",
         cardtest::replaced(kBack, "et de FATIMA ZAHRA", {"et de FATIMA BENNET DEBBAGH", 100, 235, 300, 20}),
         7,
         {{"mother_name", "FATIMA BENNET DEBBAGH"}},
         {}},
        {"a register of four characters",
         cardtest::replaced(kBack, "123/1985", {"1234", 230, 370, 100, 20}),
         6,
         {},
         {"register_civil"}},
        {"a register with a letter",
         cardtest::replaced(kBack, "123/1985", {"N 12/345", 230, 370, 100, 20}),
         7,
         {{"register_civil", "12/345"}},
         {}},
        {"no such day",
         cardtest::replaced(kBack, "15.03.2030", {"31.02.2030", 545, 110, 110, 20}),
         6,
         {},
         {"validity_date_back"}},
        {"a lower-case number",
         cardtest::replaced(kBack, "AB123456", {"ab12", 150, 110, 120, 20}),
         6,
         {},
         {"cin_id_back"}},
        {"a partly lower-case number",
         cardtest::replaced(kBack, "AB123456", {"xY12", 150, 110, 120, 20}),
         7,
         {{"cin_id_back", "XY12"}},
         {}},
    };
    for (const auto& c : cases) check(c);
}

TEST(MarIdCardBack, ReadsTheAddressFromItsLabel) {
    const Case cases[] = {
        // Taken by its label though barely inside the area, over a line that lies wholly in it.
        {"a label line meeting the area",
         cardtest::with(cardtest::without(kBack, "Adresse 12 RUE DES FLEURS HAY SALAM"),
                        {"Adresse 12 RUE DES FLEURS", 100, 362, 450, 60}),
         7,
         {{"address", "12 RUE DES FLEURS"}},
         {}},
        {"too short for a label line",
         cardtest::replaced(kBack, "Adresse 12 RUE DES FLEURS HAY SALAM",
                            {"Adresse 12 RUE", 100, 315, 450, 20}),
         7,
         {{"address", "12 RUE CASABLANCA"}},
         {}},
        {"the label alone",
         cardtest::without(
             cardtest::replaced(kBack, "Adresse 12 RUE DES FLEURS HAY SALAM", {"Adresse", 100, 315, 150, 20}),
             "CASABLANCA"),
         6,
         {},
         {"address"}},
    };
    for (const auto& c : cases) check(c);
}

// Capitals 20 pixels high are of a font about 28.6: print sets its lines 34 (1.2 font sizes) to
// 37 pixels (1.3) apart.
std::vector<Line> cityAndCivilStatusAt(double cityTop, double civilStatusTop) {
    auto lines = cardtest::replaced(kBack, "CASABLANCA", {"CASABLANCA", 100, cityTop, 200, 20});
    lines = cardtest::replaced(lines, "Etat civil", {"Etat civil", 100, civilStatusTop, 120, 20});
    lines = cardtest::replaced(lines, "123/1985", {"123/1985", 230, civilStatusTop, 100, 20});
    return cardtest::replaced(lines, "Sexe M", {"Sexe M", 650, civilStatusTop, 80, 20});
}

TEST(MarIdCardBack, JoinsTheCityAtOrdinaryLineSpacing) {
    const char* both = "12 RUE DES FLEURS HAY SALAM CASABLANCA";
    const char* first = "12 RUE DES FLEURS HAY SALAM";
    const Case cases[] = {
        {"at 1.2 font sizes", cityAndCivilStatusAt(349, 383), 7, {{"address", both}}, {}},
        {"at 1.3 font sizes", cityAndCivilStatusAt(352, 389), 7, {{"address", both}}, {}},
        {"the civil status right below a one-line address",
         cardtest::without(cityAndCivilStatusAt(400, 349), "CASABLANCA"),
         7,
         {{"address", first}, {"register_civil", "123/1985"}},
         {}},
        {"the civil status read as one line right below",
         cardtest::with(
             cardtest::without(cardtest::without(cityAndCivilStatusAt(400, 349), "CASABLANCA"), "123/1985"),
             {"Etat civil 123/1985", 100, 349, 230, 20}),
         7,
         {{"address", first}},
         {}},
    };
    for (const auto& c : cases) check(c);
}

// An address is read to its last line: every line of its area below the first, down to the next
// label. Boxes as the recognizer gives them on filmed frames: a tilted line's box is centred on the
// whole line, so a short line printed under its start is boxed level with it; the label is
// sometimes read apart from the value.
TEST(MarIdCardBack, ReadsTheAddressToItsLastLine) {
    const char* first = "12 RUE DES FLEURS HAY SALAM";
    const char* both = "12 RUE DES FLEURS HAY SALAM CASABLANCA";
    const auto civilStatusAt = [](std::vector<Line> lines, double top) {
        lines = cardtest::replaced(lines, "Etat civil", {"Etat civil", 100, top, 120, 20});
        lines = cardtest::replaced(lines, "123/1985", {"123/1985", 230, top, 100, 20});
        return cardtest::replaced(lines, "Sexe M", {"Sexe M", 650, top, 80, 20});
    };
    const auto withoutLabel =
        cardtest::replaced(kBack, "Adresse 12 RUE DES FLEURS HAY SALAM", {first, 190, 315, 360, 20});
    const Case cases[] = {
        {"three lines",
         cardtest::with(
             civilStatusAt(
                 cardtest::replaced(cardtest::replaced(kBack, "Adresse 12 RUE DES FLEURS HAY SALAM",
                                                       {"Adresse 12 RUE DES FLEURS", 100, 315, 360, 20}),
                                    "CASABLANCA", {"HAY SALAM", 100, 339, 170, 20}),
                 396),
             {"20250 CASABLANCA", 100, 363, 240, 20}),
         7,
         {{"address", "12 RUE DES FLEURS HAY SALAM 20250 CASABLANCA"}},
         {}},
        {"a short line boxed level with the tilted first line",
         cardtest::replaced(kBack, "CASABLANCA", {"CASABLANCA", 100, 316, 200, 20}),
         7,
         {{"address", both}},
         {}},
        {"the same under a first line that lost its label",
         cardtest::replaced(withoutLabel, "CASABLANCA", {"CASABLANCA", 100, 318, 150, 30}),
         7,
         {{"address", both}},
         {}},
        {"the label read apart is no line of the address",
         cardtest::with(cardtest::without(withoutLabel, "CASABLANCA"), {"Adi", 100, 318, 30, 18}),
         7,
         {{"address", first}},
         {}},
        // The civil status's number, read "12 3", is no register and stays unused, below its label.
        {"no further than the next label",
         civilStatusAt(cardtest::replaced(kBack, "123/1985", {"12 3", 230, 363, 100, 20}), 363),
         6,
         {{"address", both}},
         {"register_civil"}},
    };
    for (const auto& c : cases) check(c);
}

// Text left on the first line's row, after it, is the rest of that line read apart (a frame of
// the Ivorian fixture gives "01 BP 1234" and "ABI" for "01 BP 1234 ABIDJAN 01"): the reading
// does not tell where the address ends, and the lines below it are not joined past the gap.
TEST(MarIdCardBack, AnAddressWhoseLineGoesOnUnreadIsCutShort) {
    SOrvMarIdCardBackOcrizer reader;
    reader.buildModel();
    const auto lines = cardtest::with(cardtest::replaced(kBack, "Adresse 12 RUE DES FLEURS HAY SALAM",
                                                         {"Adresse 12 RUE DES FLEURS", 100, 315, 300, 20}),
                                      {"HAY SA", 408, 317, 60, 17});
    EXPECT_EQ(cardtest::readFrame(reader, cardtest::pixels(lines)), 7);
    EXPECT_EQ(reader.fieldsResult->getFieldInfoByKey("address"), "12 RUE DES FLEURS");
    EXPECT_TRUE(reader.fieldsResult->isCutShort("address"));

    reader.buildModel();
    EXPECT_EQ(cardtest::readFrame(reader, cardtest::pixels(kBack)), 7);
    EXPECT_FALSE(reader.fieldsResult->isCutShort("address"));
    EXPECT_EQ(reader.fieldsResult->fieldLines.at("address"),
              (std::vector<std::string>{"12 RUE DES FLEURS HAY SALAM", "CASABLANCA"}));
}

}  // namespace
}  // namespace orvid::mar_id_back_test
