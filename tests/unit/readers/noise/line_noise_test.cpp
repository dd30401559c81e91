/*
 * Tests two cleanups of a WordLine. dropEdgeStrokes removes strokes that are not letters at either
 * end of a line: |, [, !, ¦, a glued |, and a tall l or I. It keeps a letter-high I, a 1, strokes
 * between words, and a line made only of strokes. isLoneGlyph and betterGlyphReading decide when a
 * single narrow word may be replaced by a one-character reading.
 */
#include <gtest/gtest.h>

#include "platform/text/LineNoise.h"

namespace orvid::tesseract_layout {
namespace {

struct Printed {
    const char* text;
    double height = 20;
};

// Words side by side, 20 wide with gaps of 10, their bottoms level.
WordLine lineOf(std::vector<Printed> words) {
    WordLine line;
    double x = 0;
    for (const auto& w : words) {
        line.words.push_back({w.text, {x, 40 - w.height, 20, w.height}, 90});
        x += 30;
    }
    line.box = {0, 0, x, 40};
    return line;
}

std::string textOf(const WordLine& line) {
    std::string text;
    for (const auto& word : line.words) text += (text.empty() ? "" : " ") + word.text;
    return text;
}

TEST(LineNoise, StrokesAtALinesEndsThatAreNoLettersAreDropped) {
    struct Case {
        const char* name;
        std::vector<Printed> words;
        const char* kept;
    };
    const Case cases[] = {
        {"the card's edge before a name", {{"|"}, {"DUPONT"}}, "DUPONT"},
        {"an edge at each end", {{"|"}, {"HAY"}, {"KARIMA"}, {"|"}}, "HAY KARIMA"},
        {"other strokes", {{"["}, {"AMINATA"}, {"!"}}, "AMINATA"},
        {"two strokes", {{"|"}, {"¦"}, {"AMINATA"}}, "AMINATA"},
        {"an edge glued to the word", {{"|DUPONT"}}, "DUPONT"},
        {"a tall l is an edge", {{"l", 34}, {"DUPONT"}}, "DUPONT"},
        {"a tall I at the end too", {{"RABAT"}, {"I", 36}}, "RABAT"},
        {"a letter-high I is a letter", {{"BLOC"}, {"I"}}, "BLOC I"},
        {"so is a one", {{"RUE"}, {"1"}}, "RUE 1"},
        {"a stroke between words stays", {{"A"}, {"|"}, {"B"}}, "A | B"},
        {"a line of strokes alone is left", {{"|"}, {"|"}}, "| |"},
    };
    for (const auto& c : cases) {
        WordLine line = lineOf(c.words);
        dropEdgeStrokes(line);
        EXPECT_EQ(textOf(line), c.kept) << c.name;
    }
}

TEST(LineNoise, ALoneGlyphIsReadAgainAsOneCharacter) {
    // A single word 14 wide is a lone glyph; at 60 wide it is too wide, and a line of two words or
    // of none is not one either.
    WordLine sex{{0, 0, 14, 20}, {{"Ld", {0, 0, 14, 20}, 60}}, 0};
    EXPECT_TRUE(isLoneGlyph(sex));
    WordLine word{{0, 0, 60, 20}, {{"Ld", {0, 0, 60, 20}, 60}}, 0};
    EXPECT_FALSE(isLoneGlyph(word));  // wider than a glyph
    WordLine two = lineOf({{"F"}, {"M"}});
    EXPECT_FALSE(isLoneGlyph(two));
    EXPECT_FALSE(isLoneGlyph(WordLine{}));

    // These cases accept a new reading only when it is one letter read with confidence: 88 passes
    // and 40 fails, while two characters or a stroke fail even at 90.
    EXPECT_TRUE(betterGlyphReading("F", 88));
    EXPECT_FALSE(betterGlyphReading("F", 40));   // unsure
    EXPECT_FALSE(betterGlyphReading("Fd", 90));  // still two
    EXPECT_FALSE(betterGlyphReading("|", 90));   // no letter
}

}  // namespace
}  // namespace orvid::tesseract_layout
