#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/image/Rect.h"
#include "platform/text/TextRecognizer.h"

// Turns what Tesseract's page layout reports (blocks, lines, words) into lines as a phone's
// recognizer gives them. Pure functions on our own types, so they are tested without Tesseract.
namespace orvid::tesseract_layout {

struct Word {
    std::string text;
    Rect box;
    float confidence = 0;  // 0..100
};

struct WordLine {
    Rect box;                 // the layout's box of the line: tight around the glyphs
    std::vector<Word> words;  // in reading order
    double angle = 0;         // the baseline's slope in radians (y down: positive leans down to the right)
};

struct WordBlock {
    std::vector<WordLine> lines;
};

// True when the text is empty or holds only blanks.
bool isBlank(const std::string& text);

// True for an ASCII letter or digit, and for every byte of a multibyte (UTF-8) character.
bool isLetterOrDigit(char c);

// The middle value (of two, the upper one); 0 for no values.
double median(std::vector<double> values);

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
// letters, digits and '<', with '<' fillers (or long, without blanks and made of capitals and
// digits only: fillers all taken by data, or read as letters).
bool looksLikeZoneLine(const std::string& text);

// The letters of a text as readers compare labels: accents folded, lower-case a to z only.
std::string letterForm(const std::string& text);

// True when every anchor's letters stand within the letters of one of the lines' texts (words
// joined); always true for no anchors. An anchor without letters is found everywhere.
bool holdsEveryAnchor(const std::vector<WordBlock>& blocks, const std::vector<std::string>& anchors);

// The characters of a machine-readable zone.
inline constexpr const char* zoneCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789<";

// The area to read one line from on its own: the line's box with a margin of half its height
// above and below and three quarters at the ends, inside the image.
Rect zoneReadingArea(const Rect& lineBox, int imageWidth, int imageHeight);

// The area to read a doubtful word from on its own: its box with a margin of three tenths of its
// height all round, inside the image.
Rect wordReadingArea(const Rect& wordBox, int imageWidth, int imageHeight);

// True when a word read again on its own (text and confidence, 0..100) should replace the first
// reading: sure enough, clearly surer than the first, still one word, and about as long (a
// reading that takes in the neighbours' letters or loses half the word is refused). A first
// reading of marks alone, or one far shorter than its box, bounds the length only by the word's box.
bool betterWordReading(const Word& first, const std::string& again, float againConfidence);

// A box turned by an angle (radians, y down) about its centre: length along the turned x axis,
// height across it.
struct TiltedBox {
    double centreX = 0;
    double centreY = 0;
    double length = 0;
    double height = 0;
    double angle = 0;

    bool operator==(const TiltedBox&) const = default;
};

// The slope of the line through two points, in radians; 0 when they are not side by side.
double slopeAngle(double x1, double y1, double x2, double y2);

// The box of a line of text leaning at the given angle, worked out from the upright box that
// holds it. Angles too small to matter give the upright box itself (angle 0); so do angles that
// cannot be that line's (steeper than 15 degrees, or leaving the text no height).
TiltedBox leaningLineBox(const Rect& uprightBox, double angle);

// How a row of words rises from its first word's centre to its last one's (rise over run);
// nothing when they lie too close to tell (no more than twice the taller one's height apart).
std::optional<double> rowRise(const Rect& first, const Rect& last);

// How a row of one long word rises (rise over run), told by the word's print; nothing when it
// cannot tell.
using LongWordRise = std::function<std::optional<double>(const Rect& word)>;

// The slope of a page in radians, from the word boxes of the rows its layout finds: the middle
// slope of the rows long enough to tell one; nothing when fewer than two are (too little to tell a
// page from a stray row). The layout's own baselines do not tell it: on a page leaning by five
// degrees they lean by one or two. Given longWordRise, a row of one word at least four times as
// long as it is high (blur runs a line's words together) tells its slope by it.
std::optional<double> pageSlope(const std::vector<std::vector<Rect>>& rows,
                                const LongWordRise& longWordRise = {});

// True when the words of the rows a page layout found stand tall enough to be read well: boxes
// of 24 pixels or more (an x-height of about 17) for the middle word, of five words at least.
bool printReadsWell(const std::vector<std::vector<Rect>>& rows);

// A box found in a picture that was turned level (by the opposite of the given angle, about the
// given point), put back where it lies in the picture as taken: its centre turned by the angle
// about that point, its size kept (the line's own size, not the upright box around it turned).
Rect turnedBack(const Rect& box, double angle, double centreX, double centreY);

// A box found on a cut of the picture (its top left corner at cutX, cutY) enlarged by the scale,
// put back into the picture's own pixels.
Rect outOfEnlargedCut(const Rect& onCut, double cutX, double cutY, double scale);

// The box made longer by the given lengths at its start and at its end, along its slope.
TiltedBox lengthened(TiltedBox box, double atStart, double atEnd);

// The lines that may be zone lines, lowest first: long for their height (a zone line holds 30 to
// 44 characters, each about as wide as it is high) and at least half as long as the longest line.
std::vector<WordLine> zoneLineCandidates(std::vector<WordLine> lines);

// True when a candidate lies close enough above the zone lines found so far to be one of them:
// its middle at most three and a half line heights above the top one's (or beside it): the
// height is that of the text, which the layout's slope can make seem smaller.
bool continuesZone(const WordLine& candidate, const WordLine& topZoneLine);

// Rows [first, last) of the band of ink that holds the given row, or of the band nearest to it
// when the row falls between two (the lower one at equal distance). A row is inked when it holds
// at least a fifth of the ink of the most inked row. {0, 0} when no row holds ink.
std::pair<int, int> inkBandAround(const std::vector<double>& rowInk, int row);

// The ink-weighted mean of the rows [first, last) (clamped to the profile); the middle of the
// range when they hold no ink.
double inkCentreRow(const std::vector<double>& rowInk, std::pair<int, int> rows);

// On a blurred frame Tesseract's word boxes reach into the blank between two words, so that the
// words look glued ("IBN" a pixel off "BATOUTA"). `columnInk` is the ink of each column of the
// picture from `firstColumn` on, across the two words' rows. Their inner edges move out to the
// widest run of blank columns (under a tenth of the most ink) that meets the part between them or
// lies within a fifth of the smaller word's height of it, and never past a box's middle; a box
// never grows and a gap is only ever widened. Words that overlap are left as they are.
void fitInnerEdgesToBlank(Word& left, Word& right, const std::vector<double>& columnInk, int firstColumn);

// The columns [first, last) of a word's print: the given columns widened over the columns with
// ink (a tenth of the most ink or more) on either side, across blank runs no wider than `maxBlank`
// (the gaps between letters); a wider run is the blank between words.
std::pair<int, int> inkRunAround(const std::vector<double>& columnInk, std::pair<int, int> columns,
                                 int maxBlank);

// True when a word's reading holds far fewer characters than its box is wide: under one for each
// two heights of width. The print then lost letters in the reading ("oe" for a blurred label).
bool readsShortForItsBox(const Word& word);

// Where to read a zone line from, in a picture in which the line runs level through the middle
// column: the rows of its band of ink with half the band's height above and below, the line's
// length about the middle with three quarters of that height at the ends, inside the picture.
Rect zoneReadingCrop(std::pair<int, int> band, double lineLength, int width, int height);

}  // namespace orvid::tesseract_layout
