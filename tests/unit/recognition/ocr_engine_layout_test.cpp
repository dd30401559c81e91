// How Tesseract's layout becomes a phone recognizer's lines: wide gaps part lines, zone lines are
// recognised, second-look lines are new or covered, leaning zone lines are found and cut level;
// the zone readers ask for zone lines only. (Block grouping: text_blocks_test.cpp.)
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "mrz/SOrvMRZReader.h"
#include "mrz/SOrvPassportOcrizer.h"
#include "platform/text/TesseractLayout.h"
#include "recognition/orvOcrEngine.h"

namespace orvid::tesseract_layout {
namespace {

Word word(std::string text, double x, double width, double y = 100, double height = 20) {
    return {std::move(text), {x, y, width, height}, 90};
}

WordLine lineOf(std::vector<Word> words, Rect box) { return {box, std::move(words)}; }

TEST(TesseractLayoutSplit, GapsWiderThanTwiceTheLineHeightPartTheLine) {
    struct Case {
        const char* name;
        std::vector<Word> words;
        std::vector<std::string> parts;
    };
    const std::vector<Case> cases{
        {"word spacing", {word("Valable", 820, 76), word("jusqu'au", 906, 92)}, {"Valable jusqu'au"}},
        {"gap of exactly two heights", {word("Nom", 100, 50), word("ALAMI", 190, 80)}, {"Nom ALAMI"}},
        {"gap just over two heights", {word("Nom", 100, 50), word("ALAMI", 191, 80)}, {"Nom", "ALAMI"}},
        {"number and label 4 cm apart",
         {word("AB123456", 420, 123), word("Valable", 820, 76), word("jusqu'au", 906, 92)},
         {"AB123456", "Valable jusqu'au"}},
        {"three texts apart", {word("A", 0, 10), word("B", 200, 10), word("C", 400, 10)}, {"A", "B", "C"}},
        {"right-to-left order", {word("C", 400, 10), word("B", 380, 10), word("A", 100, 10)}, {"C B", "A"}},
        {"blank words ignored",
         {word(" ", 0, 10), word("Sexe", 300, 40), word("", 350, 10), word("M", 350, 12)},
         {"Sexe M"}},
        // A word Tesseract parted between two letters standing apart is one word again.
        {"word parted at a narrow gap", {word("ADJ", 100, 60), word("OA", 163, 40)}, {"ADJOA"}},
        {"blank a fifth of the height",
         {word("ABIDJAN", 100, 60), word("COCODY", 164, 60)},
         {"ABIDJAN COCODY"}},
        {"narrow blanks of a blurred line stay",
         {word("FACTURE", 100, 80), word("ET", 182, 20), word("D'EAU", 205, 50)},
         {"FACTURE ET D'EAU"}},
        {"narrow gap among wide blanks",
         {word("M.", 100, 20), word("ADJ", 130, 60), word("OA", 193, 40)},
         {"M. ADJOA"}},
        {"a capital after a small letter starts a word",
         {word("de", 100, 30), word("MOHAMED", 132, 120)},
         {"de MOHAMED"}},
        {"overlapping words stay apart", {word("ET", 100, 20), word("EAU", 118, 30)}, {"ET EAU"}},
        {"punctuation keeps its blank", {word("Nom", 100, 50), word(":", 152, 4)}, {"Nom :"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parts = splitAtWideGaps(lineOf(c.words, {0, 100, 600, 20}), 2.0);
        std::vector<std::string> texts;
        for (const auto& part : parts) texts.push_back(part.text);
        EXPECT_EQ(texts, c.parts);
    }
}

TEST(TesseractLayoutSplit, TheBlankBetweenBoxesThatMeetIsMeasuredOnThePrint) {
    // "IBN" and "BATOUTA" of a blurred frame, boxes a pixel apart; the print from column 100 to
    // 290 with one-column gaps between letters.
    auto print = [](int blankFrom, int blankTo) {
        std::vector<double> ink(190, 8);
        for (int column = 105; column < 290; column += 10) ink[column - 100] = 0;
        for (int column = blankFrom; column < blankTo; ++column) ink[column - 100] = 0.5;
        return ink;
    };
    struct Case {
        const char* name;
        double leftEnd, rightStart;  // the boxes as read
        std::vector<double> ink;
        double fittedLeftEnd, fittedRightStart;
    };
    const std::vector<Case> cases{
        {"a blank word space under the meeting boxes", 150, 151, print(141, 152), 141, 152},
        {"a blank just beside where the boxes meet", 150, 151, print(152, 162), 150, 162},
        {"letters that touch: nothing wider than the gap", 150, 151, print(150, 151), 150, 151},
        {"a blank far inside a word is a letter's", 150, 151, print(130, 140), 150, 151},
        {"overlapping boxes are left", 152, 151, print(141, 152), 152, 151},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Word left = word("IBN", 100, c.leftEnd - 100), right = word("BATOUTA", c.rightStart, 290 - c.rightStart);
        fitInnerEdgesToBlank(left, right, c.ink, 100);
        EXPECT_DOUBLE_EQ(left.box.maxX(), c.fittedLeftEnd);
        EXPECT_DOUBLE_EQ(right.box.minX(), c.fittedRightStart);
        EXPECT_DOUBLE_EQ(left.box.minX(), 100);
        EXPECT_DOUBLE_EQ(right.box.maxX(), 290);
    }
    // Measured apart, the two words are no longer glued.
    Word left = word("IBN", 100, 50), right = word("BATOUTA", 151, 139);
    fitInnerEdgesToBlank(left, right, print(141, 152), 100);
    const auto parts = splitAtWideGaps(lineOf({word("RUE", 60, 30), left, right}, {0, 100, 600, 20}), 2.0);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts.front().text, "RUE IBN BATOUTA");
}

TEST(TesseractLayoutSplit, EachPartKeepsItsWordsWidthAndTheLinesHeight) {
    // Tesseract's word boxes can reach far above and below the glyphs; the line's box is tight.
    const WordLine line = lineOf({word("AB123456", 420, 123, 90, 40), word("Valable", 820, 76, 398, 30),
                                  word("jusqu'au", 906, 92, 404, 20)},
                                 {420, 402, 711, 22});
    const auto parts = splitAtWideGaps(line, 2.0);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].box, (Rect{420, 402, 123, 22}));
    EXPECT_EQ(parts[1].box, (Rect{820, 402, 178, 22}));
}

TEST(TesseractLayoutZone, ZoneLinesAreToldFromOrdinaryText) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<", true},
        {"L898902C36UTO7408122F1204159ZE184226B<<<<<10", true},
        {"I<UTOD231458907<<<<<<<<<<<<<<<", true},
        {"IDFRADUPONT<<<<<<<<<<<<<<<<<<<750123", true},
        {"ALAMI<<MOHAMED<<<<<<<K<<<<ssssssssss<", true},         // fillers misread by a general model
        {"IDMARAB123456 «««««««««««", true},                     // « for a pair of fillers
        {"L898902C36UTO7408122F1204159ZE184226B1234510", true},  // fillers all taken by data
        {"PCESPHERNANDEZ<DESLACFUENTECCMARIACDELCCARME", true},  // fillers read as C
        {"REPUBLIQUEFRANCAISE", false},                          // short run of capitals
        {"CARTE NATIONALE D'IDENTITE", false},
        {"Valable jusqu'au 01.01.2030", false},
        {"ROYAUME DU MAROC MINISTERE DE L'INTERIEUR", false},
        {"P<UTO", false},                               // too short
        {"MA64 0115 1900 0001 2050 0053 4921", false},  // a bank number with blanks
        {"", false},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(looksLikeZoneLine(text), expected);
    }
}

