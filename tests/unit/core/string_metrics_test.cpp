#include "core/StringMetrics.h"

#include <gtest/gtest.h>

#include <climits>

namespace orvid {
namespace {

struct SimilarityCase {
    const char* s;
    const char* t;
    double expected;
};

TEST(StringMetricsTest, JaroWinklerKnownValues) {
    const SimilarityCase cases[] = {
        {"MARTHA", "MARHTA", 0.961111},  // one crossed pair counts half a transposition each way
        {"DIXON", "DICKSONX", 0.813333},
        {"DWAYNE", "DUANE", 0.84},
        {"AB", "BA", 0.0},  // window 0: only equal positions match
        {"AB", "AB", 1.0},
        {"ab", "a", 0.85},
        {"abc", "ABC", 0.0},  // case counts
        {"", "", 1.0},
        {"", "x", 0.0},
        {"x", "", 0.0},
        {"M", "M", 1.0},  // a one-character window is never negative
        {"M", "F", 0.0},
        {"AB123456", "AB123456", 1.0},
        {"AB123456", "A8123456", 0.925},  // matches 7/8, no transposition, prefix 1
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(StringMetrics(c.s).distance(c.t), c.expected, 5e-7) << c.s << " / " << c.t;
        EXPECT_EQ(StringMetrics(c.s).distanceJaroWinkler(c.t), StringMetrics(c.s).distance(c.t));
    }
}

TEST(StringMetricsTest, JaroWinklerPrefixCountsAtMostFourCharacters) {
    // Same Jaro value (one substitution at the end of eight characters); the shared prefix
    // would be 7 but only 4 raise the result.
    const double jaro = (7.0 / 8 + 7.0 / 8 + 1.0) / 3;
    EXPECT_NEAR(StringMetrics("ABCDEFGH").distance("ABCDEFGX"), jaro + 4 * 0.1 * (1 - jaro), 1e-12);
    EXPECT_NEAR(StringMetrics("XBCDEFGH").distance("ABCDEFGH"), jaro, 1e-12);
}

TEST(StringMetricsTest, JaroWinklerSettlesSingleCharacterReadingsByMajority) {
    // The consensus sums the similarity of each reading to all readings: with F, M, M the
    // majority M must score highest.
    const char* readings[] = {"F", "M", "M"};
    auto score = [&](const char* reading) {
        double sum = 0;
        for (const char* other : readings) sum += StringMetrics(reading).distance(other);
        return sum;
    };
    EXPECT_GT(score("M"), score("F"));
}

TEST(StringMetricsTest, CharactersAreUserPerceivedAndCanonicallyCompared) {
    const std::string precomposed = "Jos\u00e9";
    const std::string decomposed = "Jose\u0301";
    EXPECT_EQ(StringMetrics(precomposed).distance(decomposed), 1.0);
    EXPECT_EQ(StringMetrics(precomposed).distanceLevenshtein(decomposed), 0);
    EXPECT_EQ(StringMetrics(precomposed).distanceDamerauLevenshtein(decomposed), 0);
    EXPECT_EQ(StringMetrics(precomposed).distanceHamming(decomposed), 0);
    // A base letter with its mark is one character, different from the bare letter.
    EXPECT_EQ(StringMetrics(decomposed).distanceLevenshtein("Jose"), 1);
    EXPECT_EQ(StringMetrics("\u212a").distanceLevenshtein("K"), 0);  // Kelvin sign is canonically K
    EXPECT_EQ(StringMetrics("OK").distanceLevenshtein("O\u212a"), 0);
    EXPECT_EQ(StringMetrics("Jose").distance(decomposed), StringMetrics(decomposed).distance("Jose"));
    // A flag and a CR LF pair are single characters.
    EXPECT_EQ(StringMetrics("\U0001F1F2\U0001F1E6").distanceLevenshtein(""), 1);
    EXPECT_EQ(StringMetrics("a\r\nb").distanceLevenshtein("ab"), 1);
    EXPECT_EQ(StringMetrics("\u0645\u062d\u0645\u062f").distanceHamming("\u0645\u062d\u0645\u0648"), 1);
    // Invalid UTF-8 is measured, not rejected.
    EXPECT_EQ(StringMetrics("a\xff").distanceLevenshtein("a"), 1);
}

struct EditCase {
    const char* s;
    const char* t;
    int levenshtein;
    int damerau;
};

TEST(StringMetricsTest, EditDistances) {
    const EditCase cases[] = {
        {"kitten", "sitting", 3, 3},
        {"CA", "ABC", 3, 2},  // swap then insert between: only the unrestricted form gives 2
        {"", "", 0, 0},
        {"", "abc", 3, 3},
        {"abcd", "", 4, 4},
        {"same", "same", 0, 0},
        {"ab", "ba", 2, 1},
        {"abcdef", "badcfe", 4, 3},
        {"Saturday", "Sunday", 3, 3},
        {"a", "b", 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringMetrics(c.s).distanceLevenshtein(c.t), c.levenshtein) << c.s << " / " << c.t;
        EXPECT_EQ(StringMetrics(c.t).distanceLevenshtein(c.s), c.levenshtein) << c.t << " / " << c.s;
        EXPECT_EQ(StringMetrics(c.s).distanceDamerauLevenshtein(c.t), c.damerau) << c.s << " / " << c.t;
    }
}

TEST(StringMetricsTest, HammingDistance) {
    EXPECT_EQ(StringMetrics("").distanceHamming(""), 0);
    EXPECT_EQ(StringMetrics("karolin").distanceHamming("kathrin"), 3);
    EXPECT_EQ(StringMetrics("1011101").distanceHamming("1001001"), 2);
    // Unequal lengths: differing positions of the shorter plus the length difference.
    EXPECT_EQ(StringMetrics("abc").distanceHamming("abxde"), 3);
    EXPECT_EQ(StringMetrics("").distanceHamming("abc"), 3);
}

TEST(StringMetricsTest, MostFrequentCharacters) {
    using Counts = std::map<std::string, int>;
    EXPECT_EQ(StringMetrics::MostFreqKHashing("aab", 1), (Counts{{"a", 2}}));
    EXPECT_EQ(StringMetrics::MostFreqKHashing("", 0), Counts{});
    // Equal counts: the character seen first stays.
    EXPECT_EQ(StringMetrics::MostFreqKHashing("bbaacc", 2), (Counts{{"b", 2}, {"a", 2}}));
    // K outside its range is taken within it.
    EXPECT_EQ(StringMetrics::MostFreqKHashing("abc", 10).size(), 3u);
    EXPECT_EQ(StringMetrics::MostFreqKHashing("abc", -1), Counts{});
    EXPECT_EQ(StringMetrics::MostFreqKHashing("", 3), Counts{});
    // Canonically equivalent spellings count as one character under the first spelling.
    EXPECT_EQ(StringMetrics::MostFreqKHashing("e\u0301\u00e9x", 1), (Counts{{"e\u0301", 2}}));

    EXPECT_EQ(StringMetrics::MostFreqKSimilarity({{"a", 2}, {"b", 1}}, {{"a", 3}, {"c", 5}}), 5);
    EXPECT_EQ(StringMetrics::MostFreqKSimilarity({}, {{"a", 3}}), 0);
    EXPECT_EQ(StringMetrics::MostFreqKSimilarity({{"\u00e9", 1}}, {{"e\u0301", 2}}), 3);

    // research / seeking with K = 2: r2 e2 / e2 k2 share e: 4.
    EXPECT_EQ(StringMetrics("research").distanceMostFreqK("seeking", 2, 10), 6);
    EXPECT_EQ(StringMetrics("").distanceMostFreqK("", 0, 7), 7);
    EXPECT_EQ(StringMetrics("aaaa").distanceMostFreqK("aaaa", 1, 2), -6);
    EXPECT_EQ(StringMetrics("a").distanceMostFreqK("a", 1, INT_MIN), INT_MIN);  // no overflow
}

}  // namespace
}  // namespace orvid
