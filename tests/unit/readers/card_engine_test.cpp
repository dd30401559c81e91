#include <gtest/gtest.h>

#include <span>

#include "CardTestSupport.h"
#include "platform/queue/MainQueue.h"
#include "readers/card/CharacterSets.h"
#include "readers/civ/SOrvCIIdCardBackOcrizer.h"
#include "readers/civ/SOrvCIIdCardFrontOcrizer.h"
#include "readers/mar/SOrvMarIdCardBackOcrizer.h"
#include "readers/mar/SOrvMarIdCardFrontOcrizer.h"
#include "readers/mar/SOrvMarSejourCardBackOcrizer.h"
#include "readers/mar/SOrvMarSejourCardFrontOcrizer.h"

namespace orvid {
namespace {

using card::CardFieldRule;
using cardtest::Line;

// A card with one label line ("alpha beta", two anchors) of height 10 at the origin: the field's
// area is then x 0..100, y 20..40, and the card's outline x 0..200, y 0..100.
class ProbeReader : public CardOcrizer {
public:
    ProbeReader()
        : CardOcrizer({{"A", "alpha"}, {"B", "beta"}},
                      {{"field", {{"A", {0, 2, 10, 4}}, {"B", {0, 2, 10, 4}}}},
                       {"img", {{"A", {0, 0, 20, 10}}, {"B", {0, 0, 20, 10}}}}},
                      {"titulaire"}, Layout{}) {
        buildModel();
    }
    using CardOcrizer::readField;

