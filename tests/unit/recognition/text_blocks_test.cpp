// How the lines of Tesseract's layout are grouped into blocks as a phone's recognizer gives them:
// the lines of one paragraph together, whatever blocks the layout made, and texts printed apart
// (columns, a label over its value, a heading, a table's columns) apart, also on a tilted page.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "platform/text/TesseractBlocks.h"

namespace orvid::tesseract_layout {
namespace {

// A line as printed: its text, where it starts, its glyph height, and the block the layout put
// it in. Words are 0.6 of the height wide per character with a blank of 0.4 heights. Texts
// printed one after another at the same height in one block make one line of the layout.
struct Printed {
    std::string text;
    double x, y, height;
    int layoutBlock = 0;
};

// The page as Tesseract reports it, turned by the given slope (rise over run) about the origin.
std::vector<WordBlock> layoutOf(const std::vector<Printed>& page, double slope = 0) {
    std::vector<WordBlock> blocks;
    int current = -1;
    for (const auto& printed : page) {
        if (blocks.empty() || printed.layoutBlock != current) {
            blocks.emplace_back();
            current = printed.layoutBlock;
        }
        const bool sameRow =
            !blocks.back().lines.empty() && &printed != &page.front() && (&printed - 1)->y == printed.y;
        if (!sameRow) blocks.back().lines.emplace_back();
        WordLine& line = blocks.back().lines.back();
        std::istringstream words(printed.text);
        double x = printed.x;
        for (std::string text; words >> text;) {
            const double width = 0.6 * printed.height * double(text.size());
            // A tilted word's box holds both its ends.
            const double top = printed.y + slope * x + std::min(0.0, slope * width);
            const Rect box{x, top, width, printed.height + std::abs(slope) * width};
            line.words.push_back({text, box, 90});
            line.box = line.words.size() == 1 ? box : line.box.united(box);
            x += width + 0.4 * printed.height;
        }
    }
    return blocks;
}

// Where a text printed after the given one starts, the given number of heights further right.
double after(const Printed& printed, double gapInHeights) {
    std::istringstream words(printed.text);
    double width = -0.4 * printed.height;
    for (std::string text; words >> text;) width += (0.6 * double(text.size()) + 0.4) * printed.height;
    return printed.x + width + gapInHeights * printed.height;
}

std::vector<std::string> blockTexts(const std::vector<RecognizedBlock>& blocks) {
    std::vector<std::string> texts;
    for (const auto& block : blocks) texts.push_back(block.text);
    return texts;
}

// An address of three single-spaced lines in capitals (steps of 1.6 heights) with, to its left,
// a column of labels, over a table, as on a bill.
const std::vector<Printed> billPage{
    {"Numero client 600123456", 60, 300, 20, 0},
    {"Date limite de paiement", 60, 336, 20, 0},
    {"Total a payer 345,20 DH", 60, 372, 20, 0},
    {"MME BENNANI SAIDA", 660, 300, 21, 1},
    {"7 AV HASSAN II APT 3", 660, 334, 21, 2},  // the layout cut the paragraph in two
    {"10000 RABAT", 660, 368, 21, 2},
    {"Compteur Ancien", 60, 600, 20, 3},
    {"E 0045871 12 450", 60, 640, 20, 3},
};

TEST(TextBlocks, ParagraphsAreGroupedWhateverBlocksTheLayoutMade) {
    struct Case {
        const char* name;
        std::vector<Printed> page;
        double slope;
        std::vector<std::string> blocks;
    };
    const std::vector<Case> cases{
        {"bill page",
         billPage,
         0,
         {"Numero client 600123456\nDate limite de paiement\nTotal a payer 345,20 DH",
          "MME BENNANI SAIDA\n7 AV HASSAN II APT 3\n10000 RABAT", "Compteur Ancien\nE 0045871 12 450"}},
        {"bill page tilted 4 degrees",
         billPage,
         0.07,
         {"Numero client 600123456\nDate limite de paiement\nTotal a payer 345,20 DH",
          "MME BENNANI SAIDA\n7 AV HASSAN II APT 3\n10000 RABAT", "Compteur Ancien\nE 0045871 12 450"}},
        {"bill page tilted the other way",
         billPage,
         -0.07,
         {"Numero client 600123456\nDate limite de paiement\nTotal a payer 345,20 DH",
          "MME BENNANI SAIDA\n7 AV HASSAN II APT 3\n10000 RABAT", "Compteur Ancien\nE 0045871 12 450"}},
        {"label over its value, further than the value's own lines",
         {{"Destinataire", 680, 200, 18},
          {"M. KARIMI YOUSSEF", 680, 252, 21},
          {"LOT AL WAHDA N 45", 680, 286, 21},
          {"14000 KENITRA", 680, 320, 21}},
         0,
         {"Destinataire", "M. KARIMI YOUSSEF\nLOT AL WAHDA N 45\n14000 KENITRA"}},
        {"heading twice the height of its text",
         {{"REDAL", 60, 40, 44}, {"Distribution d'eau", 60, 92, 20}, {"et d'electricite", 60, 122, 20}},
         0,
         {"REDAL", "Distribution d'eau\net d'electricite"}},
        {"lines more than two heights apart",
         {{"Periode", 80, 570, 20}, {"Compteur", 80, 630, 20}},
         0,
         {"Periode", "Compteur"}},
        {"centred lines overlap",
         {{"CARTE NATIONALE", 400, 100, 20}, {"D'IDENTITE", 440, 132, 20}},
         0,
         {"CARTE NATIONALE\nD'IDENTITE"}},
        {"lines that merely touch at an end",
         {{"Montant a payer", 100, 100, 20}, {"245,80 DH", 330, 132, 20}},
         0,
         {"Montant a payer", "245,80 DH"}},
        {"a smaller line in between",
         {{"ROYAUME DU MAROC", 100, 100, 20}, {"ministere", 100, 120, 8}, {"CARTE NATIONALE", 100, 134, 20}},
         0,
         {"ROYAUME DU MAROC", "ministere", "CARTE NATIONALE"}},
        {"one line above two",
         {{"TOTAL", 100, 100, 20}, {"A", 100, 132, 20}, {"B", 100, 133, 20}},
         0,
         {"TOTAL\nA", "B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(blockTexts(buildBlocks(layoutOf(c.page, c.slope), 2.0)), c.blocks);
    }
}

TEST(TextBlocks, ALineTheLayoutCutOnATiltedRowIsWholeAgain) {
    // The address's last line, cut by the layout where the tilted row climbs: the two parts apart
    // by a blank, touching inside a word, or both holding the glyph at the cut.
    const Printed name{"M. MOHAMED ALAMI", 600, 300, 20, 0};
    const Printed street{"12 RUE DES FLEURS", 600, 332, 20, 0};
    const Printed town{"20000", 600, 364, 20, 1};
    const Printed townCut{"2", 600, 364, 20, 1};
    const Printed glyphAtCut{"20000 (", 600, 364, 20, 1};
    struct Case {
        const char* name;
        Printed left, right;
        std::string lastLine;  // "": the right part stays apart
    };
    const std::vector<Case> cases{
        {"apart by a blank", town, {"CASABLANCA", after(town, 0.4), 364, 20, 2}, "20000 CASABLANCA"},
        {"touching inside a word",
         townCut,
         {"0000 CASABLANCA", after(townCut, 0.05), 364, 20, 2},
         "20000 CASABLANCA"},
        {"the glyph at the cut read twice",
         glyphAtCut,
         {"CASABLANCA", after(glyphAtCut, -0.6), 364, 20, 2},
         "20000 CASABLANCA"},
        {"a text further right", town, {"Client", after(town, 1.5), 364, 20, 2}, ""},
        {"a text on the next row", town, {"CASABLANCA", after(town, 0.4), 396, 20, 2}, ""},
    };
    for (const double slope : {0.0, 0.07, -0.07}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at slope " + std::to_string(slope));
            const auto blocks = buildBlocks(layoutOf({name, street, c.left, c.right}, slope), 2.0);
            ASSERT_FALSE(blocks.empty());
            const std::string address = blocks.front().text;
            if (!c.lastLine.empty()) {
                EXPECT_EQ(address, "M. MOHAMED ALAMI\n12 RUE DES FLEURS\n" + c.lastLine);
            } else {
                EXPECT_EQ(address.find(c.right.text), std::string::npos) << address;
            }
        }
    }
}

TEST(TextBlocks, ABlockKeepsItsLinesAndTheirBoxes) {
    const auto blocks =
        buildBlocks(layoutOf({{"12 RUE DES FLEURS", 300, 175, 20}, {"M. MOHAMED ALAMI", 300, 142, 20}}), 2.0);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].text, "M. MOHAMED ALAMI\n12 RUE DES FLEURS");  // top to bottom
    ASSERT_EQ(blocks[0].lines.size(), 2u);
    EXPECT_EQ(blocks[0].lines[0].box, (Rect{300, 142, 184, 20}));
    EXPECT_EQ(blocks[0].lines[1].box, (Rect{300, 175, 192, 20}));
    EXPECT_EQ(blocks[0].box, (Rect{300, 142, 192, 53}));
}

TEST(TextBlocks, WideGapsPartLinesIntoColumnsOfTheirOwn) {
    // The layout took a label column and a value column for one block of lines across both.
    const std::vector<Printed> page{
        {"Nom", 10, 10, 20},         {"Date", 400, 10, 20},       {"ALAMI", 12, 40, 20},
        {"01.01.2030", 402, 40, 20}, {"Casablanca", 405, 70, 20},
    };
    const auto layout = layoutOf(page);
    ASSERT_EQ(layout.size(), 1u);
    ASSERT_EQ(layout[0].lines.size(), 3u);
    EXPECT_EQ(blockTexts(buildBlocks(layout, 2.0)),
              (std::vector<std::string>{"Nom\nALAMI", "Date\n01.01.2030\nCasablanca"}));
}

TEST(TextBlocks, ALineTallerThanItsWordsIsPartedAtTheirWideGaps) {
    // On a tilted, blurred frame the layout took a row of the label column and a row of the
    // address for one line three times as tall as its words: a gap of 2.5 word heights is then
    // under two line heights, yet it parts the columns.
    const Printed label{"Date limite 15/06/2025", 60, 334, 20, 1};
    const double addressX = after(label, 2.5);
    auto layout = layoutOf(
        {{"MME BENNANI SAIDA", addressX, 300, 20, 0}, label, {"7 AV HASSAN II", addressX, 334, 20, 1}});
    ASSERT_EQ(layout.size(), 2u);
    ASSERT_EQ(layout[1].lines.size(), 1u);
    layout[1].lines[0].box.y -= 20;
    layout[1].lines[0].box.height = 60;
    EXPECT_EQ(blockTexts(buildBlocks(layout, 2.0)),
              (std::vector<std::string>{"MME BENNANI SAIDA\n7 AV HASSAN II", "Date limite 15/06/2025"}));
}

TEST(TextBlocks, AWordWhoseBoxReachesFarAboveItsPrintKeepsItsLineInTheParagraph) {
    // On a shaken frame Tesseract gave "KARIMI" a box 40 pixels tall among words of 23: the line's
    // box grew with it, and the line no longer looked like the lines below.
    auto layout = layoutOf({{"M. KARIMI YOUSSEF", 730, 336, 23, 0},
                            {"LOT AL WAHDA N 45", 730, 370, 23, 0},
                            {"14000 KENITRA", 730, 404, 23, 0}});
    WordLine& name = layout[0].lines[0];
    Word& tall = name.words[1];
    tall.box.y -= 15;
    tall.box.height = 40;
    name.box = name.box.united(tall.box);
    EXPECT_EQ(blockTexts(buildBlocks(layout, 2.0)),
              (std::vector<std::string>{"M. KARIMI YOUSSEF\nLOT AL WAHDA N 45\n14000 KENITRA"}));
}

TEST(TextBlocks, AWordTheLayoutGaveToTheLineBelowEndsTheLineItStandsOn) {
    // A camera frame of a card leaning by two degrees: the layout put the address's last word
    // (level with "ABIDJAN", far right of "COMMERCANTE") in the profession's line.
    const std::vector<WordBlock> layout{{{
        {{234, 210, 499, 47},
         {{"Ad.", {234, 210, 51, 24}, 93},
          {"postale", {299, 216, 114, 25}, 92},
          {":", {426, 225, 5, 15}, 90},
          {"01", {444, 219, 36, 24}, 97},
          {"BP", {493, 221, 37, 23}, 92},
          {"1234", {541, 224, 69, 24}, 96},
          {"ABIDJAN", {620, 228, 113, 29}, 90}},
         0.0421},
        {{237, 234, 537, 56},
         {{"Profession", {237, 245, 162, 29}, 93},
          {":", {412, 259, 6, 16}, 90},
          {"COMMERCANTE", {430, 249, 232, 41}, 92},
          {"01", {742, 234, 32, 22}, 94}},
         0.0372},
    }}};
    EXPECT_EQ(blockTexts(buildBlocks(layout, 2.0)),
              (std::vector<std::string>{"Ad. postale : 01 BP 1234 ABIDJAN 01\nProfession : COMMERCANTE"}));
}

TEST(TextBlocks, BlocksFollowTheLayoutsReadingOrderAndSkipEmptyLines) {
    std::vector<WordBlock> layout = layoutOf({{"SECOND", 500, 10, 20, 0}, {"FIRST", 10, 300, 20, 1}});
    layout.push_back({{WordLine{{10, 500, 60, 20}, {{" ", {10, 500, 60, 20}, 90}}}}});
    EXPECT_EQ(blockTexts(buildBlocks(layout, 2.0)), (std::vector<std::string>{"SECOND", "FIRST"}));
    EXPECT_TRUE(buildBlocks({}, 2.0).empty());
}

}  // namespace
}  // namespace orvid::tesseract_layout