TEST(TesseractLayoutZone, ReadingAreaAddsAMarginInsideTheImage) {
    EXPECT_EQ(zoneReadingArea({100, 500, 700, 24}, 1280, 720), (Rect{82, 488, 736, 48}));
    EXPECT_EQ(zoneReadingArea({2, 700, 1270, 20}, 1280, 720), (Rect{0, 690, 1280, 30}));
    EXPECT_TRUE(zoneReadingArea({2000, 900, 10, 10}, 1280, 720).isEmpty());
}

TEST(TesseractLayoutWords, ADoubtfulWordIsReadAloneWithAMarginInsideTheImage) {
    EXPECT_EQ(wordReadingArea({540, 170, 80, 20}, 1280, 720), (Rect{534, 164, 92, 32}));
    EXPECT_EQ(wordReadingArea({2, 705, 60, 14}, 1280, 720), (Rect{0, 700, 67, 20}));
    EXPECT_TRUE(wordReadingArea({1300, 800, 40, 10}, 1280, 720).isEmpty());
}

TEST(TesseractLayoutWords, AReadingFarShorterThanItsBoxLostLetters) {
    EXPECT_TRUE(readsShortForItsBox({"oe", {705, 414, 79, 7}, 31}));
    EXPECT_FALSE(readsShortForItsBox({"KARIMI", {731, 453, 96, 18}, 39}));
    EXPECT_FALSE(readsShortForItsBox({"=", {742, 234, 32, 22}, 49}));
    EXPECT_FALSE(readsShortForItsBox({"oe", {}, 31}));
}

