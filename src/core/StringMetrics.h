#pragma once
#include <map>
#include <string>
#include <vector>

namespace orvid {

// Similarity and distances between a text (the receiver) and another text. Texts are UTF-8 and
// are measured in user-perceived characters; two characters are equal when they are canonically
// equivalent ("é" precomposed equals "e" followed by a combining acute). Case counts and nothing
// is normalised beyond that. Every operation is pure and safe to call from any thread.
class StringMetrics {
public:
    explicit StringMetrics(const std::string& text);

    // Jaro-Winkler similarity in [0, 1], higher meaning more alike; what the readings are
    // settled with. Two empty texts give 1, one empty text gives 0.
    double distance(const std::string& between) const;
    double distanceJaroWinkler(const std::string& between) const;

    // Edits (insert, delete, substitute) needed to turn one text into the other.
    int distanceLevenshtein(const std::string& between) const;
    // The same with adjacent transpositions, unrestricted form (an edit may follow a swap).
    int distanceDamerauLevenshtein(const std::string& between) const;
    // Positions holding different characters. Texts of unequal length: the positions of the
    // shorter one that differ, plus the difference of the lengths.
    int distanceHamming(const std::string& between) const;
    // maxDistance minus the most-frequent-K similarity of the two texts (may be negative).
    int distanceMostFreqK(const std::string& between, int K, int maxDistance) const;

    // The K most frequent characters of a text with their counts. Among equal counts the
    // character seen first wins; K is taken within [0, number of distinct characters].
    static std::map<std::string, int> MostFreqKHashing(const std::string& str, int K);
    // Sum of both counts over the characters the two maps share.
    static int MostFreqKSimilarity(const std::map<std::string, int>& freq1,
                                   const std::map<std::string, int>& freq2);

private:
    std::string text_;
    bool plainAscii_ = false;
    std::vector<std::string> characters_;  // segmented once, unless the text is plain ASCII
};

}  // namespace orvid
