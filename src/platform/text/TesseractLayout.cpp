#include "platform/text/TesseractLayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>

#include "platform/base/Unicode.h"

namespace orvid::tesseract_layout {

namespace {

// Word boxes can reach far above and below the glyphs; the line's box is tight, so a part takes
// its words' horizontal extent and the line's vertical one where the two agree.
Rect partBox(const Rect& wordsBox, const Rect& lineBox) {
    if (lineBox.isEmpty()) return wordsBox;
    const double top = std::max(wordsBox.minY(), lineBox.minY());
    const double bottom = std::min(wordsBox.maxY(), lineBox.maxY());
    if (bottom <= top) return {wordsBox.minX(), lineBox.minY(), wordsBox.width, lineBox.height};
    return {wordsBox.minX(), top, wordsBox.width, bottom - top};
}

double lineHeight(const WordLine& line) {
    if (const Rect box = line.box.standardized(); box.height > 0) return box.height;
    std::vector<double> heights;
    for (const auto& word : line.words) heights.push_back(word.box.standardized().height);
    return median(std::move(heights));
}

// The blank space between two neighbouring words, whichever way the line reads.
double gapBetween(const Rect& previous, const Rect& next) {
    return std::max(next.minX() - previous.maxX(), previous.minX() - next.maxX());
}

// Tesseract sometimes parts a word where two letters stand apart ("ADJ OA", "KON E"). Such a gap
// is narrower than a fifth of the letters' height and than half the line's other blanks; on a
// blurred frame the blanks all shrink together, so the second test keeps them.
constexpr double kGlueGap = 0.2;

double medianGap(const WordLine& line) {
    std::vector<double> gaps;
    const Word* previous = nullptr;
    for (const auto& word : line.words) {
        if (isBlank(word.text)) continue;
        if (previous) gaps.push_back(gapBetween(previous->box.standardized(), word.box.standardized()));
        previous = &word;
    }
    if (gaps.size() < 2) return std::numeric_limits<double>::infinity();
    return median(std::move(gaps));
}

// A small letter followed by a capital starts a new word ("de MOHAMED"): the pieces of a parted
// word keep one case.
bool changesCase(const Word& previous, const Word& next) {
    return std::islower(static_cast<unsigned char>(previous.text.back())) &&
           std::isupper(static_cast<unsigned char>(next.text.front()));
}

bool isPartOfOneWord(const Word& previous, const Word& next, double lineHeight, double lineMedianGap) {
    if (!isLetterOrDigit(previous.text.back()) || !isLetterOrDigit(next.text.front())) return false;
    if (changesCase(previous, next)) return false;
    const Rect previousBox = previous.box.standardized(), nextBox = next.box.standardized();
    const double height =
        std::min({previousBox.height, nextBox.height, lineHeight > 0 ? lineHeight : nextBox.height});
    const double gap = gapBetween(previousBox, nextBox);
    // Overlapping boxes are a blurred frame's neighbouring words, not letters standing apart.
    return gap > 0 && gap < kGlueGap * height && gap < 0.5 * lineMedianGap;
}

// The box grown by the given margins at its ends and above and below, in whole pixels, inside
// an image of the given size (empty when it lies outside).
Rect grownInside(const Rect& box, double horizontal, double vertical, int imageWidth, int imageHeight) {
    const Rect grown{box.x - horizontal, box.y - vertical, box.width + 2 * horizontal,
                     box.height + 2 * vertical};
    const Rect image{0, 0, static_cast<double>(imageWidth), static_cast<double>(imageHeight)};
    return grown.integral().intersection(image).value_or(Rect{});
}

}  // namespace

bool isBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

bool isLetterOrDigit(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return std::isalnum(byte) || byte >= 0x80;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

bool printReadsWell(const std::vector<std::vector<Rect>>& rows) {
    // A card's words at 1080p stand about 29 pixels tall and are all read; at 720p, 19 pixels,
    // small labels begin to be missed.
    constexpr double leastWordHeight = 24;
    constexpr std::size_t fewestWords = 5;
    std::vector<double> heights;
    for (const auto& row : rows)
        for (const auto& word : row) heights.push_back(std::abs(word.height));
    return heights.size() >= fewestWords && median(std::move(heights)) >= leastWordHeight;
}

std::vector<RecognizedLine> splitAtWideGaps(const WordLine& line, double wideGap) {
    std::vector<RecognizedLine> parts;
    const Rect lineBox = line.box.standardized();
    const double height = lineHeight(line);
    const double limit = wideGap * height;
    const double lineMedianGap = medianGap(line);
    std::optional<Rect> previous;
    const Word* previousWord = nullptr;
    Rect wordsBox;
    for (const auto& word : line.words) {
        if (isBlank(word.text)) continue;
        const Rect box = word.box.standardized();
        if (!previous || gapBetween(*previous, box) > limit) {
            if (previous) parts.back().box = partBox(wordsBox, lineBox);
            parts.push_back({word.text, {}});
            wordsBox = box;
        } else {
            const bool glued = isPartOfOneWord(*previousWord, word, height, lineMedianGap);
            parts.back().text += (glued ? "" : " ") + word.text;
            wordsBox = wordsBox.united(box);
        }
        previous = box;
        previousWord = &word;
    }
    if (!parts.empty()) parts.back().box = partBox(wordsBox, lineBox);
    return parts;
}

void dropDoubtfulWords(WordLine& line, float minConfidence) {
    std::erase_if(line.words, [&](const Word& word) { return word.confidence < minConfidence; });
    const bool holdsText = std::any_of(line.words.begin(), line.words.end(), [](const Word& word) {
        return std::any_of(word.text.begin(), word.text.end(), isLetterOrDigit);
    });
    if (!holdsText) line.words.clear();
}

std::vector<Rect> wordBoxes(const std::vector<WordBlock>& blocks) {
    std::vector<Rect> boxes;
    for (const auto& block : blocks)
        for (const auto& line : block.lines)
            for (const auto& word : line.words)
                if (!isBlank(word.text))
                    boxes.push_back(partBox(word.box.standardized(), line.box.standardized()));
    return boxes;
}

double coveredShare(const Rect& box, const std::vector<Rect>& covering) {
    const Rect area = box.standardized();
    const double total = area.width * area.height;
    if (total <= 0) return 1.0;
    double covered = 0;
    for (const auto& other : covering)
        if (auto common = area.intersection(other.standardized())) covered += common->width * common->height;
    return std::min(1.0, covered / total);
}

bool looksLikeZoneLine(const std::string& text) {
    std::size_t total = 0, zone = 0, strictZone = 0, fillers = 0, blanks = 0;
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
        // A general model reads fillers as K, k, s and the like: letters of either case count.
        if (c != 0 && std::strchr(zoneCharacters, std::toupper(c))) ++zone;
        if (c != 0 && std::strchr(zoneCharacters, c)) ++strictZone;
        i = next;
    }
    if (total < 20) return false;
    const double zoneShare = static_cast<double>(zone) / static_cast<double>(total);
    if (fillers >= 2 && zoneShare >= 0.8) return true;
    // A long run of capitals and digits without a blank: a zone line whose fillers were all taken
    // by data, or whose fillers the general model read as letters ("C" most often).
    return blanks == 0 && total >= 30 && strictZone == total;
}

Rect zoneReadingArea(const Rect& lineBox, int imageWidth, int imageHeight) {
    const Rect box = lineBox.standardized();
    // Line models read best with half a line of paper above and below the glyphs.
    const double vertical = std::max(2.0, 0.5 * box.height);
    const double horizontal = std::max(4.0, 0.75 * box.height);
    return grownInside(box, horizontal, vertical, imageWidth, imageHeight);
}

Rect wordReadingArea(const Rect& wordBox, int imageWidth, int imageHeight) {
    const Rect box = wordBox.standardized();
    const double margin = 0.3 * box.height;
    return grownInside(box, margin, margin, imageWidth, imageHeight);
}

bool betterWordReading(const Word& first, const std::string& again, float againConfidence) {
    constexpr float leastConfidence = 70;
    constexpr float leastGain = 15;
    if (isBlank(again) || again.find(' ') != std::string::npos) return false;
    if (againConfidence < leastConfidence || againConfidence < first.confidence + leastGain) return false;
    // A mark ("=", "-") read for a word tells nothing of its length: the layout gave the word to a
    // line it does not stand on and it was read against that line's height. Read again as letters
    // and digits alone (a mark in it is as doubtful as the first), its box still bounds it: no more
    // characters than fit at a third of the box's height each. So does a reading that lost most of
    // its letters (its box then spans the word's print).
    if (std::none_of(first.text.begin(), first.text.end(), isLetterOrDigit) || readsShortForItsBox(first)) {
        const Rect box = first.box.standardized();
        return std::all_of(again.begin(), again.end(), isLetterOrDigit) && box.height > 0 &&
               static_cast<double>(again.size()) * box.height / 3 <= box.width;
    }
    const double lengthRatio =
        static_cast<double>(again.size()) / static_cast<double>(std::max<std::size_t>(1, first.text.size()));
    return lengthRatio > 0.7 && lengthRatio < 1.4;
}

std::optional<double> rowRise(const Rect& first, const Rect& last) {
    const Rect a = first.standardized(), b = last.standardized();
    const double run = b.midX() - a.midX();
    if (run <= 2 * std::max(a.height, b.height)) return std::nullopt;
    return (b.midY() - a.midY()) / run;
}

std::optional<double> pageSlope(const std::vector<std::vector<Rect>>& rows,
                                const LongWordRise& longWordRise) {
    constexpr double longWord = 4;  // widths per height
    std::vector<double> slopes;
    for (const auto& row : rows) {
        std::optional<double> rise;
        if (row.size() >= 2) {
            rise = rowRise(row.front(), row.back());
        } else if (row.size() == 1 && longWordRise) {
            const Rect word = row.front().standardized();
            if (word.height > 0 && word.width >= longWord * word.height) rise = longWordRise(word);
        }
        if (rise) slopes.push_back(std::atan(*rise));
    }
    if (slopes.size() < 2) return std::nullopt;
    return median(std::move(slopes));
}

Rect turnedBack(const Rect& box, double angle, double centreX, double centreY) {
    const double dx = box.x + 0.5 * box.width - centreX, dy = box.y + 0.5 * box.height - centreY;
    const double c = std::cos(angle), s = std::sin(angle);
    const double x = centreX + c * dx - s * dy, y = centreY + s * dx + c * dy;
    return {x - 0.5 * box.width, y - 0.5 * box.height, box.width, box.height};
}

Rect outOfEnlargedCut(const Rect& onCut, double cutX, double cutY, double scale) {
    return {cutX + onCut.x / scale, cutY + onCut.y / scale, onCut.width / scale, onCut.height / scale};
}

double slopeAngle(double x1, double y1, double x2, double y2) {
    if (x2 == x1) return 0;
    double angle = std::atan2(y2 - y1, x2 - x1);
    // A baseline given right to left leans the same way as one given left to right.
    if (angle > std::numbers::pi / 2) angle -= std::numbers::pi;
    if (angle < -std::numbers::pi / 2) angle += std::numbers::pi;
    return angle;
}

TiltedBox leaningLineBox(const Rect& uprightBox, double angle) {
    const Rect box = uprightBox.standardized();
    const TiltedBox upright{box.midX(), box.midY(), box.width, box.height, 0};
    // Below this the ends of a long line move by a fraction of a pixel: no need to resample.
    constexpr double negligible = 0.25 * std::numbers::pi / 180;
    constexpr double steepest = 15 * std::numbers::pi / 180;
    if (std::abs(angle) < negligible || std::abs(angle) > steepest) return upright;
    // The upright box holds the turned one: W = L cos a + h sin a, H = L sin a + h cos a.
    const double c = std::cos(angle), s = std::abs(std::sin(angle)), determinant = c * c - s * s;
    const double length = (box.width * c - box.height * s) / determinant;
    const double height = (box.height * c - box.width * s) / determinant;
    // A slope the box cannot hold (the angle is not this line's): keep to the box.
    if (height < 2 || length <= height) return upright;
    return {box.midX(), box.midY(), length, height, angle};
}

TiltedBox lengthened(TiltedBox box, double atStart, double atEnd) {
    const double shift = 0.5 * (atEnd - atStart);
    box.centreX += shift * std::cos(box.angle);
    box.centreY += shift * std::sin(box.angle);
    box.length += atStart + atEnd;
    return box;
}

std::vector<WordLine> zoneLineCandidates(std::vector<WordLine> lines) {
    // Even 30 characters of a blurred zone line stand well over twelve heights long.
    constexpr double leastLengthPerHeight = 12;
    std::erase_if(lines, [](const WordLine& line) {
        const TiltedBox box = leaningLineBox(line.box, line.angle);
        return box.height <= 0 || box.length < leastLengthPerHeight * box.height;
    });
    double longest = 0;
    for (const auto& line : lines) longest = std::max(longest, leaningLineBox(line.box, line.angle).length);
    std::erase_if(lines, [&](const WordLine& line) {
        return leaningLineBox(line.box, line.angle).length < 0.5 * longest;
    });
    std::stable_sort(lines.begin(), lines.end(),
                     [](const WordLine& a, const WordLine& b) { return a.box.midY() > b.box.midY(); });
    return lines;
}

bool continuesZone(const WordLine& candidate, const WordLine& topZoneLine) {
    const double height = std::max(leaningLineBox(topZoneLine.box, topZoneLine.angle).height, 1.0);
    const double rise = topZoneLine.box.midY() - candidate.box.midY();
    return rise > -0.5 * height && rise <= 3.5 * height;
}

std::pair<int, int> inkBandAround(const std::vector<double>& rowInk, int row) {
    if (rowInk.empty()) return {0, 0};
    const double most = *std::max_element(rowInk.begin(), rowInk.end());
    if (most <= 0) return {0, 0};
    const double least = 0.2 * most;
    const int rows = static_cast<int>(rowInk.size());
    auto inked = [&](int r) { return r >= 0 && r < rows && rowInk[r] >= least; };
    int start = std::clamp(row, 0, rows - 1);
    if (!inked(start)) {
        int up = start, down = start;
        while (up >= 0 && !inked(up)) --up;
        while (down < rows && !inked(down)) ++down;
        if (up < 0 && down >= rows) return {0, 0};
        start = up < 0 || (down < rows && down - start <= start - up) ? down : up;
    }
    int first = start, last = start + 1;
    while (inked(first - 1)) --first;
    while (inked(last)) ++last;
    return {first, last};
}

double inkCentreRow(const std::vector<double>& rowInk, std::pair<int, int> rows) {
    const int first = std::max(0, rows.first);
    const int last = std::min(static_cast<int>(rowInk.size()), rows.second);
    double ink = 0, weighted = 0;
    for (int r = first; r < last; ++r) {
        ink += rowInk[r];
        weighted += rowInk[r] * (r + 0.5);
    }
    return ink > 0 ? weighted / ink : 0.5 * (rows.first + rows.second);
}

void fitInnerEdgesToBlank(Word& left, Word& right, const std::vector<double>& columnInk, int firstColumn) {
    constexpr double blankShare = 0.1;
    constexpr double reachPerHeight = 0.2;
    const Rect a = left.box.standardized(), b = right.box.standardized();
    const double height = std::min(a.height, b.height);
    if (height <= 0 || columnInk.empty() || b.minX() < a.maxX()) return;
    const double reach = reachPerHeight * height;
    const double most = *std::max_element(columnInk.begin(), columnInk.end());
    if (most <= 0) return;
    auto blankAt = [&](double x) {
        const auto column = static_cast<std::ptrdiff_t>(std::floor(x)) - firstColumn;
        return column >= 0 && column < static_cast<std::ptrdiff_t>(columnInk.size()) &&
               columnInk[static_cast<std::size_t>(column)] < blankShare * most;
    };
    // The widest run of blank columns [start, end) touching the window around the meeting point.
    double bestStart = 0, bestEnd = 0;
    for (double x = std::floor(std::max(a.midX(), a.maxX() - reach));
         x <= b.minX() + reach && x < b.midX();) {
        if (!blankAt(x)) {
            ++x;
            continue;
        }
        double start = x;
        while (start - 1 > a.midX() && blankAt(start - 1)) --start;
        double end = x;
        while (end < b.midX() && blankAt(end)) ++end;
        if (end - start > bestEnd - bestStart) {
            bestStart = start;
            bestEnd = end;
        }
        x = end + 1;
    }
    if (bestEnd - bestStart <= b.minX() - a.maxX()) return;
    const double leftEnd = std::min(bestStart, a.maxX()), rightStart = std::max(bestEnd, b.minX());
    left.box = Rect{a.x, a.y, leftEnd - a.x, a.height};
    right.box = Rect{rightStart, b.y, b.maxX() - rightStart, b.height};
}

std::pair<int, int> inkRunAround(const std::vector<double>& columnInk, std::pair<int, int> columns,
                                 int maxBlank) {
    const int count = static_cast<int>(columnInk.size());
    if (count == 0) return columns;
    const double least = 0.1 * *std::max_element(columnInk.begin(), columnInk.end());
    auto inked = [&](int c) { return c >= 0 && c < count && columnInk[c] > 0 && columnInk[c] >= least; };
    auto widened = [&](int edge, int step) {
        for (int c = edge, blank = 0; c >= 0 && c < count; c += step) {
            if (inked(c)) {
                edge = c;
                blank = 0;
            } else if (++blank > maxBlank) {
                break;
            }
        }
        return edge;
    };
    const int first = std::clamp(columns.first, 0, count - 1),
              last = std::clamp(columns.second, first + 1, count);
    return {widened(first, -1), widened(last - 1, 1) + 1};
}

bool readsShortForItsBox(const Word& word) {
    const Rect box = word.box.standardized();
    return box.height > 0 && static_cast<double>(word.text.size()) * 2 * box.height < box.width;
}

Rect zoneReadingCrop(std::pair<int, int> band, double lineLength, int width, int height) {
    const double bandHeight = band.second - band.first;
    if (bandHeight <= 0) return {};
    // Half a line above and below: a quarter, tighter, makes the zone model add and drop
    // characters on sharp lines ("D5" for "5").
    const double vertical = std::max(2.0, 0.5 * bandHeight);
    const double horizontal = std::max(4.0, 0.75 * bandHeight);
    const double length = lineLength + 2 * horizontal;
    const Rect wanted{0.5 * width - 0.5 * length, band.first - vertical, length, bandHeight + 2 * vertical};
    const Rect picture{0, 0, static_cast<double>(width), static_cast<double>(height)};
    return wanted.integral().intersection(picture).value_or(Rect{});
}

std::string letterForm(const std::string& text) {
    std::string letters;
    for (const char c : unicode::foldDiacritics(text)) {
        const auto lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower >= 'a' && lower <= 'z') letters += lower;
    }
    return letters;
}

bool holdsEveryAnchor(const std::vector<WordBlock>& blocks, const std::vector<std::string>& anchors) {
    std::vector<std::string> lines;
    for (const auto& block : blocks)
        for (const auto& line : block.lines) {
            std::string text;
            for (const auto& word : line.words) text += word.text;
            lines.push_back(letterForm(text));
        }
    return std::all_of(anchors.begin(), anchors.end(), [&](const std::string& anchor) {
        const std::string letters = letterForm(anchor);
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(letters) != std::string::npos; });
    });
}

}  // namespace orvid::tesseract_layout
