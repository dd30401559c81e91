/*
 * Reads again, one at a time, the words of a line that read badly: a doubtful word, a letter alone
 * on its line, or a word too tall for its line. setEnlarged cuts a word's area out of the grey
 * frame, enlarges it to a reading height and sets it through showCut. The caller then recognizes
 * that cut at once, so the picture shown last is the one read. A new reading replaces the old only
 * when the layout helpers judge it better. readCutWhole reads a cut with one engine per language
 * when several languages are set.
 */
#include "platform/text/TesseractRecognizerImpl.h"

#include <tesseract/baseapi.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/InkProfile.h"
#include "platform/text/LineNoise.h"
#include "platform/text/TesseractLayout.h"

namespace orvid::tesseract_reading {

// Words of confidence 70 or more, and words lower than minLineHeight, are left alone. A cut too
// small to read, a failed recognition or a reading that is not better also leaves the word
// unchanged. The deadline is checked before each word, so the words already read again are kept
// when time runs out.
void TesseractRecognizer::readDoubtfulWordsAgain(layout::WordLine& line, const cv::Mat& grey) {
    constexpr float doubtfulBelow = 70;
    for (auto& word : line.words) {
        if (outOfTime()) return;
        if (word.confidence >= doubtfulBelow || word.box.height < minLineHeight) continue;
        // A reading that lost most of its letters is read again over the print's own extent.
        const layout::Word first{word.text,
                                 layout::readsShortForItsBox(word) ? printOfWord(word.box, grey) : word.box,
                                 word.confidence};
        if (!setEnlarged(first.box, grey)) continue;
        general_.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
        if (general_.Recognize(&monitor_) != 0) continue;
        std::unique_ptr<char[]> text(general_.GetUTF8Text());
        std::string again = text ? trimmed(text.get()) : std::string();
        const auto confidence = static_cast<float>(general_.MeanTextConf());
        // The box is replaced along with the text, so a word whose reading lost letters ends up
        // with the print's own extent as its box.
        if (layout::betterWordReading(first, again, confidence)) {
            word.box = first.box;
            word.text = std::move(again);
            word.confidence = confidence;
        }
    }
}

// Only a line that isLoneGlyph accepts is read again, its first word taken as one character. The
// new text is kept only when it differs from the old one and betterGlyphReading accepts it.
void TesseractRecognizer::readLoneGlyphAgain(layout::WordLine& line, const cv::Mat& grey) {
    if (!layout::isLoneGlyph(line)) return;
    layout::Word& glyph = line.words.front();
    if (glyph.box.height < minLineHeight || !setEnlarged(glyph.box, grey)) return;
    tesseract::TessBaseAPI* engine = readCutWhole(tesseract::PSM_SINGLE_CHAR);
    if (!engine) return;
    std::unique_ptr<char[]> text(engine->GetUTF8Text());
    std::string again = text ? trimmed(text.get()) : std::string();
    const auto confidence = static_cast<float>(engine->MeanTextConf());
    if (again != glyph.text && layout::betterGlyphReading(again, confidence)) {
        glyph.text = std::move(again);
        glyph.confidence = confidence;
    }
}

// Example: a box 20 pixels high gives wanted = 40 / 20 = 2, so the cut is enlarged twice with
// cubic interpolation. A box 39 high gives about 1.03, below 1.05, so the cut stays at scale 1.
// Taller boxes are never shrunk. The returned area is in whole frame pixels, so callers can map
// the cut's boxes back with the scale.
std::optional<std::pair<Rect, double>> TesseractRecognizer::setEnlarged(const Rect& box,
                                                                        const cv::Mat& grey) {
    constexpr double readingHeight = 40;  // pixels of the box once enlarged
    const Rect area = layout::wordReadingArea(box, grey.cols, grey.rows);
    if (area.width < minLineHeight || area.height < minLineHeight) return std::nullopt;
    const cv::Rect pixels(static_cast<int>(area.x), static_cast<int>(area.y), static_cast<int>(area.width),
                          static_cast<int>(area.height));
    cv::Mat cut = grey(pixels).clone();
    double scale = 1;
    if (const double wanted = readingHeight / box.standardized().height; wanted > 1.05) {
        cv::resize(cut, cut, cv::Size(), wanted, wanted, cv::INTER_CUBIC);
        scale = wanted;
    }
    showCut(std::move(cut));
    return std::pair{Rect{double(pixels.x), double(pixels.y), double(pixels.width), double(pixels.height)},
                     scale};
}

tesseract::TessBaseAPI* TesseractRecognizer::readCutWhole(tesseract::PageSegMode mode) {
    // Several languages: the per-language engines read picture_, the cut set last by showCut. With
    // one language the general engine reads whatever is set. Null when recognition fails.
    if (settings_.languages.size() > 1) return wholeReaders_.readBest(picture_, mode, &monitor_);
    general_.SetPageSegMode(mode);
    return general_.Recognize(&monitor_) == 0 ? &general_ : nullptr;
}

// The words of every block and line are gathered into one list. It is empty when no engine read
// the cut.
std::vector<layout::Word> TesseractRecognizer::readCutAsRawLine(const cv::Rect& pixels, const cv::Mat& grey) {
    showCut(grey(pixels).clone());
    std::vector<layout::Word> words;
    tesseract::TessBaseAPI* engine = readCutWhole(tesseract::PSM_RAW_LINE);
    if (!engine) return words;
    for (auto& block : readWords(*engine))
        for (auto& line : block.lines)
            for (auto& word : line.words) words.push_back(std::move(word));
    return words;
}

std::vector<layout::WordLine> TesseractRecognizer::readTallWordsAsRows(layout::WordLine& line,
                                                                       const cv::Mat& grey) {
    // The line's height is the median over all its words, the tall one included. Example: heights
    // 20, 20, 40 give a median of 20, so only words taller than 32 are read as rows.
    constexpr double tallerThanLine = 1.6;  // times the height of the line's other words
    std::vector<layout::WordLine> apart;
    const auto lineWords = wordsOnTheLine(line);
    if (!lineWords) return apart;
    const auto& [height, bottom] = *lineWords;
    for (std::size_t at = 0; at < line.words.size() && !outOfTime(); ++at) {
        if (!(line.words[at].box.standardized().height > tallerThanLine * height)) continue;
        std::vector<layout::WordLine> rows = readAsRows(line.words[at].box, grey);
        if (rows.size() < 2) continue;
        std::size_t kept = 0;
        for (std::size_t row = 1; row < rows.size(); ++row)
            if (std::abs(rows[row].box.standardized().maxY() - bottom) <
                std::abs(rows[kept].box.standardized().maxY() - bottom))
                kept = row;
        const std::size_t before = apart.size();
        for (std::size_t row = 0; row < rows.size(); ++row)
            if (row != kept && readsWell(rows[row])) apart.push_back(std::move(rows[row]));
        // The word is kept unless at least one other row reads well and the kept row has words.
        // This guarantees keptWords.size() - 1 cannot wrap below zero.
        if (apart.size() == before || rows[kept].words.empty()) continue;
        const auto replaced = static_cast<std::ptrdiff_t>(at);
        line.words.erase(line.words.begin() + replaced);
        const auto& keptWords = rows[kept].words;
        line.words.insert(line.words.begin() + replaced, keptWords.begin(), keptWords.end());
        // Skips the inserted words, so they are not checked again as tall words.
        at += keptWords.size() - 1;
    }
    return apart;
}

std::vector<layout::WordLine> TesseractRecognizer::readAsRows(const Rect& box, const cv::Mat& grey) {
    constexpr double margin = 4;
    const Rect b = box.standardized();
    // The box is widened by 4 pixels each side, made integral and clipped to the frame. The result
    // is nothing when the box lies outside the frame.
    const auto area =
        Rect{b.x - margin, b.y - margin, b.width + 2 * margin, b.height + 2 * margin}.integral().intersection(
            Rect{0, 0, double(grey.cols), double(grey.rows)});
    std::vector<layout::WordLine> rows;
    if (!area || area->width < minLineHeight || area->height < minLineHeight) return rows;
    const cv::Rect pixels(int(area->x), int(area->y), int(area->width), int(area->height));
    showCut(grey(pixels).clone());
    general_.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
    if (general_.Recognize(&monitor_) != 0) return rows;
    auto inFrame = [&](const Rect& r) { return Rect{r.x + area->x, r.y + area->y, r.width, r.height}; };
    // The rows are read as one block on the cut, then shifted by the area's corner back into frame
    // pixels.
    for (auto& block : readWords(general_))
        for (auto& row : block.lines) {
            row.box = inFrame(row.box);
            for (auto& word : row.words) word.box = inFrame(word.box);
            rows.push_back(std::move(row));
        }
    return rows;
}

std::optional<std::pair<double, double>> TesseractRecognizer::wordsOnTheLine(const layout::WordLine& line) {
    if (line.words.size() < 2) return std::nullopt;
    std::vector<double> heights, bottoms;
    for (const auto& word : line.words) {
        heights.push_back(word.box.standardized().height);
        bottoms.push_back(word.box.standardized().maxY());
    }
    // Heights and bottoms are chosen separately, so the two values may come from different words.
    // Example: with four words the middle index is 2, the upper of the two central values.
    const auto middle = heights.size() / 2;
    std::nth_element(heights.begin(), heights.begin() + middle, heights.end());
    std::nth_element(bottoms.begin(), bottoms.begin() + middle, bottoms.end());
    return std::pair{heights[middle], bottoms[middle]};
}

}  // namespace orvid::tesseract_reading
