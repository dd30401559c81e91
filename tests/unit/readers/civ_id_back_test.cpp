/*
 * Runs the Ivorian identity card back reader over frames built from kBack, whose positions are in
 * units of the residence line's height, and checks what each field ends up holding. The
 * clean-frame test sets the baseline: readFrame returns 6, all eight anchors are found, and seven
 * values are stored and seven boxes drawn. The table tests then replace, add or drop single lines
 * of kBack and pass each variant to check, with the expected count, the values to compare and the
 * fields that must stay unread. They cover labels read without their values, misread labels, a
 * line holding two labels, and dates and names the reader must refuse.
 */
#include <gtest/gtest.h>

#include "CardTestSupport.h"
#include "readers/civ/SOrvCIIdCardBackOcrizer.h"

namespace orvid::civ_id_back_test {
namespace {

using cardtest::Line;

// In units of the residence line's height.
const std::vector<Line> kBack = {
    {"Domicile : ABIDJAN COCODY", 0, 0, 12, 1},
    {"Ad. postale : 01 BP 1234 ABIDJAN 01", 0.11, 2.78, 15, 1.0},
    {"Profession : COMMERCANTE", 0.20, 3.85, 11, 0.95},
    {"Signature", 11.5, 5.74, 4, 0.72},
    {"du titulaire", 12.07, 7.90, 4, 0.68},
    {"Père : KONE SEYDOU", 0.04, 10.46, 8, 1.0},
    {"Né le 12/03/1950", 0.0, 11.9, 7, 0.9},
    {"Mère : TRAORE AWA", -0.01, 13.19, 8, 1.0},
    {"Née le 05/06/1955", 0.0, 15.1, 7, 0.9},
    {"Numéro de série 123456", 14.84, 17.91, 9, 1.0},
};

using cardtest::Case;

// Passes the same placement as the clean-frame test, so a case's edited lines land exactly where
// kBack's lines land there and only the edit changes the outcome.
void check(const Case& c) { cardtest::check<SOrvCIIdCardBackOcrizer>(c, {30, 300, 300}); }

TEST(CiIdCardBack, ReadsEveryFieldOfACleanBack) {
    SOrvCIIdCardBackOcrizer reader;
    reader.buildModel();
    EXPECT_EQ(cardtest::readFrame(reader, cardtest::place(kBack, {30, 300, 300})), 6);
    // Eight is every anchor this reader defines, as the settings table in the engine tests
    // records.
    EXPECT_EQ(reader.iKeysRect.size(), 8u);
    const std::map<std::string, std::string> expected = {
        {"residence_place", "ABIDJAN COCODY"}, {"address", "01 BP 1234 ABIDJAN 01"},
        {"profession", "COMMERCANTE"},         {"father_name", "KONE SEYDOU"},
        {"father_birth_date", "12.03.1950"},   {"mother_name", "TRAORE AWA"},
        {"mother_birth_date", "05.06.1955"}};
    EXPECT_EQ(cardtest::fieldsOf(reader), expected);
    // The drawn boxes match the seven stored values in number, while readFrame returned 6 above.
    EXPECT_EQ(reader.drawingRect.size(), 7u);
    EXPECT_FALSE(reader.docRect.isZero());
}

TEST(CiIdCardBack, TwoLabelsAreNoCard) {
    SOrvCIIdCardBackOcrizer reader;
    reader.buildModel();
    reader.flush();
    // The residence and profession lines alone give two anchors, one short of the three this
    // layout needs, so inferfieldsInfo reads nothing and leaves the outline zero.
    EXPECT_EQ(reader.findAnchors(cardtest::place({kBack[0], kBack[2]})), 2);
    EXPECT_EQ(reader.inferfieldsInfo(), 0);
    EXPECT_TRUE(reader.docRect.isZero());
}

TEST(CiIdCardBack, ReadsResidenceAndAddress) {
    // When its label is found but no postal value follows, the address holds "_" rather than
    // nothing. A value without its label counts only at the label's level, so the same text at y 0
    // beside the residence leaves "_". Dropping the residence's value also loses the address and
    // lowers the count to 5.
    const Case cases[] = {
        {"the residence label alone, its value on the next line",
         cardtest::with(cardtest::replaced(kBack, "Domicile : ABIDJAN COCODY", {"Domicile :", 0, 0, 4, 1}),
                        {"ABIDJAN COCODY", 0, 1.3, 8, 1}),
         6,
         {{"residence_place", "ABIDJAN COCODY"}},
         {}},
        {"the residence label alone is no residence, and there is no address then",
         cardtest::replaced(kBack, "Domicile : ABIDJAN COCODY", {"Domicile :", 0, 0, 4, 1}),
         5,
         {},
         {"residence_place", "address"}},
        {"no postal address",
         cardtest::replaced(kBack, "Ad. postale : 01 BP 1234 ABIDJAN 01",
                            {"Ad. : 01 BP 1234 ABIDJAN", 0.11, 2.78, 15, 1.0}),
         6,
         {{"address", "_"}},
         {}},
        {"the address label alone",
         cardtest::replaced(kBack, "Ad. postale : 01 BP 1234 ABIDJAN 01",
                            {"Ad. postale", 0.11, 2.78, 5, 1.0}),
         6,
         {{"address", "_"}},
         {}},
        {"a postal address without its label",
         cardtest::with(cardtest::replaced(kBack, "Ad. postale : 01 BP 1234 ABIDJAN 01",
                                           {"Ad. postale", 0.11, 2.78, 5, 1.0}),
                        {"POSTAL 01 BP 1234", 6, 2.78, 8, 1.0}),
         6,
         {{"address", "POSTAL 01 BP 1234"}},
         {}},
        {"the address label misread",
         cardtest::replaced(kBack, "Ad. postale : 01 BP 1234 ABIDJAN 01",
                            {"AD POSTAIE 01 BP 1234 ABIDJAN 01", 0.11, 2.78, 15, 1.0}),
         6,
         {{"address", "01 BP 1234 ABIDJAN 01"}},
         {}},
        {"a postal line level with the residence",
         cardtest::with(cardtest::replaced(kBack, "Ad. postale : 01 BP 1234 ABIDJAN 01",
                                           {"Ad. postale", 0.11, 2.78, 5, 1.0}),
                        {"POSTAL 01 BP 1234", 13, 0, 8, 1.0}),
         6,
         {{"address", "_"}},
         {}},
    };
    for (const auto& c : cases) check(c);
}

TEST(CiIdCardBack, ReadsProfessionAndParents) {
    // PEREIRA and MEREDITH begin with the letters of Père and Mère once accents fold, yet must
    // stay whole after the label is removed. A father line that swallows the birth label gives the
    // date but no name, and 05/6/55 has too few digits to count as a date.
    const Case cases[] = {
        {"a father's name beginning with the label's letters",
         cardtest::replaced(kBack, "Père : KONE SEYDOU", {"Père : PEREIRA JOAO", 0.04, 10.46, 8, 1.0}),
         6,
         {{"father_name", "PEREIRA JOAO"}},
         {}},
        {"a father's line also holding the birth label",
         cardtest::without(cardtest::replaced(kBack, "Père : KONE SEYDOU",
                                              {"Père : KONE SEYDOU Né le 12/03/1950", 0.04, 10.46, 14, 1.0}),
                           "Né le 12/03/1950"),
         5,
         {{"father_birth_date", "12.03.1950"}},
         {"father_name"}},
        {"the father label alone",
         cardtest::replaced(kBack, "Père : KONE SEYDOU", {"Père :", 0.04, 10.46, 3, 1.0}),
         5,
         {},
         {"father_name"}},
        {"a mother's name beginning with the label's letters",
         cardtest::replaced(kBack, "Mère : TRAORE AWA", {"Mère : MEREDITH AWA", -0.01, 13.19, 8, 1.0}),
         6,
         {{"mother_name", "MEREDITH AWA"}},
         {}},
        // "Signature du titulaire": the label's second line, read on its own, is no profession.
        {"the signature label under the profession label",
         cardtest::with(
             cardtest::replaced(kBack, "Profession : COMMERCANTE", {"Profession :", 0.20, 3.85, 5, 0.95}),
             {"du titulaire", 0.20, 4.9, 4, 0.68}),
         5,
         {},
         {"profession"}},
        {"a date of five digits",
         cardtest::replaced(kBack, "Née le 05/06/1955", {"Née le 05/6/55", 0.0, 15.1, 7, 0.9}),
         5,
         {},
         {"mother_birth_date"}},
    };
    for (const auto& c : cases) check(c);
}

}  // namespace
}  // namespace orvid::civ_id_back_test
