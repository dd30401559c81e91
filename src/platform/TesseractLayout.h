#pragma once
#include <string>
#include <vector>

#include "platform/Rect.h"
#include "platform/TextRecognizer.h"

// Turns what Tesseract's page layout reports (blocks, lines, words) into lines as a phone's
// recognizer gives them. Pure functions on our own types, so they are tested without Tesseract.
namespace orvid::tesseract_layout {

struct Word {
    std::string text;
    Rect box;
    float confidence = 0;  // 0..100
};

struct WordLine {
    Rect box;  // the layout's box of the line: tight around the glyphs
    std::vector<Word> words;  // in reading order
};

struct WordBlock {
    std::vector<WordLine> lines;
};

// Parts of a line, split wherever the gap between neighbouring words is wider than
// wideGap times the line's height. Each part keeps its own box.
std::vector<RecognizedLine> splitAtWideGaps(const WordLine& line, double wideGap);

// Removes the words read with less than the given confidence, then every word when none of
// those left holds a letter or a digit (a lone "|" is the edge of a card, not text).
void dropDoubtfulWords(WordLine& line, float minConfidence);

// The words' boxes, each held to its line's height.
std::vector<Rect> wordBoxes(const std::vector<WordBlock>& blocks);

// The share (0..1) of the box's area that the given boxes cover.
double coveredShare(const Rect& box, const std::vector<Rect>& covering);

// True when a recognised line looks like a line of a machine-readable zone: long, made of
// letters, digits and '<', with '<' fillers (or, for a line whose fillers were all taken by
// data, long, without blanks and dense with digits).
bool looksLikeZoneLine(const std::string& text);

// The characters of a machine-readable zone.
inline constexpr const char* zoneCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789<";

// The area to read one line from on its own: the line's box with a margin of half its height
// above and below and three quarters at the ends, inside the image.
Rect zoneReadingArea(const Rect& lineBox, int imageWidth, int imageHeight);

}  // namespace orvid::tesseract_layout
