// Compound names (a hyphen, an apostrophe, several words) on the three card fronts that print a
// holder's names, as the shared name rule stores them: hyphens and blanks kept, apostrophes dropped.
#include <gtest/gtest.h>

#include "CardTestSupport.h"
#include "readers/card/CardRules.h"
#include "readers/civ/SOrvCIIdCardFrontOcrizer.h"
#include "readers/mar/SOrvMarIdCardFrontOcrizer.h"
#include "readers/mar/SOrvMarSejourCardFrontOcrizer.h"

namespace orvid {
namespace {

using cardtest::Case;
using cardtest::Line;

TEST(CompoundName, IsWrittenAsTheCardPrintsIt) {
    const struct {
        const char* read;
        const char* kept;
    } cases[] = {
        {"FATIMA-ZAHRA", "FATIMA-ZAHRA"},
        {"N'DIAYE", "NDIAYE"},
        {"N ' DIAYE", "NDIAYE"},  // blanks read around the apostrophe go with it
        {"OULD SIDI MOHAMED", "OULD SIDI MOHAMED"},
        {"AIT - OUFELLA", "AIT-OUFELLA"},  // blanks read around the hyphen
        {"KOUASSI-N' GUESSAN", "KOUASSI-NGUESSAN"},
        {"AIT-'OUFELLA", "AIT-OUFELLA"},  // a mark read beside the hyphen
        {"AIT'-OUFELLA", "AIT-OUFELLA"},
        {"FATIMA--ZAHRA", "FATIMA-ZAHRA"},  // one hyphen read twice
        {"- ALAMI -", "ALAMI"},             // the card's edge read as strokes
        {"'BENNANI", "BENNANI"},
        {"AYA  MARIE", "AYA MARIE"},
        {"-'-", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(card::rules::compoundName(c.read), c.kept) << c.read;
}

// In units of the kingdom line's height, as in the front's own tests.
const std::vector<Line> kMoroccanFront = {
    {"ROYAUME DU MAROC", 0, 0, 9, 1},    {"CARTE NATIONALE D'IDENTITE", 0.35, 1.3, 13, 0.85},
    {"MOHAMED AMINE", 0.5, 4.3, 7, 0.8}, {"ALAMI", 0.5, 7.0, 3, 0.8},
    {"Né le", 0.05, 8.76, 2.5, 0.69},    {"05.11.1987", 6.5, 8.76, 5, 0.69},
    {"CASABLANCA", 1.2, 11.0, 6, 0.69},  {"Valable jusqu'au", 0.1, 12.53, 7.5, 0.89},
    {"12.09.2035", 8.2, 12.53, 5, 0.89}, {"BE123456", 21, 12.7, 5, 1.0},
};

TEST(CompoundName, MoroccanFrontKeepsHyphensAndDropsApostrophes) {
    auto firstName = [](const char* text) {
        return cardtest::replaced(kMoroccanFront, "MOHAMED AMINE", {text, 0.5, 4.3, 7, 0.8});
    };
    const Case cases[] = {
        {"hyphen", firstName("FATIMA-ZAHRA"), 6, {{"first_name", "FATIMA-ZAHRA"}}, {}},
        {"dash read for the hyphen", firstName("FATIMA\u2014ZAHRA"), 6, {{"first_name", "FATIMA-ZAHRA"}}, {}},
        {"typographic apostrophe", firstName("N\u2019DEYE"), 6, {{"first_name", "NDEYE"}}, {}},
        {"several words", firstName("FATIMA EZZAHRA"), 6, {{"first_name", "FATIMA EZZAHRA"}}, {}},
    };
    for (const auto& c : cases) cardtest::check<SOrvMarIdCardFrontOcrizer>(c);
}

const std::vector<Line> kResidenceFront = {
    {"ROYAUME DU MAROC", 0, 0, 9, 1},     {"CARTE D'IMMATRICULATION", -0.28, 1.92, 12, 1.0},
    {"CLAIRE", -0.5, 4.0, 4, 0.8},        {"MARTIN", -0.5, 7.2, 4, 0.8},
    {"15.01.1990", 5.5, 8.4, 4.5, 0.8},   {"Nationalité : FRANÇAISE", -0.37, 10.65, 10, 0.93},
    {"Valable du", -0.38, 11.9, 5, 0.62}, {"01.07.2023", 6.6, 11.9, 4.5, 0.62},
    {"30.06.2033", 6.6, 12.9, 4.5, 0.62}, {"E123456X", 20.5, 13.5, 4.5, 0.9},
};

TEST(CompoundName, ResidenceFrontKeepsEveryPartOfTheName) {
    auto lastName = [](const char* text) {
        return cardtest::replaced(kResidenceFront, "MARTIN", {text, -0.5, 7.2, 7, 0.8});
    };
    const Case cases[] = {
        {"apostrophe", lastName("N'DIAYE"), 7, {{"last_name", "NDIAYE"}}, {}},
        {"several words", lastName("OULD SIDI MOHAMED"), 7, {{"last_name", "OULD SIDI MOHAMED"}}, {}},
        {"hyphen read with blanks", lastName("AIT - OUFELLA"), 7, {{"last_name", "AIT-OUFELLA"}}, {}},
        {"a diacritic folded", lastName("AÏT-OUFELLA"), 7, {{"last_name", "AIT-OUFELLA"}}, {}},
        {"two letters are no name", lastName("N'D"), 6, {}, {"last_name"}},
        {"nor are marks without letters", lastName("-' -"), 6, {}, {"last_name"}},
    };
    for (const auto& c : cases) cardtest::check<SOrvMarSejourCardFrontOcrizer>(c);
}

// The Ivorian front prints its labels in small letters beside the names; a blurred frame reads the
// label wrongly on the name's line ("Pom" for "Prénoms", "wom" for "Nom").
TEST(CompoundName, IvorianFrontKeepsTheNameWithoutItsMisreadLabel) {
    auto names = [](const char* last, const char* first) {
        return cardtest::replaced(
            cardtest::replaced(cardtest::kIvorianFront, "KONE", {last, 2.2, 3.0, 6, 0.5}), "AWA MARIE",
            {first, 2.2, 4.7, 6, 0.5});
    };
    const Case cases[] = {
        {"hyphen and apostrophe, several words",
         names("KOUASSI-N'GUESSAN", "AYA MARIE-LAURE"),
         10,
         {{"last_name", "KOUASSI-NGUESSAN"}, {"first_name", "AYA MARIE-LAURE"}},
         {}},
        {"labels read wrongly before the names",
         names("wom KOUASSI-N'GUESSAN", "Pom AYA MARIE-LAURE"),
         10,
         {{"last_name", "KOUASSI-NGUESSAN"}, {"first_name", "AYA MARIE-LAURE"}},
         {}},
        {"a first name read with a small letter stays whole",
         names("KONE", "AYa MARIE"),
         10,
         {{"first_name", "AYA MARIE"}},
         {}},
        {"a label read wrongly alone is still no name", names("KONE", "Pom"), 9, {}, {"first_name"}},
    };
    for (const auto& c : cases) cardtest::check<SOrvCIIdCardFrontOcrizer>(c);
}

}  // namespace
}  // namespace orvid
