/*
 * Tests the passport reader by feeding it scripted recognition results through a fake recognizer
 * and a blank 1280×720 frame. The tests then check the returned counts and the fields and
 * rectangles the reader keeps. Each fixture test builds a fresh reader, and every call to read
 * runs one frame through it, so its members hold that frame's results.
 */
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeRecognizer.h"
#include "ZoneSamples.h"
#include "mrz/SOrvPassportOcrizer.h"

namespace orvid {
namespace {

using Fields = std::map<std::string, std::string>;

class SOrvPassportOcrizerTest : public ZoneTest {
protected:
    // Moves the scripted lines into a FakeRecognizer and reads one frame with the fixture's
    // reader. Boxes are given in the frame's lower half, which starts 360 rows down.
    FrameOutcome read(std::vector<RecognizedLine> lines) {
        return readFrame(reader, std::make_shared<FakeRecognizer>(std::move(lines)), blankFrame(1280, 720));
    }
    SOrvPassportOcrizer reader;
};

TEST_F(SOrvPassportOcrizerTest, ReadsTheTwoWidestZoneLinesWithoutDocumentType) {
    const FrameOutcome outcome =
        read({{"DOCUMENT PAGE", {100, 20, 1000, 40}},
              {zones::icaoPassport[0], {200, 150, 880, 30}},
              {zones::icaoPassport[1], {200, 195, 880, 30}},
              {"P<UTOSOMETHING<ELSE<<<<<<<<<<<<<<<<<<<<<<<<<", {200, 240, 500, 30}}});
    EXPECT_EQ(outcome.signsFound, 1);
    EXPECT_EQ(outcome.estimation, 2);
    const Fields expected = {
        {"document_number", "L898902C3"}, {"cin_id", "ZE184226B"}, {"first_name", "ANNA MARIA"},
        {"last_name", "ERIKSSON"},        {"country_code", "UTO"}, {"nationality", "UTO"},
        {"birth_date", "12.08.1974"},     {"sex", "FEMALE"},       {"validity_date", "15.04.2012"}};
    EXPECT_EQ(reader.fieldsResult->fieldsInformation, expected);
    // Boxes in the whole frame: the lower half starts at y = 360.
    EXPECT_EQ(reader.drawingRect, (std::vector<Rect>{{200, 510, 880, 30}, {200, 555, 880, 30}}));
    // Half the two lines' heights beside them, four times above and below.
    EXPECT_EQ(reader.docRect, (Rect{170, 315, 940, 510}));
}

// The lower line is wider than the upper, yet the fields must still come out in top-to-bottom line
// order.
TEST_F(SOrvPassportOcrizerTest, WiderLowerLineStillParsedSecond) {
    const RecognizedLine upper{zones::icaoPassport[0], {200, 150, 870, 30}};
    const RecognizedLine lower{zones::icaoPassport[1], {200, 195, 880, 30}};
    const FrameOutcome outcome = read({upper, lower});
    EXPECT_EQ(outcome.estimation, 2);
    EXPECT_EQ(reader.fieldsResult->getFieldInfoByKey("document_number"), "L898902C3");
    // Drawn upper line first, both moved down by six of their heights.
    EXPECT_EQ(reader.drawingRect, (std::vector<Rect>{{200, 690, 870, 30}, {200, 735, 880, 30}}));
    // The document box tops out 195 rows above the upper drawn line, as in the first test: 690 −
    // 195 = 495.
    EXPECT_EQ(reader.docRect, (Rect{170, 495, 940, 510}));
    // The recognised records themselves are left as they were.
    ASSERT_GE(reader.valideLines.size(), 2u);
    EXPECT_EQ(reader.valideLines[0]->bounds, lower.box);
    EXPECT_EQ(reader.valideLines[1]->bounds, upper.box);
}

// 42 zone characters, or 40 followed by dots, commas or spaces, give no sign; 43 characters give
// one.
TEST_F(SOrvPassportOcrizerTest, QualifyingLinesHoldMoreThan42ZoneCharacters) {
    const std::string line43 = zones::icaoPassport[1].substr(0, 43);
    EXPECT_EQ(read({{line43.substr(0, 42), {200, 195, 880, 30}}}).signsFound, 0);
    EXPECT_EQ(read({{line43.substr(0, 40) + " ..,", {200, 195, 880, 30}}}).signsFound, 0);
    // One qualifying line is a sign of a passport, but no zone.
    const FrameOutcome single = read({{line43, {200, 195, 880, 30}}});
    EXPECT_EQ(single.signsFound, 1);
    // A single line yields a sign but no estimation, since a zone needs two lines.
    EXPECT_EQ(single.estimation, 0);
    EXPECT_EQ(read({}).signsFound, 0);
}

// Each case must leave no fields while both boxes are still drawn, so drawing does not wait on the
// check digits.
TEST_F(SOrvPassportOcrizerTest, AcceptsOnlyZonesWithAValidPersonalNumber) {
    struct Case {
        const char* name;
        zones::Lines lines;
    } cases[] = {
        {"visa: no personal number check", zones::passportVisa},
        {"wrong personal number check digit",
         {zones::icaoPassport[0], "L898902C36UTO7408122F1204159ZE184226B<<<<<21"}},
        {"wrong birth date check digit",
         {zones::icaoPassport[0], "L898902C36UTO7408123F1204159ZE184226B<<<<<10"}},
    };
    // The same reader reads every case, so these checks also show that fields and drawn boxes are
    // reset for each frame.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FrameOutcome outcome =
            read({{c.lines[0], {200, 150, 880, 30}}, {c.lines[1], {200, 195, 880, 30}}});
        EXPECT_EQ(outcome.estimation, 0);
        EXPECT_EQ(reader.fieldsResult->getFieldsSize(), 0);
        EXPECT_EQ(reader.drawingRect.size(), 2u);
    }
}

// Without a frame read there are no lines, and the reader's defaults show.
TEST(SOrvPassportOcrizerGuard, ReadsNothingWithoutLines) {
    SOrvPassportOcrizer reader;
    EXPECT_EQ(reader.inferfieldsInfo(), 0);
    EXPECT_EQ(reader.estimationThreshold, 1);
    EXPECT_EQ(reader.fieldsCount, 8);
    EXPECT_FALSE(reader.faceNotIn);
}

}  // namespace
}  // namespace orvid
