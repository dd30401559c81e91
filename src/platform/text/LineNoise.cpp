/*
 * Strips what a card's edge or frame adds to a line of read words and decides when a lone glyph's
 * second reading replaces its first. Strokes are matched on a word's whole text; letter-like
 * strokes are judged against the median height of the line's other words.
 */
#include "platform/text/LineNoise.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvid::tesseract_layout {

namespace {

constexpr std::string_view kStrokes[] = {"|", "¦", "!", "[", "]"};
constexpr std::string_view kLetterStrokes[] = {"l", "I", "1"};

bool isOneOf(std::string_view text, std::span<const std::string_view> set) {
    return std::find(set.begin(), set.end(), text) != set.end();
}

// The middle height of the line's words other than the one at `skip`.
double lettersHeight(const WordLine& line, std::size_t skip) {
    // isEdgeStroke calls this only while the line holds more than one word, so the list of other
    // heights is never empty.
    std::vector<double> heights;
    for (std::size_t i = 0; i < line.words.size(); ++i)
        if (i != skip) heights.push_back(line.words[i].box.standardized().height);
    return median(std::move(heights));
}

bool holdsText(const Word& word) { return std::any_of(word.text.begin(), word.text.end(), isLetterOrDigit); }

bool isEdgeStroke(const WordLine& line, std::size_t at) {
    const Word& word = line.words[at];
    if (isOneOf(word.text, kStrokes)) return true;
    if (!isOneOf(word.text, kLetterStrokes)) return false;
    // With letters 20 pixels high, an "l" counts as an edge only when taller than 28.
    return word.box.standardized().height > 1.4 * lettersHeight(line, at);
}

// '|' is in no text a card prints: glued to a word at the line's ends, it is the edge.
void trimGluedStrokes(Word& word) {
    while (word.text.size() > 1 && word.text.front() == '|') word.text.erase(word.text.begin());
    while (word.text.size() > 1 && word.text.back() == '|') word.text.pop_back();
}

}  // namespace

void dropEdgeStrokes(WordLine& line) {
    const bool anyText = std::any_of(line.words.begin(), line.words.end(), holdsText);
    if (!anyText) return;
    while (line.words.size() > 1 && isEdgeStroke(line, 0)) line.words.erase(line.words.begin());
    while (line.words.size() > 1 && isEdgeStroke(line, line.words.size() - 1)) line.words.pop_back();
    if (line.words.empty()) return;
    // Only '|' is trimmed, from both ends of the first and last word, never below one character:
    // "||" becomes "|".
    trimGluedStrokes(line.words.front());
    trimGluedStrokes(line.words.back());
}

bool isLoneGlyph(const WordLine& line) {
    if (line.words.size() != 1) return false;
    const Rect box = line.words.front().box.standardized();
    // Width at most 1.1 heights and text at most 3 bytes: a 20-pixel-high "Ld" box passes up to 22
    // pixels wide.
    return box.height > 0 && box.width <= 1.1 * box.height && line.words.front().text.size() <= 3;
}

bool betterGlyphReading(const std::string& again, float againConfidence) {
    constexpr float leastConfidence = 70;
    return again.size() == 1 && isLetterOrDigit(again.front()) && againConfidence >= leastConfidence;
}

}  // namespace orvid::tesseract_layout
