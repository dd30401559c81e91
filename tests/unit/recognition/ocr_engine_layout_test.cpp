// How Tesseract's layout becomes a phone recognizer's lines: wide gaps part lines, zone lines are
// recognised, second-look lines are new or covered. (Block grouping: text_blocks_test.cpp.)
#include <gtest/gtest.h>

#include "platform/TesseractLayout.h"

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
        {"blank words ignored", {word(" ", 0, 10), word("Sexe", 300, 40), word("", 350, 10), word("M", 350, 12)},
         {"Sexe M"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parts = splitAtWideGaps(lineOf(c.words, {0, 100, 600, 20}), 2.0);
        std::vector<std::string> texts;
        for (const auto& part : parts) texts.push_back(part.text);
        EXPECT_EQ(texts, c.parts);
    }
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
        {"ALAMI<<MOHAMED<<<<<<<K<<<<ssssssssss<", true},     // fillers misread by a general model
        {"IDMARAB123456 «««««««««««", true},                 // « for a pair of fillers
        {"L898902C36UTO7408122F1204159ZE184226B1234510", true},  // fillers all taken by data
        {"CARTE NATIONALE D'IDENTITE", false},
        {"Valable jusqu'au 01.01.2030", false},
        {"ROYAUME DU MAROC MINISTERE DE L'INTERIEUR", false},
        {"P<UTO", false},                                    // too short
        {"MA64 0115 1900 0001 2050 0053 4921", false},       // a bank number with blanks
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
    const WordBlock block{{lineOf({word("CARTE", 401, 57, 134, 38), word(" ", 470, 5)}, {401, 144, 332, 16})}};
    EXPECT_EQ(wordBoxes({block}), (std::vector<Rect>{{401, 144, 57, 16}}));
}

}  // namespace
}  // namespace orvid::tesseract_layout
