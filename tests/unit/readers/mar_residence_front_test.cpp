#include <gtest/gtest.h>

#include "CardTestSupport.h"
#include "readers/mar/SOrvMarSejourCardFrontOcrizer.h"

namespace orvid::mar_residence_front_test {
namespace {

using cardtest::Line;

const std::vector<Line> kFront = {
    {"ROYAUME DU MAROC", 0, 0, 9, 1},     {"CARTE D'IMMATRICULATION", -0.28, 1.92, 12, 1.0},
    {"CLAIRE", -0.5, 4.0, 4, 0.8},        {"MARTIN", -0.5, 7.2, 4, 0.8},
    {"15.01.1990", 5.5, 8.4, 4.5, 0.8},   {"Nationalité : FRANÇAISE", -0.37, 10.65, 10, 0.93},
    {"Valable du", -0.38, 11.9, 5, 0.62}, {"01.07.2023", 6.6, 11.9, 4.5, 0.62},
    {"30.06.2033", 6.6, 12.9, 4.5, 0.62}, {"E123456X", 20.5, 13.5, 4.5, 0.9},
};

using cardtest::Case;

void check(const Case& c) { cardtest::check<SOrvMarSejourCardFrontOcrizer>(c); }

TEST(MarResidenceCardFront, ReadsEveryFieldOfACleanFront) {
    SOrvMarSejourCardFrontOcrizer reader;
    reader.buildModel();
    EXPECT_EQ(cardtest::readFrame(reader, cardtest::place(kFront)), 7);
    EXPECT_GT(7, reader.estimationThreshold);
    const std::map<std::string, std::string> expected = {{"cin_id", "E123456X"},
                                                         {"first_name", "CLAIRE"},
                                                         {"last_name", "MARTIN"},
                                                         {"birth_date", "15.01.1990"},
                                                         {"validity_start_date", "01.07.2023"},
                                                         {"validity_date", "30.06.2033"},
                                                         {"nationality", "FRANCAISE"}};
    EXPECT_EQ(cardtest::fieldsOf(reader), expected);
    EXPECT_FALSE(reader.docRect.isZero());
}

TEST(MarResidenceCardFront, ReadsTheDatesAndNationalityAsAChain) {
    const Case cases[] = {
        {"no birth date",
         cardtest::replaced(kFront, "15.01.1990", {"32.01.1990", 5.5, 8.4, 4.5, 0.8}),
         3,
         {},
         {"birth_date", "validity_start_date", "validity_date", "nationality"}},
        {"no start of validity",
         cardtest::replaced(cardtest::replaced(kFront, "01.07.2023", {"31.02.2023", 6.6, 11.9, 4.5, 0.62}),
                            "30.06.2033", {"30.13.2033", 6.6, 12.9, 4.5, 0.62}),
         4,
         {},
         {"validity_start_date", "validity_date", "nationality"}},
    };
    for (const auto& c : cases) check(c);
}

// A blurred or tilted frame reads the title lines in boxes taller than their text, and the areas
// placed from them alone fall too low: the dates and names still keep the order they are printed in.
TEST(MarResidenceCardFront, DatesAndNamesKeepTheirPrintedOrder) {
    const auto blurred = cardtest::without(
        cardtest::without(
            cardtest::replaced(
                cardtest::replaced(kFront, "ROYAUME DU MAROC", {"ROYAUME DU MAROC", 0, 0, 9, 1.3}),
                "CARTE D'IMMATRICULATION", {"CARTE D'IMMATRICULATION", -0.28, 1.92, 12, 1.3}),
            "Valable du"),
        "Nationalité : FRANÇAISE");
    const Case cases[] = {
        // Read from the areas alone, the nationality would be the last name, the start of validity
        // the birth date and the end of validity its start.
        {"title lines alone, read tall",
         cardtest::with(blurred, {"FRANCAISE", -0.37, 10.65, 5, 0.93}),
         3,
         {{"last_name", "MARTIN"}, {"birth_date", "15.01.1990"}},
         {"validity_start_date", "validity_date"}},
    };
    for (const auto& c : cases) check(c);
}

// Out of focus and tilted, the title lines' boxes can be twice their text's height (grown about
// their middles), and the only labels found. Placed from those heights, every area lands a line
// low; placed from how far apart the two titles lie, each field is found on its own line.
TEST(MarResidenceCardFront, PlacesTheFieldsFromTheTitlesPitchWhenTheirBoxesGrow) {
    const auto titlesOnly = cardtest::without(cardtest::without(kFront, "Valable du"), "Nationalité : FRANÇAISE");
    const auto grown = [&](double height) {
        const double rise = (height - 1) / 2;
        return cardtest::replaced(
            cardtest::replaced(titlesOnly, "ROYAUME DU MAROC", {"ROYAUME DU MAROC", 0, -rise, 9, height}),
            "CARTE D'IMMATRICULATION", {"CARTE D'IMMATRICULATION", -0.28, 1.92 - rise, 12, height});
    };
    const Case cases[] = {
        {"titles as printed",
         titlesOnly,
         6,
         {{"first_name", "CLAIRE"}, {"last_name", "MARTIN"}, {"birth_date", "15.01.1990"}},
         {}},
        {"titles twice their height",
         grown(2.0),
         6,
         {{"first_name", "CLAIRE"}, {"last_name", "MARTIN"}, {"birth_date", "15.01.1990"}},
         {}},
        {"titles two and a half times their height",
         grown(2.5),
         6,
         {{"first_name", "CLAIRE"}, {"last_name", "MARTIN"}, {"birth_date", "15.01.1990"}},
         {}},
    };
    for (const auto& c : cases) check(c);
}

TEST(MarResidenceCardFront, ReadsTheNationalityAfterItsLabel) {
    const Case cases[] = {
        {"spelt with AU",
         cardtest::replaced(kFront, "Nationalité : FRANÇAISE",
                            {"Nationalité : MAURITANIENNE", -0.37, 10.65, 12, 0.93}),
         7,
         {{"nationality", "MAURITANIENNE"}},
         {}},
        {"label and value on two lines",
         cardtest::with(
             cardtest::replaced(kFront, "Nationalité : FRANÇAISE", {"Nationalité", -0.37, 10.65, 5, 0.93}),
             {"FRANÇAISE", 5.5, 10.65, 4, 0.93}),
         7,
         {{"nationality", "FRANCAISE"}},
         {}},
        {"the label alone is no nationality",
         cardtest::replaced(kFront, "Nationalité : FRANÇAISE", {"Nationalité", -0.37, 10.65, 5, 0.93}),
         6,
         {},
         {"nationality"}},
        {"after its label read with two letters wrong",
         cardtest::replaced(kFront, "Nationalité : FRANÇAISE",
                            {"Nateonalte MAURITANIENNE", -0.37, 10.65, 12, 0.93}),
         7,
         {{"nationality", "MAURITANIENNE"}},
         {}},
        {"a short nationality after its label",
         cardtest::replaced(kFront, "Nationalité : FRANÇAISE", {"Nationalité : USA", -0.37, 10.65, 7, 0.93}),
         7,
         {{"nationality", "USA"}},
         {}},
    };
    for (const auto& c : cases) check(c);
}

// The birth label printed "Né(e) le" just above the nationality's label, in its area, read as
// printed or with a stroke and a letter wrong, is no nationality.
TEST(MarResidenceCardFront, TheBirthLabelIsNoNationality) {
    const auto labelAloneWith = [](const char* birthLabel) {
        return cardtest::with(
            cardtest::replaced(kFront, "Nationalité : FRANÇAISE", {"Nationalité", -0.37, 10.65, 5, 0.93}),
            {birthLabel, -0.37, 9.85, 3, 0.75});
    };
    for (const char* read : {"Né(e) le", "| Net)le", "Nee le", "Ne le"})
        check({read, labelAloneWith(read), 6, {}, {"nationality"}});
    check({"a nationality beside it is read",
           cardtest::with(labelAloneWith("| Net)le"), {"FRANÇAISE", 5.5, 10.65, 4, 0.93}),
           7,
           {{"nationality", "FRANCAISE"}},
           {}});
}

TEST(MarResidenceCardFront, OneLineCanHoldTwoAnchors) {
    SOrvMarSejourCardFrontOcrizer reader;
    reader.buildModel();
    reader.flush();
    EXPECT_EQ(reader.findAnchors(cardtest::place({{"Nationalite  Valable du", 0, 0, 10, 1}})), 2);
    ASSERT_EQ(reader.iKeysRect.size(), 2u);
    EXPECT_EQ(reader.iKeysRect.at("NL"), reader.iKeysRect.at("VJ"));
}

}  // namespace
}  // namespace orvid::mar_residence_front_test
