#include "platform/text/PageLayout.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using orvid::Rect;
using namespace orvid::page_layout;
namespace layout = orvid::tesseract_layout;

TEST(PageLayout, APieceIsReadOverItsLinesBandWithAMarginInsideTheFrame) {
    // A line whose baseline stands at y 130 at the piece's middle: its band reaches 8 px below the
    // baseline and 34 px above that (26 above the baseline), from y 104 to 138.
    const LineBand band{130, 34, -8};
    struct Case {
        const char* what;
        Rect words;
        std::optional<LineBand> band;
        std::optional<Rect> area;
    };
    const std::vector<Case> cases{
        {"a short word without ascenders or descenders reaches over the band",
         {100, 112, 60, 18},
         band,
         Rect{96, 100, 68, 42}},
        {"a word taller than the band keeps its own height", {100, 90, 60, 50}, band, Rect{96, 86, 68, 58}},
        {"without a baseline the words' box alone", {100, 112, 60, 18}, std::nullopt, Rect{96, 108, 68, 26}},
        {"fractions reach the next whole pixel",
         {100.5, 112.2, 59.9, 18},
         std::nullopt,
         Rect{96, 108, 69, 27}},
        {"at the frame's corner the area stops at its edge",
         {2, 1, 30, 18},
         std::nullopt,
         Rect{0, 0, 36, 23}},
        {"a box given with a negative width", {160, 112, -60, 18}, std::nullopt, Rect{96, 108, 68, 26}},
        {"a piece outside the frame", {700, 112, 60, 18}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(readingArea(c.words, c.band, 640, 480), c.area) << c.what;
}

TEST(PageLayout, ALinesWordsOfLikeSizeStandingCloseAreOnePiece) {
    // A line 30 px high (a quarter more: 37.5 px) whose words stand on a level baseline at y 120.
    constexpr double rowHeight = 30, descenders = -6;
    auto word = [](double x, double width, double height) {
        return LaidOutWord{{x, 120 - height, width, height}, std::pair{Point{x, 120}, Point{x + width, 120}}};
    };
    struct Case {
        const char* what;
        std::vector<LaidOutWord> words;
        std::vector<Rect> pieces;  // the words' boxes of each piece
    };
    const std::vector<Case> cases{
        {"a label of two words", {word(100, 80, 22), word(190, 40, 22)}, {{100, 98, 130, 22}}},
        {"a label beside a value in print twice its height",
         {word(100, 80, 18), word(190, 120, 40)},
         {{100, 102, 80, 18}, {190, 80, 120, 40}}},
        {"words of one layout line standing a row apart",
         {word(100, 80, 30), {{190, 110, 60, 36}, std::nullopt}},
         {{100, 90, 80, 30}, {190, 110, 60, 36}}},
        {"a word beyond two line heights' gap",
         {word(100, 80, 22), word(241, 40, 22)},
         {{100, 98, 80, 22}, {241, 98, 40, 22}}},
        {"a word just within it", {word(100, 80, 22), word(240, 40, 22)}, {{100, 98, 180, 22}}},
        {"a word far taller than the line stands alone",
         {word(100, 80, 22), word(190, 40, 60), word(240, 40, 22)},
         {{100, 98, 80, 22}, {190, 60, 40, 60}, {240, 98, 40, 22}}},
        {"no words", {}, {}},
    };
    for (const auto& c : cases) {
        const auto pieces = piecesOf(c.words, 7, rowHeight, descenders, 640, 480);
        ASSERT_EQ(pieces.size(), c.pieces.size()) << c.what;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].words, c.pieces[i]) << c.what << ", piece " << i;
            EXPECT_EQ(pieces[i].line, 7u) << c.what;
        }
    }
}