    // Lays out the label line and the given lines, finds the anchors and builds the areas.
    void frame(std::vector<Line> lines) {
        lines.insert(lines.begin(), Line{"alpha beta", 0, 0, 50, 10});
        flush();
        findAnchors(cardtest::pixels(lines));
        segmenter.createEstimatedRectByField();
    }
    std::string value() const { return fieldsResult->getFieldInfoByKey("field").value_or("<none>"); }
};

CardFieldRule plainRule() {
    CardFieldRule rule;
    rule.key = "field";
    rule.testSet = card::charset::kLetters;
    rule.minLength = 3;
    rule.storedSet = card::charset::kName;
    return rule;
}

// A frame read once with one of a test's rules, and the value the field must then hold.
struct RuleCase {
    const char* name;
    const CardFieldRule* rule;
    std::vector<Line> lines;
    const char* value;
};

void expectValues(std::span<const RuleCase> cases) {
    for (const auto& c : cases) {
        ProbeReader reader;
        reader.frame(c.lines);
        reader.readField(*c.rule);
        EXPECT_EQ(reader.value(), c.value) << c.name;
    }
}

TEST(CardEngine, AcceptsOnlyAShareAboveOneFifthAndKeepsTheEarlierOfEqualLines) {
    struct Case {
        const char* name;
        std::vector<Line> lines;
        const char* value;
    };
    const Case cases[] = {
        {"exactly a fifth inside", {{"FIFTH", 0, 36, 10, 20}}, "<none>"},
        {"a bit more", {{"MORE", 0, 35.8, 10, 20}}, "MORE"},
        {"equal shares", {{"FIRST", 10, 25, 10, 5}, {"SECOND", 30, 25, 10, 5}}, "FIRST"},
        {"the better share", {{"HALF", 10, 35, 10, 10}, {"WHOLE", 30, 25, 10, 5}}, "WHOLE"},
        {"touching the edge only", {{"EDGE", 0, 40, 10, 5}}, "<none>"},
        {"a box without area", {{"FLAT", 10, 25, 0, 5}}, "<none>"},
        {"too short", {{"AB", 10, 25, 10, 5}}, "<none>"},
    };
    for (const auto& c : cases) {
        ProbeReader reader;
        reader.frame(c.lines);
        const bool read = reader.readField(plainRule());
        EXPECT_EQ(reader.value(), c.value) << c.name;
        EXPECT_EQ(read, std::string(c.value) != "<none>") << c.name;
    }
}

TEST(CardEngine, AReadLineIsDrawnAndUsedUp) {
    ProbeReader reader;
    reader.frame({{"NAME", 10, 25, 10, 5}, {"OTHER", 10, 30, 10, 5}});
    const std::size_t kept = reader.valideLines.size();
    ASSERT_TRUE(reader.readField(plainRule()));
    EXPECT_EQ(reader.value(), "NAME");
    EXPECT_EQ(reader.valideLines.size(), kept - 1);
    ASSERT_EQ(reader.drawingRect.size(), 1u);
    EXPECT_EQ(reader.drawingRect[0], (Rect{10, 25, 10, 5}));
    ASSERT_TRUE(reader.readField(plainRule()));  // a second read takes the next line
    EXPECT_EQ(reader.value(), "OTHER");
}

TEST(CardEngine, RefusesWordsListsAndLengthsAsTheRuleSays) {
    struct Case {
        const char* name;
        std::function<void(CardFieldRule&)> adjust;
        const char* text;
        bool read;
    };
    const Case cases[] = {
        {"black word as a word", [](CardFieldRule& r) { r.blackWords = {"NOM"}; }, "NOM KONE", false},
        {"black word inside a name", [](CardFieldRule& r) { r.blackWords = {"NOM"}; }, "NOMEL", true},
        {"black word of two printed words", [](CardFieldRule& r) { r.blackWords = {"etablie le"}; },
         "ETABLIE LE", false},
        {"fragment anywhere", [](CardFieldRule& r) { r.blackFragments = {"ALABLEJUSQU"}; },
         "VALABLE JUSQU'AU", false},
        {"excluded whole text", [](CardFieldRule& r) { r.excludedTexts = {"SEXE"}; }, "Sexe", false},
        {"excluded text inside", [](CardFieldRule& r) { r.excludedTexts = {"SEXE"}; }, "SEXES", true},
        {"one of the reader's labels", [](CardFieldRule& r) { r.checkBlackList = true; }, "Titulaire", false},
        {"longer than the label", [](CardFieldRule& r) { r.checkBlackList = true; }, "TITULAIRES", true},
        {"too long", [](CardFieldRule& r) { r.maxLength = 5; }, "ABCDEF", false},
        {"not a date",
         [](CardFieldRule& r) {
             r.isDate = true;
             r.testSet = "0123456789";
             r.testAsRead = true;
         },
         "31.02.1990", false},
        {"a date",
         [](CardFieldRule& r) {
             r.isDate = true;
             r.testSet = "0123456789";
             r.testAsRead = true;
         },
         "28.02.1990", true},
    };
    for (const auto& c : cases) {
        CardFieldRule rule = plainRule();
        c.adjust(rule);
        ProbeReader reader;
        reader.frame({{c.text, 10, 25, 40, 5}});
        EXPECT_EQ(reader.readField(rule), c.read) << c.name;
    }
    ProbeReader reader;
    reader.frame({{"28/02/1990", 10, 25, 40, 5}});
    CardFieldRule date = plainRule();
    date.isDate = true;
    date.testSet = "0123456789";
    date.testAsRead = true;
    ASSERT_TRUE(reader.readField(date));
    EXPECT_EQ(reader.value(), "28.02.1990");
}

// Label prefixes let a line in without the area; with its own share it can still lose.
TEST(CardEngine, PrefixLinesTakeTheLeadWhateverTheirShare) {
    CardFieldRule own = plainRule();
    own.prefixes = {"LABEL"};
    own.removedLabels = {"LABEL"};
    own.trimValue = true;
    CardFieldRule full = own;
    full.prefixScoresFull = true;

    const RuleCase cases[] = {
        {"own share, outside", &own, {{"LABEL OUTSIDE", 120, 60, 40, 5}}, "<none>"},
        {"own share, outside, after a good line",
         &own,
         {{"INSIDE", 10, 25, 20, 5}, {"LABEL OUTSIDE", 120, 60, 40, 5}},
         "<none>"},
        {"own share, outside, before a good line",
         &own,
         {{"LABEL OUTSIDE", 120, 60, 40, 5}, {"INSIDE", 10, 25, 20, 5}},
         "INSIDE"},
        {"own share, inside", &own, {{"LABEL INSIDE", 10, 25, 40, 5}}, "INSIDE"},
        {"full share, outside", &full, {{"LABEL OUTSIDE", 120, 60, 40, 5}}, "OUTSIDE"},
        {"full share beats any later line",
         &full,
         {{"LABEL OUTSIDE", 120, 60, 40, 5}, {"INSIDE", 10, 25, 20, 5}},
         "OUTSIDE"},
        {"the later of two prefix lines",
         &full,
         {{"LABEL ONE", 10, 25, 40, 5}, {"LABEL TWO", 120, 60, 40, 5}},
         "TWO"},
        {"a label alone is no value", &full, {{"LABEL", 10, 25, 40, 5}, {"VALUE", 10, 31, 20, 5}}, "VALUE"},
    };
    expectValues(cases);
}

// A label line is taken at once and ends the search, when it lies well enough in the area.
TEST(CardEngine, LabelLinesEndTheSearch) {
    CardFieldRule scored = plainRule();
    scored.labelTest = [](const card::ReducedText& t) { return t.startsWith("LABEL"); };
    scored.removedLabels = {"LABEL"};
    scored.trimValue = true;
    CardFieldRule touching = scored;
    touching.labelNeedsScore = false;

    const RuleCase cases[] = {
        {"ends before a better line",
         &scored,
         {{"LABEL FIRST", 10, 30, 20, 20}, {"WHOLLY", 10, 25, 20, 5}},
         "FIRST"},
        {"beats an earlier better line",
         &scored,
         {{"WHOLLY", 10, 25, 20, 5}, {"LABEL LATE", 10, 30, 20, 20}},
         "LATE"},
        {"needs its share", &scored, {{"LABEL LOW", 10, 36, 20, 20}, {"WHOLLY", 10, 25, 20, 5}}, "WHOLLY"},
        {"or only to meet the area",
         &touching,
         {{"LABEL LOW", 10, 39, 20, 20}, {"WHOLLY", 10, 25, 20, 5}},
         "LOW"},
        {"a label alone is no value", &scored, {{"LABEL", 10, 25, 20, 5}, {"AFTER", 10, 31, 20, 5}}, "AFTER"},
    };
    expectValues(cases);
}

// An address over two lines: the second must start just under the first, within the area.
TEST(CardEngine, JoinsTheLineRightBelow) {
    CardFieldRule rule = plainRule();
    rule.testSet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0987654321";
    rule.storedSet = card::charset::kAddress;
    rule.readsToLastLine = true;
    // First line box (10, 22, 50, 4): capitals of a font about 5.7 high. The band below is x 10..50,
    // y 26.4..31.2.
    struct Case {
        const char* name;
        Line second;
        const char* value;
    };
    const Case cases[] = {
        {"close-set", {"CASABLANCA", 10, 26.8, 30, 4}, "12 RUE X CASABLANCA"},
        {"at 1.2 font sizes", {"CASABLANCA", 10, 28.8, 30, 4}, "12 RUE X CASABLANCA"},
        {"at 1.3 font sizes", {"CASABLANCA", 10, 29.4, 30, 4}, "12 RUE X CASABLANCA"},
        {"the line after the next", {"CASABLANCA", 10, 31.1, 30, 4}, "12 RUE X"},
        {"outside the area", {"CASABLANCA", 10, 40, 30, 4}, "12 RUE X"},
        {"a civil-status label", {"ETAT CIVIL", 10, 26.8, 30, 4}, "12 RUE X"},
        {"a line of another label", {"beta 123", 10, 28.8, 30, 4}, "12 RUE X"},
        {"two characters", {"AB", 10, 26.8, 30, 4}, "12 RUE X"},
    };
    for (const auto& c : cases) {
        ProbeReader reader;
        reader.frame({{"12 RUE X", 10, 22, 50, 4}, c.second});
        EXPECT_TRUE(reader.readField(rule)) << c.name;
        EXPECT_EQ(reader.value(), c.value) << c.name;
        EXPECT_EQ(reader.drawingRect.size(), std::string(c.value).size() > 8 ? 2u : 1u) << c.name;
    }
}

TEST(CardEngine, BandBelowAFirstLineFollowsItsBox) {
    // A first line (100, 200, 500, 40) puts the band at (100, 244, 400, 20); a line (100, 246, 300, 40)
    // has 18 of its 40 units of height in it.
    EXPECT_FLOAT_EQ(CardOcrizer::shareOf(Rect{100, 246, 300, 40}, Rect{100, 244, 400, 20}), 0.45f);
    EXPECT_EQ(CardOcrizer::shareOf(Rect{0, 0, 10, 10}, Rect{-5, -5, 10, 10}), 0.25f);
    EXPECT_EQ(CardOcrizer::shareOf(Rect{0, 0, 10, 10}, Rect{10, 10, -10, -10}), 1.0f);  // corners either way
}

TEST(CardEngine, AnchorsAreSoughtInEveryLineAndWidenEveryArea) {
    ProbeReader reader;
    reader.flush();
    EXPECT_EQ(reader.findAnchors({}), 0);
    // A short line can be an anchor but never a value; a label inside longer text still counts.
    const int found = reader.findAnchors(cardtest::pixels({
        {"al", 0, 0, 5, 5},
        {"xxalphaxx", 0, 0, 50, 10},
        {"beta", 100, 100, 20, 10},
        {"beta!", 200, 300, 20, 10},
    }));
    EXPECT_EQ(found, 2);
    EXPECT_EQ(reader.processCheck, 2);
    EXPECT_EQ(reader.valideLines.size(), 3u);
    EXPECT_EQ(reader.iKeysRect.at("B"), (Rect{200, 300, 20, 10}));  // the later line's box
    // The label inside "xxalphaxx" is placed from its own start, two ninths into the line (x 11);
    // both "beta" lines widened the area too: (11,20)-(111,40), (100,120)-(200,140), (200,320)-(300,340).
    EXPECT_EQ(reader.segmenter.fieldsInfferedArea.at("field"),
              (RandomFieldAreaSegmenter::Area{11, 20, 300, 340}));
}

// Two labels read on one line each place the areas from where they stand in it.
TEST(CardEngine, PlacesALabelMergedIntoALineFromItsOwnStart) {
    struct Case {
        const char* text;
        double left;  // of the field's area, the line being 100 wide at x 0
    };
    const Case cases[] = {
        {"alpha", 0},
        {"alpha 1234", 0},   // the label first: the line's start
        {"1234 alpha", 50},  // after five characters of ten
        {"N° 12 beta", 60},  // a character of two bytes counts once
    };
    for (const auto& c : cases) {
        ProbeReader reader;
        reader.flush();
        reader.findAnchors(cardtest::pixels({{c.text, 0, 0, 100, 10}}));
        reader.segmenter.createEstimatedRectByField();
        EXPECT_EQ(reader.segmenter.getRectByField("field")->x, c.left) << c.text;
        EXPECT_EQ(reader.iKeysRect.begin()->second, (Rect{0, 0, 100, 10}))
            << c.text;  // the anchor keeps the line's box
    }
}

// Long labels are found with one letter read wrong, dropped or added; short ones only as printed.
TEST(CardEngine, FindsALongLabelReadWithOneLetterWrong) {
    struct Case {
        const char* text;
        bool anchor;
    };
    const Case cases[] = {
        {"Valable jusqu'au 07.02.2031", true},
        {"Valabe jusqu 07.02.2031", true},      // dropped
        {"Velable jusqu'au 07.02.2031", true},  // changed
        {"Vallable jusqu'au", true},            // added
        {"Velabe jusqu'au 07.02.2031", false},  // two letters off
        {"Valable", false},
        {"Na le 05.11.1987", false},  // a short label is found only as printed
    };
    for (const auto& c : cases) {
        SOrvMarIdCardFrontOcrizer reader;
        reader.buildModel();
        reader.flush();
        EXPECT_EQ(reader.findAnchors(cardtest::place({{c.text, 0, 0, 12, 1}})), c.anchor ? 1 : 0) << c.text;
    }
}

TEST(CardEngine, NeedsEnoughAnchorsBeforeReadingAnyField) {
    SOrvMarIdCardFrontOcrizer reader;
    reader.buildModel();
    reader.flush();
    EXPECT_EQ(reader.findAnchors(cardtest::place({{"Ne le 05.11.1987", 0, 0, 8, 1}, {"ALAMI", 0, -3, 3, 1}})),
              1);
    EXPECT_EQ(reader.inferfieldsInfo(), 0);
    EXPECT_TRUE(reader.fieldsResult->fieldsInformation.empty());
    EXPECT_TRUE(reader.docRect.isZero());
    EXPECT_TRUE(reader.drawingRect.empty());
}

// The worked examples of the area arithmetic: truncation toward zero, not flooring.
TEST(CardEngine, PlacesAreasInUnitsOfTheAnchorHeight) {
    SOrvMarIdCardFrontOcrizer front;
    front.buildModel();
    front.findAnchors({std::make_shared<OrvTextLine>("ROYAUME DU MAROC", Rect{100, 50, 300, 20})});
    EXPECT_EQ(front.segmenter.fieldsInfferedArea.at("cin_id"),
              (RandomFieldAreaSegmenter::Area{510, 300, 640, 370}));

    SOrvMarSejourCardFrontOcrizer residence;
    residence.buildModel();
    residence.findAnchors({std::make_shared<OrvTextLine>("ROYAUME DU MAROC", Rect{100, 50, 300, 20})});
    EXPECT_EQ(residence.segmenter.fieldsInfferedArea.at("cin_id"),
              (RandomFieldAreaSegmenter::Area{480, 300, 621, 381}));
    residence.flush();
    residence.findAnchors({std::make_shared<OrvTextLine>("Valable du", Rect{10, 590, 200, 19})});
    EXPECT_EQ(residence.segmenter.fieldsInfferedArea.at("first_name"),
              (RandomFieldAreaSegmenter::Area{-11, 337, 261, 416}));
}

// The frame goes through the reader's own recognizer; the count arrives on the main queue.
TEST(CardEngine, RecognizesThroughItsOwnRecognizer) {
    SOrvMarIdCardFrontOcrizer reader;
    reader.ocrEngine = std::make_shared<orvOcrEngine>(std::make_shared<cardtest::ScriptedRecognizer>(
        cardtest::place({{"ROYAUME DU MAROC", 0, 0, 9, 1}, {"Né le", 0.05, 8.76, 2.5, 0.69}})));
    reader.buildModel();
    reader.flush();
    std::optional<int> anchors;
    reader.recognizeImage(Image(4, 4, 3, std::vector<std::uint8_t>(48)), [&](int n) { anchors = n; });
    ASSERT_TRUE(dispatch::MainQueue::shared().runUntil([&] { return anchors.has_value(); },
                                                       std::chrono::seconds(10)));
    EXPECT_EQ(*anchors, 2);
    EXPECT_TRUE(reader.iKeysRect.count("NL"));  // "Né le" came folded to "Ne le"

    SOrvMarIdCardFrontOcrizer without;
    without.ocrEngine.reset();
    anchors.reset();
    without.recognizeImage(Image(), [&](int n) { anchors = n; });
    EXPECT_EQ(anchors, 0);
}

// What the pipeline reads of each card reader, and the shape of its tables.
TEST(CardReaders, CarryTheirSettingsAndCompleteTables) {
    struct Expected {
        const char* name;
        std::shared_ptr<CardOcrizer> reader;
        int threshold, fieldsCount;
        bool faceNotIn;
        std::size_t anchors, areas, minLine, anchorsNeeded;
        const char* outline;
        int invertedRows;  // rows whose second corner lies before the first
    };
    const Expected cases[] = {
        {"mar 01", std::make_shared<SOrvMarIdCardFrontOcrizer>(), 5, 8, false, 4, 7, 3, 2, "img", 0},
        {"mar 02", std::make_shared<SOrvMarIdCardBackOcrizer>(), 6, 8, true, 5, 8, 3, 2, "img", 2},
        {"mar 04", std::make_shared<SOrvMarSejourCardFrontOcrizer>(), 6, 8, false, 4, 8, 3, 2, "img", 0},
        {"mar 05", std::make_shared<SOrvMarSejourCardBackOcrizer>(), 3, 8, true, 3, 5, 3, 2, "img", 0},
        {"civ 01", std::make_shared<SOrvCIIdCardFrontOcrizer>(), 9, 10, false, 11, 11, 1, 3, "docImage", 0},
        {"civ 02", std::make_shared<SOrvCIIdCardBackOcrizer>(), 5, 6, true, 8, 8, 3, 3, "docImage", 0},
    };
    for (const auto& c : cases) {
        const CardOcrizer& r = *c.reader;
        EXPECT_EQ(r.estimationThreshold, c.threshold) << c.name;
        EXPECT_EQ(r.fieldsCount, c.fieldsCount) << c.name;
        EXPECT_EQ(r.faceNotIn, c.faceNotIn) << c.name;
        EXPECT_EQ(r.iKeyValue.size(), c.anchors) << c.name;
        EXPECT_EQ(c.reader->getFieldsName().size(), c.areas) << c.name;
        EXPECT_EQ(r.layout().minLineLength, c.minLine) << c.name;
        EXPECT_EQ(r.layout().anchorsNeeded, c.anchorsNeeded) << c.name;
        EXPECT_TRUE(r.fieldsInfo.count(r.layout().outlineKey)) << c.name;
        EXPECT_EQ(r.layout().outlineKey, c.outline) << c.name;
        int inverted = 0;
        for (const auto& [area, rows] : r.fieldsInfo) {
            EXPECT_EQ(rows.size(), c.anchors) << c.name << " " << area;
            for (const auto& [code, label] : r.iKeyValue) {
                auto row = rows.find(code);
                ASSERT_TRUE(row != rows.end() && row->second.size() == 4)
                    << c.name << " " << area << " " << code;
                inverted += row->second[2] < row->second[0] || row->second[3] < row->second[1];
            }
        }
        EXPECT_EQ(inverted, c.invertedRows) << c.name;
        for (const auto& [code, label] : r.iKeyValue)
            EXPECT_EQ(card::ReducedText::lowerKept(label, "abcdefghijklmnopqrstuvwxyz"), label)
                << c.name << " " << code;
    }
}

}  // namespace
}  // namespace orvid
