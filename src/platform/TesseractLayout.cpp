/*
 * Geometry and text checks on the layout's words. They split lines into parts at wide gaps, drop
 * words with low confidence or no text, gather word boxes and measure how much of a box they
 * cover, tell machine-readable zone lines from other text, and pad a line's box so it can be read
 * alone. The box helpers hold each word's box to its line's vertical extent.
 */
#include "platform/TesseractLayout.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

namespace orvid::tesseract_layout {

namespace {

bool isBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// Word boxes can reach far above and below the glyphs; the line's box is tight, so a part takes
// its words' horizontal extent and the line's vertical one where the two agree.
Rect partBox(const Rect& wordsBox, const Rect& lineBox) {
    if (lineBox.isEmpty()) return wordsBox;
    const double top = std::max(wordsBox.minY(), lineBox.minY());
    const double bottom = std::min(wordsBox.maxY(), lineBox.maxY());
    // When the words and the line share no rows, the part takes the line's whole height at the
    // words' horizontal place.
    if (bottom <= top) return {wordsBox.minX(), lineBox.minY(), wordsBox.width, lineBox.height};
    return {wordsBox.minX(), top, wordsBox.width, bottom - top};
}

double lineHeight(const WordLine& line) {
    if (const Rect box = line.box.standardized(); box.height > 0) return box.height;
    std::vector<double> heights;
    for (const auto& word : line.words) heights.push_back(word.box.standardized().height);
    if (heights.empty()) return 0;
    // For an even count this takes the upper of the two middle heights; nth_element reorders only
    // the local copy.
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    return heights[heights.size() / 2];
}

// The blank space between two neighbouring words, whichever way the line reads.
double gapBetween(const Rect& previous, const Rect& next) {
    // For overlapping words both terms are negative, so such words never split at a limit of zero
    // or more.
    return std::max(next.minX() - previous.maxX(), previous.minX() - next.maxX());
}

}  // namespace

std::vector<RecognizedLine> splitAtWideGaps(const WordLine& line, double wideGap) {
    std::vector<RecognizedLine> parts;
    const Rect lineBox = line.box.standardized();
    const double limit = wideGap * lineHeight(line);
    std::optional<Rect> previous;
    Rect wordsBox;
    for (const auto& word : line.words) {
        // Blank words are skipped without becoming previous, so the gap is measured across them.
        if (isBlank(word.text)) continue;
        const Rect box = word.box.standardized();
        if (!previous || gapBetween(*previous, box) > limit) {
            // A part's box is set only when the next part starts, or after the loop, from the
            // words gathered so far.
            if (previous) parts.back().box = partBox(wordsBox, lineBox);
            parts.push_back({word.text, {}});
            wordsBox = box;
        } else {
            parts.back().text += " " + word.text;
            wordsBox = wordsBox.united(box);
        }
        previous = box;
    }
    if (!parts.empty()) parts.back().box = partBox(wordsBox, lineBox);
    return parts;
}

void dropDoubtfulWords(WordLine& line, float minConfidence) {
    std::erase_if(line.words, [&](const Word& word) { return word.confidence < minConfidence; });
    const bool holdsText = std::any_of(line.words.begin(), line.words.end(), [](const Word& word) {
        return std::any_of(word.text.begin(), word.text.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            // Bytes of 0x80 and up count, so a word holding any non-ASCII character keeps the
            // line.
            return std::isalnum(byte) || byte >= 0x80;
        });
    });
    if (!holdsText) line.words.clear();
}

std::vector<Rect> wordBoxes(const std::vector<WordBlock>& blocks) {
    std::vector<Rect> boxes;
    for (const auto& block : blocks)
        for (const auto& line : block.lines)
            for (const auto& word : line.words)
                if (!isBlank(word.text)) boxes.push_back(partBox(word.box.standardized(), line.box.standardized()));
    return boxes;
}

double coveredShare(const Rect& box, const std::vector<Rect>& covering) {
    const Rect area = box.standardized();
    const double total = area.width * area.height;
    // A box with no area counts as fully covered.
    if (total <= 0) return 1.0;
    double covered = 0;
    for (const auto& other : covering)
        if (auto common = area.intersection(other.standardized())) covered += common->width * common->height;
    // Overlapping covering boxes are each counted in full, so the sum is capped at 1.
    return std::min(1.0, covered / total);
}

bool looksLikeZoneLine(const std::string& text) {
    std::size_t total = 0, zone = 0, strictZone = 0, fillers = 0, digits = 0, blanks = 0;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ') {
            ++blanks;
            ++i;
            continue;
        }
        // "«" is how a general model often reads a pair of fillers.
        if (text.compare(i, 2, "\xC2\xAB") == 0) {
            total += 2;
            zone += 2;
            strictZone += 2;
            fillers += 2;
            i += 2;
            continue;
        }
        std::size_t next = i + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
        ++total;
        if (c == '<') ++fillers;
        if (c >= '0' && c <= '9') ++digits;
        // A general model reads fillers as K, k, s and the like: letters of either case count.
        if (c != 0 && std::strchr(zoneCharacters, std::toupper(c))) ++zone;
        // The c != 0 test is needed because strchr also finds the string's terminating zero.
        if (c != 0 && std::strchr(zoneCharacters, c)) ++strictZone;
        i = next;
    }
    // There are two ways to pass. The first needs at least two fillers and four fifths of the
    // characters zone-like once case is folded: a 30-character line of capitals, digits and twelve
    // '<' passes this way. The second, dense form needs no blanks, at least 30 characters, every
    // one exactly a zone character, and at least ten digits.
    if (total < 20) return false;
    const double zoneShare = static_cast<double>(zone) / static_cast<double>(total);
    if (fillers >= 2 && zoneShare >= 0.8) return true;
    return blanks == 0 && total >= 30 && strictZone == total && digits >= 10;
}

Rect zoneReadingArea(const Rect& lineBox, int imageWidth, int imageHeight) {
    const Rect box = lineBox.standardized();
    // Line models read best with half a line of paper above and below the glyphs.
    const double vertical = std::max(2.0, 0.5 * box.height);
    const double horizontal = std::max(4.0, 0.75 * box.height);
    const Rect widened{box.x - horizontal, box.y - vertical, box.width + 2 * horizontal, box.height + 2 * vertical};
    const Rect image{0, 0, static_cast<double>(imageWidth), static_cast<double>(imageHeight)};
    // A line wholly outside the image yields an empty Rect.
    return widened.integral().intersection(image).value_or(Rect{});
}

}  // namespace orvid::tesseract_layout