TEST(PageLayout, APieceIsReadOverTheBandOfItsLinesBaselineUnderIt) {
    // A line rising 1 px in 20 (from y 130 at x 100) with two short words.
    const std::vector<LaidOutWord> words{
        {{100, 112, 40, 18}, std::pair{Point{100, 130}, Point{140, 128}}},
        {{180, 106, 40, 18}, std::pair{Point{180, 126}, Point{220, 124}}},
    };
    const auto pieces = piecesOf(words, 0, 34, -8, 640, 480);
    ASSERT_EQ(pieces.size(), 1u);
    // At the piece's middle (x 160) the baseline stands at y 127: its band from 101 to 135.
    EXPECT_EQ(pieces[0].area, (Rect{96, 97, 128, 42}));
    const auto withoutBaseline = piecesOf({{{100, 112, 40, 18}, std::nullopt}}, 0, 34, -8, 640, 480);
    ASSERT_EQ(withoutBaseline.size(), 1u);
    EXPECT_EQ(withoutBaseline[0].area, (Rect{96, 108, 48, 26})) << "the words' box alone";
}

TEST(PageLayout, AWordReadInAPieceGoesBackIntoTheFrameWithinThePiecesWords) {
    // A piece of two words whose layout box spans x 100..300, y 50..80, read in an area from (96, 40).
    const Piece piece{{100, 50, 200, 30}, {96, 40, 208, 52}, 0};
    struct Case {
        const char* what;
        Rect read;  // in the area
        Rect inFrame;
    };
    const std::vector<Case> cases{
        {"the first word, its start read before the print's", {0, 0, 90, 52}, {100, 50, 86, 30}},
        {"the last word, its end read past the print's", {110, 0, 100, 52}, {206, 50, 94, 30}},
        {"a word inside", {50, 2, 40, 48}, {146, 50, 40, 30}},
        {"a word read beside the piece's words keeps its own ends", {206, 0, 2, 52}, {302, 50, 2, 30}},
    };
    for (const auto& c : cases) EXPECT_EQ(wordBoxInFrame(c.read, piece), c.inFrame) << c.what;
}

TEST(PageLayout, LongPiecesAreSharedOutFirstAndEqualOnesKeepTheirOrder) {
    const std::vector<Piece> pieces{
        {{}, {0, 0, 100, 20}, 0},  // 5 heights long
        {{}, {0, 0, 600, 30}, 1},  // 20
        {{}, {0, 0, 50, 10}, 2},   // 5
        {{}, {0, 0, 10, 0}, 3},    // no height
        {{}, {0, 0, 90, 10}, 4},   // 9
    };
    EXPECT_EQ(longestFirst(pieces, {0, 1, 2, 3, 4}), (std::vector<std::size_t>{1, 4, 0, 2, 3}));
    EXPECT_EQ(longestFirst(pieces, {2, 0}), (std::vector<std::size_t>{2, 0})) << "only the pieces asked for";
    EXPECT_TRUE(longestFirst(pieces, {}).empty());
}

TEST(PageLayout, LinesReadGoBackIntoTheLayoutsBlocksWithoutTheEmptyOnes) {
    // Two blocks: a heading, then a block of three lines; the last block holds one line.
    Page page;
    page.lines = {{{0, 0, 100, 20}, 0, 0},
                  {{0, 40, 100, 20}, 0, 1},
                  {{0, 70, 100, 20}, 0, 1},
                  {{0, 100, 100, 20}, 0, 1},
                  {{0, 140, 100, 20}, 0, 2}};
    auto line = [](const char* text) {
        return text ? layout::WordLine{{}, {{text, {}, 90}}, 0} : layout::WordLine{};
    };
    const auto blocks =
        blocksOf(page, {line("HEADING"), line("one"), line(nullptr), line("three"), line(nullptr)});
    ASSERT_EQ(blocks.size(), 2u) << "the last block read nothing";
    ASSERT_EQ(blocks[0].lines.size(), 1u);
    EXPECT_EQ(blocks[0].lines[0].words[0].text, "HEADING");
    ASSERT_EQ(blocks[1].lines.size(), 2u);
    EXPECT_EQ(blocks[1].lines[0].words[0].text, "one");
    EXPECT_EQ(blocks[1].lines[1].words[0].text, "three");
    EXPECT_TRUE(blocksOf(page, {}).empty()) << "nothing read";
}
