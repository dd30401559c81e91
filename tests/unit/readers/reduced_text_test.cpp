/*
 * Tests ReducedText, which can upper-case a text and keeps only characters from a given set. It
 * remembers where the printed words were parted, so whole-word search, word listing and label
 * removal follow the printed spacing and punctuation even after separators are dropped. trimmed
 * strips whitespace from both ends.
 */
#include <gtest/gtest.h>

#include "readers/card/ReducedText.h"

namespace orvid::card {
namespace {

constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// kName keeps the hyphen and the space, so names keep their separators in text().
constexpr char kName[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ- ";

TEST(ReducedText, CutsTheTextToItsSet) {
    EXPECT_EQ(ReducedText::of("Nationalite : Francaise", true, kLetters).text(), "NATIONALITEFRANCAISE");
    EXPECT_EQ(ReducedText::of("Né", true, kLetters).text(), "N");  // folding accents is the recognizer's job
    // Without upper-casing, lower-case letters fall outside this set and are dropped.
    EXPECT_EQ(ReducedText::of("xY12ab", false, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ").text(), "Y12");
    EXPECT_EQ(ReducedText::of("xY12ab", true, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ").text(), "XY12AB");
    EXPECT_EQ(ReducedText::of("12/03/1985", false, "0123456789").text(), "12031985");
    EXPECT_EQ(ReducedText::of("straße", true, kLetters).text(), "STRASSE");  // full Unicode upper-casing
    EXPECT_EQ(ReducedText::lowerKept("Valable jusqu'au 12.09.2035", "abcdefghijklmnopqrstuvwxyz"),
              "valablejusquau");
    // The bytes outside the set and the space are dropped, which leaves ab1.
    EXPECT_EQ(ReducedText::lowerKept("\xD8\xA7\xD9\x84 ab1", "0123456789abcdefghijklmnopqrstuvwxyz"), "ab1");
    EXPECT_EQ(trimmed("  A B \n"), "A B");
    EXPECT_EQ(trimmed(" \n "), "");
}

// Label words are words: found where the printed text had them as words, never inside a name.
TEST(ReducedText, FindsWholeWordsOnly) {
    struct Case {
        const char* text;
        const char* word;
        bool found;
    };
    // A match must start and end at a printed word break. NELE is found across "Ne le" but not
    // inside ANNELEEN, NATIONAL is not found inside NATIONALE, and an empty text finds nothing.
    const Case cases[] = {
        {"Ne le 05.11.1987", "NELE", true},  // two printed words, one label
        {"ANNELEEN", "NELE", false},
        {"MAURITANIENNE", "AU", false},
        {"Valable du 01.07.2023 au 30.06.2033", "AU", true},
        {"NOMEL", "NOM", false},
        {"Nom", "NOM", true},
        {"KONE-NOM", "NOM", true},  // a hyphen parts words
        {"REPUBLIQUE DE COTE D'IVOIRE", "COTEDIVOIRE", true},
        {"CARTE NATIONALE D'IDENTITE", "IDENTITE", true},
        {"CARTE NATIONALE D'IDENTITE", "NATIONAL", false},
        {"PEREIRA", "PERE", false},
        {"", "NOM", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReducedText::of(c.text, true, kLetters).containsWholeWord(c.word), c.found)
            << c.text << " / " << c.word;
}

// Split where the printed text parted them, though the dropped characters are gone from text().
TEST(ReducedText, ListsItsWholeWords) {
    using Words = std::vector<std::string>;
    // Dropped characters still part words: the digits vanish, and the apostrophe splits D from
    // IVOIRE. A text with no kept letters gives no words.
    EXPECT_EQ(ReducedText::of("Ne le 05.11.1987", true, kLetters).words(), (Words{"NE", "LE"}));
    EXPECT_EQ(ReducedText::of("D'IVOIRE", true, kLetters).words(), (Words{"D", "IVOIRE"}));
    EXPECT_EQ(ReducedText::of(" KONE-NOM  Ali ", true, kName).words(), (Words{"KONE", "NOM", "ALI"}));
    EXPECT_EQ(ReducedText::of("- 12 -", true, kName).words(), Words{});
}

TEST(ReducedText, RemovesLabelsStandingAsWords) {
    struct Case {
        const char* text;
        const char* set;
        std::vector<const char*> labels;
        const char* expected;
    };
    // Removal deletes only the label's characters and keeps what lay between them. "MOTIF DE
    // SEJOUR  ETUDES" loses its three labels and becomes four spaces before ETUDES. The label "A "
    // takes its space with it, so a trailing A stays. NATIONALITEFRANCAISE and FILSDE have no
    // break where the label should end, so they are left as they are.
    const Case cases[] = {
        {"Motif de sejour : ETUDES",
         "ABCDEFGHIJKLMNOPQRSTUVWXYZ0987654321 ",
         {"MOTIF", "DE", "SEJOUR"},
         "    ETUDES"},
        {"RESIDENT", "ABCDEFGHIJKLMNOPQRSTUVWXYZ ", {"DE"}, "RESIDENT"},
        {"Pere : PEREIRA JOAO", "ABCDEFGHIJKLMNOPQRSTUVWXYZ ", {"PERE"}, "  PEREIRA JOAO"},
        {"a ABIDJAN", "ABCDEFGHIJKLMNOPQRSTUVWXYZ- ()", {"A "}, "ABIDJAN"},
        {"ANYAMA ADJAME", "ABCDEFGHIJKLMNOPQRSTUVWXYZ- ()", {"A "}, "ANYAMA ADJAME"},
        {"ABIDJAN A", "ABCDEFGHIJKLMNOPQRSTUVWXYZ- ()", {"A "}, "ABIDJAN A"},
        {"Nationalite:FRANCAISE", kName, {"NATIONALITE"}, "FRANCAISE"},  // the colon parted them
        {"NATIONALITEFRANCAISE", kName, {"NATIONALITE"}, "NATIONALITEFRANCAISE"},
        {"FILS DE ABCDE", kName, {"FILS DE"}, " ABCDE"},
        {"FILSDE ABCDE", kName, {"FILS DE"}, "FILSDE ABCDE"},
        {"et de FATIMA BENNET DEBBAGH", kName, {"ET DE"}, " FATIMA BENNET DEBBAGH"},
        {"AD. POSTALE : 01 BP 1234", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ ", {"AD POSTALE"}, "  01 BP 1234"},
    };
    for (const auto& c : cases) {
        ReducedText text = ReducedText::of(c.text, true, c.set);
        // Labels are removed in order, each from the previous result.
        for (const char* label : c.labels) text = text.withoutWholeWord(label);
        EXPECT_EQ(text.text(), c.expected) << c.text;
    }
}

}  // namespace
}  // namespace orvid::card
