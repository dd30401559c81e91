#include <gtest/gtest.h>

#include "CardTestSupport.h"
#include "readers/mar/SOrvMarIdCardFrontOcrizer.h"

namespace orvid {
namespace {

using cardtest::Line;

// A front as the recognizer reads it, in units of the kingdom line's height.
const std::vector<Line> kFront = {
    {"ROYAUME DU MAROC", 0, 0, 9, 1},
    {"CARTE NATIONALE D'IDENTITE", 0.35, 1.3, 13, 0.85},
    {"MOHAMED AMINE", 0.5, 4.3, 7, 0.8},
    {"ALAMI", 0.5, 7.0, 3, 0.8},
    {"Né le", 0.05, 8.76, 2.5, 0.69},
    {"05.11.1987", 6.5, 8.76, 5, 0.69},
    {"CASABLANCA", 1.2, 11.0, 6, 0.69},
    {"Valable jusqu'au", 0.1, 12.53, 7.5, 0.89},
    {"12.09.2035", 8.2, 12.53, 5, 0.89},
    {"BE123456", 21, 12.7, 5, 1.0},
};

TEST(MarIdCardFront, ReadsEveryFieldOfACleanFront) {
    SOrvMarIdCardFrontOcrizer reader;
    reader.buildModel();
    EXPECT_EQ(cardtest::readFrame(reader, cardtest::place(kFront)), 6);
    EXPECT_EQ(reader.processCheck, 6);
    EXPECT_EQ(reader.iKeysRect.size(), 4u);
    const std::map<std::string, std::string> expected = {
        {"cin_id", "BE123456"},        {"first_name", "MOHAMED AMINE"},   {"last_name", "ALAMI"},
        {"birth_date", "05.11.1987"}, {"validity_date", "12.09.2035"}, {"birth_place", "CASABLANCA"}};
    EXPECT_EQ(cardtest::fieldsOf(reader), expected);
    EXPECT_EQ(reader.drawingRect.size(), 6u);
    EXPECT_FALSE(reader.docRect.isZero());
}

}  // namespace
}  // namespace orvid