TEST(TesseractLayoutWords, AWordsPrintRunsOnOverItsLettersGapsUpToTheBlankBeforeTheNextWord) {
    // Columns 2-9 and 11-17 are one word's letters, 26-33 the next word's.
    std::vector<double> ink(40, 0);
    for (int column : {2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 26, 27, 28, 29, 30, 31, 32, 33})
        ink[column] = 5;
    ink[20] = 0.2;  // noise in the blank
    struct Case {
        const char* name;
        std::pair<int, int> box;
        int maxBlank;
        std::pair<int, int> print;
    };
    const std::vector<Case> cases{
        {"over a gap between letters", {12, 14}, 2, {2, 18}},
        {"a gap wider than the letters' stops it", {12, 14}, 0, {11, 18}},
        {"the next word stays out", {27, 28}, 2, {26, 34}},
        {"a box already wider than its print keeps its edges", {0, 40}, 2, {0, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(inkRunAround(ink, c.box, c.maxBlank), c.print);
    }
    EXPECT_EQ(inkRunAround(std::vector<double>(10, 0), {3, 5}, 2), std::make_pair(3, 5));
}

TEST(TesseractLayoutWords, ASecondReadingReplacesTheFirstOnlyWhenClearlySurerAndAboutAsLong) {
    const Word date{"15.93.2939", {765, 190, 160, 28}, 45};
    const Word mark{"=", {742, 234, 32, 22}, 49};
    const Word blurredLabel{"oe", {688, 413, 123, 12}, 31};
    struct Case {
        const char* name;
        Word first;
        std::string again;
        float confidence;
        bool taken;
    };
    const std::vector<Case> cases{
        {"misread date read right", date, "15.03.2030", 96, true},
        {"sure but barely surer than a fair first reading", {"Centre", {}, 60}, "Centre", 70, false},
        {"surer but not sure enough", {"Chertee", {}, 9}, "Chert", 60, false},
        {"a neighbour's letters taken in", date, "15.03.2030 Sexe", 90, false},
        {"half the word lost", date, "15.03", 95, false},
        {"nothing read", date, "", 95, false},
        {"a mark read from a short word", {"MUR", {}, 12}, "4", 93, false},
        // The layout gave a line's last word to the line below, and read it against that line.
        {"a word read as a mark", mark, "01", 94, true},
        {"a word read as a mark, read again no surer", mark, "01", 60, false},
        {"a word read as a mark, read again with more than its box holds", mark, "ABIDJAN01", 94, false},
        {"a word read as a mark, read again as two", mark, "0 1", 94, false},
        // A layout's word box holding the start of "ABIDJAN" only.
        {"a word read as marks, read again with a mark", {"~~", {423, 517, 40, 21}, 16}, "AB!", 79, false},
        // A grey label under blur read as two letters; its box grown over its print.
        {"a label read short, read again whole", blurredLabel, "Destinatare", 75, true},
        {"a label read short, read again as two words", blurredLabel, "Destin atare", 90, false},
        {"a label read short, read again with more than its print holds", blurredLabel,
         "DestinataireDestinataireDestinataire", 90, false},
    };
    for (const auto& [name, first, again, confidence, taken] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(betterWordReading(first, again, confidence), taken);
    }
}

constexpr double degree = std::numbers::pi / 180;

TEST(TesseractLayoutLean, RowsOfOneLongWordTellTheSlopeOfTheirPrint) {
    // Blur ran each line's words into one, whose print tells its rise: here a thousandth of the
    // word's top, and nothing from y = 100 down.
    const LongWordRise rise = [](const Rect& word) {
        return word.y < 100 ? std::optional<double>(word.y / 1000) : std::nullopt;
    };
    const std::vector<Rect> twoWords{{100, 20, 60, 20}, {400, 41, 60, 20}};  // rising 0.07
    struct Case {
        const char* name;
        std::vector<std::vector<Rect>> rows;
        std::optional<double> slope;
    };
    const std::vector<Case> cases{
        {"long words", {{{100, 50, 300, 40}}, {{100, 90, 200, 40}}, {{100, 70, 250, 40}}}, std::atan(0.07)},
        {"with a row of words", {{{100, 50, 300, 40}}, twoWords, {{100, 60, 300, 40}}}, std::atan(0.06)},
        {"a short word tells nothing", {{{100, 50, 300, 40}}, {{100, 60, 150, 40}}}, std::nullopt},
        {"a word whose print tells nothing", {{{100, 50, 300, 40}}, {{100, 100, 300, 40}}}, std::nullopt},
    };
    for (const auto& [name, rows, slope] : cases) {
        SCOPED_TRACE(name);
        const auto found = pageSlope(rows, rise);
        ASSERT_EQ(found.has_value(), slope.has_value());
        if (slope) {
            EXPECT_NEAR(*found, *slope, 1e-12);
        }
        EXPECT_FALSE(pageSlope(rows).has_value());  // without their print, rows of one word tell nothing
    }
}

TEST(TesseractLayoutLean, APageLeansAsItsRowsOfWordsDo) {
    // A row of words whose last word lies `run` pixels right of its first one, rising at the angle.
    auto row = [](double run, double angle) {
        const Rect first{100, 100, 60, 20};
        return std::vector<Rect>{first,
                                 {100 + run / 2, 100 + run / 2 * std::tan(angle), 40, 20},
                                 {100 + run, 100 + run * std::tan(angle), 60, 20}};
    };
    struct Case {
        const char* name;
        std::vector<std::vector<Rect>> rows;
        std::optional<double> slope;
    };
    const std::vector<Case> cases{
        {"the middle of the rows' slopes",
         {row(400, 2 * degree), row(300, 5 * degree), row(500, 2.5 * degree), row(30, -10 * degree)},
         2.5 * degree},
        {"words close together tell nothing",
         {row(400, 2 * degree), row(40, 3 * degree), row(30, 3 * degree)},
         std::nullopt},
        {"a row of one word tells nothing", {row(400, 2 * degree), {{100, 100, 300, 40}}}, std::nullopt},
        {"one row is too little", {row(600, 2 * degree)}, std::nullopt},
        {"no rows", {}, std::nullopt},
    };
    for (const auto& [name, rows, slope] : cases) {
        SCOPED_TRACE(name);
        const auto found = pageSlope(rows);
        ASSERT_EQ(found.has_value(), slope.has_value());
        if (slope) {
            EXPECT_NEAR(*found, *slope, 1e-12);
        }
    }
}

TEST(TesseractLayoutLean, ABoxReadOnALevelledFrameIsPutBackWhereItLies) {
    const Rect box{600, 100, 80, 20};  // centre (640, 110), 250 above the centre of a 1280x720 frame
    const Rect back = turnedBack(box, 2 * degree, 640, 360);
    // Turned by 2 degrees about the frame's centre, a point straight above it moves right.
    EXPECT_NEAR(back.x + 0.5 * back.width, 640 + 250 * std::sin(2 * degree), 1e-9);
    EXPECT_NEAR(back.y + 0.5 * back.height, 360 - 250 * std::cos(2 * degree), 1e-9);
    EXPECT_EQ(back.width, 80);
    EXPECT_EQ(back.height, 20);
    // A line right of the centre on a page leaning down to the right lies lower.
    EXPECT_GT(turnedBack({1000, 350, 100, 20}, 2 * degree, 640, 360).y, 350);
    EXPECT_EQ(turnedBack(box, 0, 640, 360), box);
}

TEST(TesseractLayoutLean, SlopeOfABaselineEitherWayRound) {
    EXPECT_DOUBLE_EQ(slopeAngle(0, 0, 100, 0), 0.0);
    EXPECT_NEAR(slopeAngle(0, 0, 100, 100 * std::tan(3 * degree)), 3 * degree, 1e-12);
    EXPECT_NEAR(slopeAngle(100, 100 * std::tan(3 * degree), 0, 0), 3 * degree, 1e-12);  // right to left
    EXPECT_NEAR(slopeAngle(0, 0, 100, -5), std::atan2(-5, 100), 1e-12);
    EXPECT_DOUBLE_EQ(slopeAngle(10, 0, 10, 50), 0.0);  // a point, or upright: no slope
}

// The upright box that holds a line of the given length and height turned by the angle.
Rect uprightBoxOf(double centreX, double centreY, double length, double height, double angle) {
    const double width = length * std::cos(angle) + height * std::abs(std::sin(angle));
    const double tall = length * std::abs(std::sin(angle)) + height * std::cos(angle);
    return {centreX - width / 2, centreY - tall / 2, width, tall};
}

TEST(TesseractLayoutLean, LeaningLineIsFoundInsideItsUprightBox) {
    struct Case {
        const char* name;
        Rect upright;
        double angle;
        TiltedBox expected;
    };
    const std::vector<Case> cases{
        {"level", {100, 200, 900, 20}, 0, {550, 210, 900, 20, 0}},
        {"3 degrees down",
         uprightBoxOf(550, 210, 900, 20, 3 * degree),
         3 * degree,
         {550, 210, 900, 20, 3 * degree}},
        {"3 degrees up",
         uprightBoxOf(550, 210, 900, 20, -3 * degree),
         -3 * degree,
         {550, 210, 900, 20, -3 * degree}},
        {"10 degrees",
         uprightBoxOf(400, 300, 600, 30, 10 * degree),
         10 * degree,
         {400, 300, 600, 30, 10 * degree}},
        // The text is a fifth of the box's height here: still this line.
        {"a long line 7.3 degrees down",
         uprightBoxOf(600, 200, 630, 20, -7.3 * degree),
         -7.3 * degree,
         {600, 200, 630, 20, -7.3 * degree}},
        {"too small to matter", {100, 200, 900, 20}, 0.2 * degree, {550, 210, 900, 20, 0}},
        {"steeper than a page is held", {100, 200, 900, 300}, 20 * degree, {550, 350, 900, 300, 0}},
        // A 3 degree slope on a 900 px line needs a box 47 px high; a 20 px box cannot hold it.
        {"slope the box cannot hold", {100, 200, 900, 20}, 3 * degree, {550, 210, 900, 20, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TiltedBox box = leaningLineBox(c.upright, c.angle);
        EXPECT_NEAR(box.centreX, c.expected.centreX, 1e-6);
        EXPECT_NEAR(box.centreY, c.expected.centreY, 1e-6);
        EXPECT_NEAR(box.length, c.expected.length, 1e-6);
        EXPECT_NEAR(box.height, c.expected.height, 1e-6);
        EXPECT_DOUBLE_EQ(box.angle, c.expected.angle);
    }
}

TEST(TesseractLayoutLean, LengthenedAlongTheSlope) {
    const double degree = std::numbers::pi / 180;
    // Level: the ends move sideways only.
    const TiltedBox level = lengthened({550, 210, 900, 20, 0}, 10, 50);
    EXPECT_NEAR(level.centreX, 570, 1e-9);
    EXPECT_NEAR(level.centreY, 210, 1e-9);
    EXPECT_NEAR(level.length, 960, 1e-9);
    // Leaning down 30 degrees and lengthened at its end: the centre moves down the slope.
    const TiltedBox leaning = lengthened({0, 0, 100, 20, 30 * degree}, 0, 40);
    EXPECT_NEAR(leaning.centreX, 20 * std::cos(30 * degree), 1e-9);
    EXPECT_NEAR(leaning.centreY, 10, 1e-9);
    EXPECT_NEAR(leaning.length, 140, 1e-9);
    EXPECT_NEAR(leaning.height, 20, 1e-9);
}

TEST(TesseractLayoutLean, BandOfInkAroundARow) {
    // Two zone lines seen across a levelled strip: rows 4-9 and 14-19, a speck at row 23.
    const std::vector<double> twoLines{0, 0,  0,  1,  40, 60, 70, 65, 50, 30, 2, 0, 0,
                                       1, 35, 66, 70, 60, 55, 20, 0,  0,  0,  9, 0};
    struct Case {
        const char* name;
        std::vector<double> ink;
        int row;
        std::pair<int, int> band;
    };
    const std::vector<Case> cases{
        {"inside the upper line", twoLines, 6, {4, 10}},
        {"inside the lower line", twoLines, 17, {14, 20}},
        {"between, nearer the upper", twoLines, 11, {4, 10}},
        {"between, nearer the lower", twoLines, 12, {14, 20}},
        {"speck below the fifth of the most ink", twoLines, 23, {14, 20}},
        {"row outside the strip", twoLines, 40, {14, 20}},
        {"no ink", std::vector<double>(10, 0), 5, {0, 0}},
        {"empty strip", {}, 0, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(inkBandAround(c.ink, c.row), c.band);
    }
}

TEST(TesseractLayoutLean, InkCentreOfRows) {
    EXPECT_DOUBLE_EQ(inkCentreRow({0, 10, 10, 0}, {0, 4}), 2.0);
    EXPECT_DOUBLE_EQ(inkCentreRow({0, 0, 30, 10}, {0, 4}), (30 * 2.5 + 10 * 3.5) / 40);
    EXPECT_DOUBLE_EQ(inkCentreRow({50, 0, 10, 10}, {1, 4}), 3.0);  // ink outside the rows is not counted
    EXPECT_DOUBLE_EQ(inkCentreRow({0, 0, 0}, {0, 3}), 1.5);
    EXPECT_DOUBLE_EQ(inkCentreRow({5, 5}, {-3, 9}), 1.0);  // clamped to the profile
}

TEST(TesseractLayoutLean, ZoneCropHasHalfALineAboveAndBelowAndStaysInside) {
    // A 20-row band in a 900 px line levelled through the middle of a 1000 x 80 strip.
    EXPECT_EQ(zoneReadingCrop({30, 50}, 900, 1000, 80), (Rect{35, 20, 930, 40}));
    EXPECT_EQ(zoneReadingCrop({2, 22}, 900, 1000, 30), (Rect{35, 0, 930, 30}));
    EXPECT_EQ(zoneReadingCrop({30, 50}, 1100, 1000, 80), (Rect{0, 20, 1000, 40}));
    EXPECT_EQ(zoneReadingCrop({30, 32}, 300, 1000, 80), (Rect{346, 28, 308, 6}));  // least margins 2 and 4
    EXPECT_TRUE(zoneReadingCrop({30, 30}, 900, 1000, 80).isEmpty());
}

TEST(TesseractLayoutZoneLines, LongLinesAreCandidatesLowestFirst) {
    auto line = [](double x, double y, double width, double height, double angle = 0) {
        return WordLine{{x, y, width, height}, {}, angle};
    };
    const std::vector<WordLine> lines{
        line(100, 50, 400, 30),               // a title: too short for its height
        line(80, 300, 900, 22),               // zone line 1
        line(80, 340, 900, 22),               // zone line 2
        line(80, 200, 300, 8),                // long for its height, but short
        line(80, 380, 880, 68, -3 * degree),  // a leaning zone line
        line(80, 420, 500, 90),               // a picture's edge
    };
    std::vector<double> tops;
    for (const auto& candidate : zoneLineCandidates(lines)) tops.push_back(candidate.box.y);
    EXPECT_EQ(tops, (std::vector<double>{380, 340, 300}));
}

TEST(TesseractLayoutZoneLines, ZoneContinuesWithTheLinesJustAbove) {
    const WordLine top{{80, 340, 900, 22}, {}, 0};
    struct Case {
        const char* name;
        double y;
        bool continues;
    };
    const std::vector<Case> cases{
        {"the next zone line", 302, true},
        {"beside it", 345, true},
        {"three and a half lines up", 340 - 77, true},
        {"further up", 340 - 78, false},
        {"below it", 380, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(continuesZone({{80, c.y, 900, 22}, {}, 0}, top), c.continues);
    }
}

TEST(TesseractLayoutDoubt, WordsReadWithLittleConfidenceAndLinesWithoutTextAreDropped) {
    struct Case {
        const char* name;
        std::vector<Word> words;
        std::vector<std::string> kept;
    };
    auto scored = [](std::string text, float confidence) { return Word{std::move(text), {}, confidence}; };
    const std::vector<Case> cases{
        {"clear print", {scored("Pere", 93), scored(":", 88), scored("KONE", 95)}, {"Pere", ":", "KONE"}},
        {"texture read as words", {scored("D", 1), scored("Seen", 17), scored("eer", 15)}, {}},
        {"one doubtful word", {scored("ALAMI", 92), scored("ee", 12)}, {"ALAMI"}},
        {"at the limit", {scored("M", 30)}, {"M"}},
        {"a card's edge", {scored("|", 58)}, {}},
        {"punctuation with text", {scored("-", 70), scored("12", 80)}, {"-", "12"}},
        {"accented word", {scored("à", 90)}, {"à"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WordLine line{{0, 0, 100, 20}, c.words};
        dropDoubtfulWords(line, 30);
        std::vector<std::string> kept;
        for (const auto& w : line.words) kept.push_back(w.text);
        EXPECT_EQ(kept, c.kept);
    }
}

TEST(TesseractLayoutCoverage, ShareOfABoxThatKnownWordsCover) {
    const Rect line{100, 100, 100, 20};
    EXPECT_DOUBLE_EQ(coveredShare(line, {}), 0.0);
    EXPECT_DOUBLE_EQ(coveredShare(line, {{500, 100, 50, 20}}), 0.0);
    EXPECT_DOUBLE_EQ(coveredShare(line, {{100, 100, 40, 20}, {150, 100, 30, 20}}), 0.7);
    EXPECT_DOUBLE_EQ(coveredShare(line, {{50, 90, 300, 60}, {100, 100, 100, 20}}), 1.0);
    EXPECT_DOUBLE_EQ(coveredShare({5, 5, 0, 0}, {}), 1.0);  // nothing to read
}

TEST(TesseractLayoutCoverage, WordBoxesAreHeldToTheirLine) {
    const WordBlock block{
        {lineOf({word("CARTE", 401, 57, 134, 38), word(" ", 470, 5)}, {401, 144, 332, 16})}};
    EXPECT_EQ(wordBoxes({block}), (std::vector<Rect>{{401, 144, 57, 16}}));
}

TEST(TesseractLayoutAnchors, AnAnchorIsFoundByItsLettersWithinOneLine) {
    const std::vector<WordBlock> blocks{
        {{lineOf({word("ROYAUME", 0, 60), word("DU", 70, 20), word("MAROC", 100, 50)}, {0, 0, 150, 20}),
          lineOf({word("Né", 0, 20), word("le", 25, 15), word("12.03.1990", 50, 90)}, {0, 30, 140, 20})}},
        {{lineOf({word("Valable", 0, 60), word("jusqu'au", 70, 70)}, {0, 60, 140, 20})}}};
    struct Case {
        std::vector<std::string> anchors;
        bool found;
    };
    const std::vector<Case> cases{
        {{}, true},                                          // nothing to look for
        {{"royaumedumaroc", "nele", "valablejusqu"}, true},  // as readers write their labels
        {{"Royaume du Maroc", "NE LE"}, true},               // case, blanks and accents aside
        {{"maroc"}, true},                                   // part of a line
        {{"nele", "etatcivil"}, false},                      // one missing is enough
        {{"marocnele"}, false},                              // never across two lines
        {{"valablejusquau"}, true},                          // the apostrophe is not a letter
    };
    for (const auto& c : cases) {
        std::string anchors;
        for (const auto& anchor : c.anchors) anchors += "\"" + anchor + "\" ";
        EXPECT_EQ(holdsEveryAnchor(blocks, c.anchors), c.found) << anchors;
    }
    EXPECT_FALSE(holdsEveryAnchor({}, {"nele"}));
    EXPECT_EQ(letterForm("Né à Fès, 1990"), "neafes");
}

TEST(TesseractLayoutScale, PrintReadsWellWhenItsMiddleWordIsTallEnough) {
    auto rowsOf = [](std::vector<double> heights) {
        std::vector<std::vector<Rect>> rows(1);
        for (double height : heights) rows[0].push_back({0, 0, 3 * height, height});
        return rows;
    };
    struct Case {
        std::vector<double> heights;
        bool readsWell;
    };
    const std::vector<Case> cases{
        {{}, false},                        // nothing to tell by
        {{90, 90, 90, 90}, false},          // too few words to tell
        {{20, 24, 29, 30, 33, 38}, true},   // a 1080p card
        {{12, 14, 19, 19, 20, 40}, false},  // a 720p card
        {{12, 12, 12, 24, 60, 90}, true},   // the middle word, whatever the others' heights
        {{-30, -30, -30, -30, -30}, true},  // boxes the other way up
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.heights));
        EXPECT_EQ(printReadsWell(rowsOf(c.heights)), c.readsWell);
    }
}

// Records the anchors it was given before each recognition.
class AnchorRecorder : public TextRecognizer {
public:
    std::optional<std::vector<RecognizedBlock>> process(const Image&) override {
        seen.push_back(anchors);
        return std::vector<RecognizedBlock>{};
    }
    void setAnchors(std::vector<std::string> wanted) override { anchors = std::move(wanted); }

    std::vector<std::string> anchors;
    std::vector<std::vector<std::string>> seen;
};

TEST(RecognitionAnchors, TheWrapperHandsTheReadersAnchorsToItsRecognizerForTheNextRecognitions) {
    auto recorder = std::make_shared<AnchorRecorder>();
    orvOcrEngine engine(recorder);
    const Image frame(4, 4, 3, std::vector<std::uint8_t>(48, 255));
    engine.recognizeNow(frame);
    engine.setAnchors({"filsde", "sexe"});
    engine.recognizeNow(frame);
    engine.recognizeBlocksNow(frame);
    engine.setAnchors({});
    engine.recognizeNow(frame);
    using Anchors = std::vector<std::string>;
    EXPECT_EQ(recorder->seen, (std::vector<Anchors>{{}, {"filsde", "sexe"}, {"filsde", "sexe"}, {}}));
}

// Records the focus it was given before each recognition.
class FocusRecorder : public TextRecognizer {
public:
    std::optional<std::vector<RecognizedBlock>> process(const Image&) override {
        seen.push_back(focus);
        return std::vector<RecognizedBlock>{};
    }
    void setFocus(RecognitionFocus wanted) override { focus = wanted; }

    RecognitionFocus focus = RecognitionFocus::everything;
    std::vector<RecognitionFocus> seen;
};

TEST(RecognitionFocusOfReaders, ZoneReadersAskForZoneLinesOthersForEverything) {
    std::vector<std::shared_ptr<FocusRecorder>> made;
    setTextRecognizerFactory([&] { return made.emplace_back(std::make_shared<FocusRecorder>()); });
    SOrvMRZReader zoneReader(false, "P");
    SOrvPassportOcrizer passportReader;
    IdentityOcrizer cardReader;
    setTextRecognizerFactory({});  // each reader keeps the factory in force when it was made
    EXPECT_TRUE(made.empty());     // recognizers are made at the first recognition only

    const Image frame(4, 4, 3, std::vector<std::uint8_t>(48, 255));
    zoneReader.ocrEngine->recognizeNow(frame);
    zoneReader.ocrEngine->recognizeNow(frame);
    passportReader.ocrEngine->recognizeNow(frame);
    cardReader.ocrEngine->recognizeNow(frame);
    ASSERT_EQ(made.size(), 3u);
    using F = RecognitionFocus;
    EXPECT_EQ(made[0]->seen, (std::vector<F>{F::zoneLines, F::zoneLines}));
    EXPECT_EQ(made[1]->seen, (std::vector<F>{F::zoneLines}));
    EXPECT_EQ(made[2]->seen, (std::vector<F>{F::everything}));
}

}  // namespace
}  // namespace orvid::tesseract_layout
