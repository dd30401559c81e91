/*
 * Measures how alike one fixed text is to other texts, using Jaro-Winkler, Levenshtein,
 * Damerau-Levenshtein, Hamming and a most-frequent-K score. The constructor decides once whether
 * its text is plain ASCII and, if not, splits it into graphemes. Each call then turns both texts
 * into integer sequences through numbered. Plain ASCII pairs become raw bytes; other texts go
 * through CharacterIds, which gives canonically equivalent graphemes one number. The metric
 * functions compare only these integers, and distance is the Jaro-Winkler score, where 1.0 means
 * equal.
 */
#include "core/StringMetrics.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "platform/base/Unicode.h"

namespace orvid {

namespace {

bool isAscii(const std::string& text) {
    // The cast matters because char may be signed, and bytes of 0x80 and above would then compare
    // as negative.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// ASCII without CR LF: one character per byte, and no two different bytes are equivalent.
bool isPlainAscii(const std::string& text) { return isAscii(text) && text.find("\r\n") == std::string::npos; }

// Plain ASCII splits into bytes; anything else goes through grapheme segmentation.
std::vector<std::string> charactersOf(const std::string& text) {
    // CR LF is a single grapheme, so byte splitting would count "a\r\nb" as four characters
    // instead of three.
    if (!isPlainAscii(text)) return unicode::graphemes(text);
    std::vector<std::string> out;
    out.reserve(text.size());
    for (char c : text) out.emplace_back(1, c);
    return out;
}

// Numbers characters so that canonically equivalent ones share a number; the metrics then
// compare integers. Equivalence needs normalisation only when a non-ASCII character is involved.
class CharacterIds {
public:
    int idOf(const std::string& character) {
        // A spelling seen before is answered from exact_ without normalisation.
        if (auto found = exact_.find(character); found != exact_.end()) return found->second;
        const bool ascii = isAscii(character);
        for (const auto& [representative, id] : representatives_) {
            // Two different ASCII graphemes are never canonically equal, so that comparison is
            // skipped.
            if (ascii && isAscii(representative)) continue;
            if (unicode::canonicallyEqual(representative, character)) {
                exact_.emplace(character, id);
                return id;
            }
        }
        // Ids are given densely from 0, so every id is below count(), which damerauLevenshtein
        // relies on to size lastRow.
        const int id = static_cast<int>(representatives_.size());
        representatives_.emplace_back(character, id);
        exact_.emplace(character, id);
        return id;
    }

    std::vector<int> idsOf(const std::vector<std::string>& characters) {
        std::vector<int> ids;
        ids.reserve(characters.size());
        for (const auto& character : characters) ids.push_back(idOf(character));
        return ids;
    }

    int count() const { return static_cast<int>(representatives_.size()); }

private:
    std::unordered_map<std::string, int> exact_;
    std::vector<std::pair<std::string, int>> representatives_;
};

struct IdPair {
    std::vector<int> s;
    std::vector<int> t;
    // One more than the largest id, used as the size of damerauLevenshtein's lastRow.
    int alphabet = 0;
};

// Plain ASCII bytes are 0 to 127, below the alphabet of 128 that numbered sets for them.
std::vector<int> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Both texts as character numbers; plain ASCII texts are their own byte values.
IdPair numbered(const std::string& s, bool sPlainAscii, const std::vector<std::string>& sCharacters,
                const std::string& t) {
    IdPair pair;
    if (sPlainAscii && isPlainAscii(t)) {
        pair.s = bytesOf(s);
        pair.t = bytesOf(t);
        pair.alphabet = 128;
        return pair;
    }
    CharacterIds ids;
    // One CharacterIds numbers both texts, so equal or equivalent characters in s and t share a
    // number. A plain ASCII s is split here because t is not.
    pair.s = ids.idsOf(sPlainAscii ? charactersOf(s) : sCharacters);
    pair.t = ids.idsOf(charactersOf(t));
    pair.alphabet = ids.count();
    return pair;
}

double jaroWinkler(const std::vector<int>& s, const std::vector<int>& t) {
    const int n = static_cast<int>(s.size());
    const int m = static_cast<int>(t.size());
    // Two empty texts score 1.0; when only one is empty, no match is found and the score is 0.0.
    if (n == 0 && m == 0) return 1.0;
    // Not below zero: a one-character text must match an equal one-character text.
    const int window = std::max(0, std::max(n, m) / 2 - 1);

    std::vector<bool> sMatched(n, false), tMatched(m, false);
    double matches = 0;
    for (int i = 0; i < n; ++i) {
        const int lo = std::max(0, i - window);
        // When i is more than window past the end of t, hi falls below lo and the loop does not
        // run.
        const int hi = std::min(m - 1, i + window);
        for (int j = lo; j <= hi; ++j) {
            // Each s character takes the first still-unmatched equal character of t within the
            // window.
            if (tMatched[j] || t[j] != s[i]) continue;
            matches += 1;
            sMatched[i] = tMatched[j] = true;
            break;
        }
    }
    if (matches == 0) return 0.0;

    double transpositions = 0;
    int k = 0;
    for (int i = 0; i < n; ++i) {
        if (!sMatched[i]) continue;
        while (!tMatched[k]) ++k;
        if (s[i] != t[k]) transpositions += 1;
        ++k;
    }
    // Each out-of-order pair is counted once from each side, so halving gives the transposition
    // count.
    transpositions /= 2;

    // For "MARTHA" and "MARHTA": 6 matches, T/H and H/T mismatch, giving 1 transposition. jaro =
    // (1 + 1 + 5/6) / 3 ≈ 0.9444.
    const double jaro = (matches / n + matches / m + (matches - transpositions) / matches) / 3;
    int prefix = 0;
    while (prefix < 4 && prefix < n && prefix < m && s[prefix] == t[prefix]) ++prefix;
    // A shared prefix of up to four characters adds 0.1 per character of the remaining gap. "MAR"
    // gives 0.9444 + 0.3 × 0.0556 ≈ 0.9611.
    return jaro + prefix * 0.1 * (1 - jaro);
}

int levenshtein(const std::vector<int>& s, const std::vector<int>& t) {
    if (s == t) return 0;
    const std::size_t m = t.size();
    if (s.empty()) return static_cast<int>(m);
    if (t.empty()) return static_cast<int>(s.size());
    // Only two rows of the table are kept, so memory grows with t's length alone.
    std::vector<int> previous(m + 1), current(m + 1);
    for (std::size_t j = 0; j <= m; ++j) previous[j] = static_cast<int>(j);
    for (std::size_t i = 0; i < s.size(); ++i) {
        current[0] = static_cast<int>(i + 1);
        for (std::size_t j = 0; j < m; ++j) {
            const int substitution = previous[j] + (s[i] == t[j] ? 0 : 1);
            // The three candidates are insertion, deletion and substitution; "kitten" against
            // "sitting" ends at 3.
            current[j + 1] = std::min({current[j] + 1, previous[j + 1] + 1, substitution});
        }
        // After the swap, previous holds the row just finished, which is why the result is read
        // from previous.
        std::swap(previous, current);
    }
    return previous[m];
}

// Lowrance-Wagner: a matrix bordered by a sentinel larger than any distance, and the last row
// in which each character of s was seen.
int damerauLevenshtein(const IdPair& pair) {
    const auto& s = pair.s;
    const auto& t = pair.t;
    if (s == t) return 0;
    const int n = static_cast<int>(s.size());
    const int m = static_cast<int>(t.size());
    if (n == 0) return m;
    if (m == 0) return n;
    // n+m is above any possible distance, so the border never wins a minimum.
    const int sentinel = n + m;
    const int columns = m + 2;
    // Row 0 and column 0 hold the sentinel; row 1 and column 1 hold the distances to the empty
    // prefix.
    std::vector<int> h(static_cast<std::size_t>(n + 2) * columns);
    auto at = [&](int row, int column) -> int& {
        return h[static_cast<std::size_t>(row) * columns + column];
    };
    at(0, 0) = sentinel;
    for (int i = 0; i <= n; ++i) {
        at(i + 1, 0) = sentinel;
        at(i + 1, 1) = i;
    }
    for (int j = 0; j <= m; ++j) {
        at(0, j + 1) = sentinel;
        at(1, j + 1) = j;
    }
    // Indexed by character id, so every id must be below alphabet. A 0 means the character has not
    // been seen yet, which points the transposition term at the sentinel row.
    std::vector<int> lastRow(pair.alphabet, 0);
    for (int i = 1; i <= n; ++i) {
        int lastMatchColumn = 0;
        for (int j = 1; j <= m; ++j) {
            // i1 is the last earlier row whose s character equals t[j-1]; j1 is the last column in
            // this row where s[i-1] matched.
            const int i1 = lastRow[t[j - 1]];
            const int j1 = lastMatchColumn;
            int cost = 1;
            if (s[i - 1] == t[j - 1]) {
                cost = 0;
                lastMatchColumn = j;
            }
            // The fourth term allows a transposition with characters between the two. "ca" against
            // "abc" gives 2 here, where plain Levenshtein gives 3.
            at(i + 1, j + 1) = std::min({at(i, j) + cost, at(i + 1, j) + 1, at(i, j + 1) + 1,
                                         at(i1, j1) + (i - i1 - 1) + 1 + (j - j1 - 1)});
        }
        // Updated after the row, so lookups within row i see only earlier rows.
        lastRow[s[i - 1]] = i;
    }
    return at(n + 1, m + 1);
}

// Keeps long long results inside the int range instead of letting the cast wrap them.
int clampToInt(long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

}  // namespace

StringMetrics::StringMetrics(const std::string& text) : text_(text), plainAscii_(isPlainAscii(text)) {
    // characters_ stays empty for plain ASCII text; numbered splits it into bytes when it needs
    // to.
    if (!plainAscii_) characters_ = charactersOf(text);
}

double StringMetrics::distance(const std::string& between) const { return distanceJaroWinkler(between); }

double StringMetrics::distanceJaroWinkler(const std::string& between) const {
    const IdPair pair = numbered(text_, plainAscii_, characters_, between);
    return jaroWinkler(pair.s, pair.t);
}

int StringMetrics::distanceLevenshtein(const std::string& between) const {
    const IdPair pair = numbered(text_, plainAscii_, characters_, between);
    return levenshtein(pair.s, pair.t);
}

int StringMetrics::distanceDamerauLevenshtein(const std::string& between) const {
    return damerauLevenshtein(numbered(text_, plainAscii_, characters_, between));
}

int StringMetrics::distanceHamming(const std::string& between) const {
    const IdPair pair = numbered(text_, plainAscii_, characters_, between);
    const std::size_t shorter = std::min(pair.s.size(), pair.t.size());
    const std::size_t longer = std::max(pair.s.size(), pair.t.size());
    // Each character past the shorter length counts as one difference. "abc" against "abxde" gives
    // 2 + 1 = 3.
    std::size_t differing = longer - shorter;
    for (std::size_t i = 0; i < shorter; ++i)
        if (pair.s[i] != pair.t[i]) ++differing;
    return static_cast<int>(differing);
}

int StringMetrics::distanceMostFreqK(const std::string& between, int K, int maxDistance) const {
    // Both texts are hashed again on every call. The result is maxDistance minus the similarity,
    // and can be negative.
    const int similarity = MostFreqKSimilarity(MostFreqKHashing(text_, K), MostFreqKHashing(between, K));
    return clampToInt(static_cast<long long>(maxDistance) - similarity);
}

std::map<std::string, int> StringMetrics::MostFreqKHashing(const std::string& str, int K) {
    const auto characters = charactersOf(str);
    CharacterIds ids;
    const auto numberedText = ids.idsOf(characters);
    // Per distinct character: its first spelling in the text and its count, in order of first sight.
    std::vector<std::pair<std::string, int>> counts(ids.count());
    for (std::size_t i = 0; i < characters.size(); ++i) {
        auto& entry = counts[numberedText[i]];
        // The first spelling seen names the entry in the returned map.
        if (entry.second == 0) entry.first = characters[i];
        ++entry.second;
    }
    // The stable sort keeps ties in order of first sight, so at the cut, earlier characters win.
    // "aabbc" with K=2 keeps a:2 and b:2.
    std::stable_sort(counts.begin(), counts.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    // A negative K keeps nothing; a K above the number of distinct characters keeps them all.
    const auto kept = static_cast<std::size_t>(std::clamp(K, 0, static_cast<int>(counts.size())));
    return {counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(kept)};
}

int StringMetrics::MostFreqKSimilarity(const std::map<std::string, int>& freq1,
                                       const std::map<std::string, int>& freq2) {
    long long similarity = 0;
    for (const auto& entryOfFirst : freq1) {
        const std::string& character = entryOfFirst.first;
        const int count = entryOfFirst.second;
        auto same = freq2.find(character);
        // When no key has the exact spelling, an equivalent spelling is searched for; a pair of
        // two ASCII keys is never compared.
        if (same == freq2.end())
            same = std::find_if(freq2.begin(), freq2.end(), [&](const auto& entry) {
                return !(isAscii(entry.first) && isAscii(character)) &&
                       unicode::canonicallyEqual(entry.first, character);
            });
        // Each shared character adds both counts. {a:2, b:2} against {a:1, c:3} gives 3, and with
        // maxDistance 10 distanceMostFreqK returns 7.
        if (same != freq2.end()) similarity += static_cast<long long>(count) + same->second;
    }
    return clampToInt(similarity);
}

}  // namespace orvid
