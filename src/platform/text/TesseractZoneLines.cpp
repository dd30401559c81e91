/*
 * Reads a document's machine-readable zone with a second Tesseract instance, `zone_`, that is set
 * to read single lines. `readZoneLinesOnly` goes through `readZoneIn`, which takes the layout's
 * lines and falls back to long ink bands. When that still finds fewer than two lines,
 * `readZoneCutOut` enlarges each likely zone area and reads it again. `readZone` gathers
 * candidates from the lowest up, reads each one through `readZoneLine`, and then stretches lines
 * read short. `zoneReady` builds `zone_` once, on first use, choosing the zone model or the
 * general model; `zoneModelPresent_` and `zoneTried_` record that outcome for later calls.
 */
#include "platform/text/TesseractRecognizerImpl.h"

#include <tesseract/baseapi.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Console.h"
#include "platform/text/PageLayout.h"
#include "platform/text/TesseractBlocks.h"
#include "platform/text/TesseractLayout.h"
#include "platform/text/ZoneArea.h"
#include "platform/text/ZoneLineCut.h"
#include "platform/text/ZoneLineImage.h"
#include "platform/text/ZoneLineRawReading.h"

namespace orvid::tesseract_reading {

// Without the zone model nothing is read ahead. At most `mostZoneLinesReadAhead` candidates are
// kept, each matched back to `page.lines` by an exact box and angle and stored with that line's
// index; a candidate with no match is skipped, and its text stays empty until `readAhead` fills
// it.
std::vector<ZoneReadAhead> TesseractRecognizer::zoneReadAheads(const page_layout::Page& page) const {
    if (!zoneModelPresent_) return {};
    std::vector<ZoneReadAhead> ahead;
    for (const auto& candidate : layout::zoneLineCandidates(unreadLines(page))) {
        if (ahead.size() == mostZoneLinesReadAhead) break;
        const auto line =
            std::find_if(page.lines.begin(), page.lines.end(), [&](const page_layout::Line& laid) {
                return laid.box == candidate.box && laid.angle == candidate.angle;
            });
        if (line != page.lines.end())
            ahead.push_back(
                {candidate.box, candidate.angle, std::size_t(line - page.lines.begin()), std::nullopt});
    }
    return ahead;
}

// Sure only with enough confidence, a zone-like text, and at least one pair of fillers.
bool TesseractRecognizer::isSureZoneLine(const std::string& text, int confidence) {
    return confidence >= minZoneConfidence && layout::looksLikeZoneLine(text) &&
           text.find("<<") != std::string::npos;
}

void TesseractRecognizer::readAhead(ZoneReadAhead& line, const cv::Mat& grey) {
    // When no recognizer can be built, `text` stays empty and the line counts as unread.
    if (zoneReady()) line.text = readZoneLine({line.box, {}, line.angle}, grey, &line.confidence);
}

std::vector<RecognizedBlock> TesseractRecognizer::readZoneLinesOnly(const cv::Mat& grey) {
    std::vector<layout::WordLine> bands;
    std::vector<layout::WordLine> zone = readZoneIn(grey, bands);
    // Fewer than two lines means the layout's lines were not enough, so the bands were found.
    if (zone.size() < 2 && !outOfTime())
        if (auto enlarged = readZoneCutOut(grey, bands); enlarged.size() > zone.size())
            zone = std::move(enlarged);
    // The zone's lines, whichever reading found them, form the block group given to `buildBlocks`.
    return layout::buildBlocks({{std::move(zone)}}, settings_.wideGap);
}

std::vector<layout::WordLine> TesseractRecognizer::readZoneIn(const cv::Mat& grey,
                                                              std::vector<layout::WordLine>& bands) {
    // A first line joined with print above it is cut down first, so that its box holds only the
    // zone line.
    std::vector<layout::WordLine> zone = readZone(layout::withJoinedZoneLinesCut(layoutLines(grey)), grey);
    // A zone has two lines at least; the layout may have found a piece of one.
    if (zone.size() < 2 && !outOfTime()) {
        // `bands` goes back to the caller, which looks for zone areas in them.
        bands = longInkBands(grey);
        if (auto banded = readZone(bands, grey); banded.size() > zone.size()) zone = std::move(banded);
    }
    return zone;
}

// Only the first area, lowest first, that gives two or more lines is used. The scale brings the
// line height to about 22 pixels but never shrinks: a height of 11 gives 2, a height of 5 gives
// 4.4 clamped to 3, and a height of 30 gives 0.73 raised to 1.
std::vector<layout::WordLine> TesseractRecognizer::readZoneCutOut(
    const cv::Mat& grey, const std::vector<layout::WordLine>& bands) {
    // The height (in pixels) the zone's characters are enlarged to: a zone filmed small prints
    // them half as tall, and its readings then miss letters.
    constexpr double readingLineHeight = 22;
    constexpr double mostEnlargement = 3;
    for (const ZoneArea& area : zoneAreas(bands, grey.cols, grey.rows)) {
        if (outOfTime()) break;
        const cv::Rect pixels(static_cast<int>(area.box.x), static_cast<int>(area.box.y),
                              static_cast<int>(area.box.width), static_cast<int>(area.box.height));
        // Truncating to whole pixels can leave no area, and an empty cut cannot be read.
        if (pixels.area() == 0) continue;
        const double scale =
            std::clamp(readingLineHeight / std::max(area.lineHeight, 1.0), 1.0, mostEnlargement);
        cv::Mat cut;
        cv::resize(grey(pixels), cut, cv::Size(), scale, scale, cv::INTER_CUBIC);
        std::vector<layout::WordLine> cutBands;
        // The cut gets its own layout and band search; its bands are not needed afterwards.
        std::vector<layout::WordLine> zone = readZoneIn(cut, cutBands);
        if (zone.size() < 2) continue;
        for (auto& line : zone) {
            // Boxes found in the enlarged cut are moved back to the frame's pixels by the cut's
            // offset and scale.
            line.box = layout::outOfEnlargedCut(line.box, pixels.x, pixels.y, scale);
            for (auto& word : line.words)
                word.box = layout::outOfEnlargedCut(word.box, pixels.x, pixels.y, scale);
        }
        return zone;
    }
    return {};
}

std::vector<layout::WordLine> TesseractRecognizer::readZone(std::vector<layout::WordLine> lines,
                                                            const cv::Mat& grey) {
    constexpr std::size_t mostZoneLines = 3;
    constexpr int mostMissesBelowTheZone = 4;
    std::vector<layout::WordLine> zone;
    int misses = 0;
    // Candidates arrive lowest first; once one line is accepted, a line that does not continue the
    // zone ends the search.
    for (auto& line : layout::zoneLineCandidates(std::move(lines))) {
        if (outOfTime()) break;
        if (!zone.empty() && !layout::continuesZone(line, zone.back())) break;
        int confidence = 0;
        std::string text = readZoneLine(line, grey, &confidence);
        // Lines above the zone's lowest need no confidence: blur makes the model unsure of
        // lines it reads well.
        if ((!zone.empty() || confidence >= minZoneConfidence) && layout::looksLikeZoneLine(text)) {
            // The whole reading becomes the line's single word, which
            // `readShortLinesAcrossTheZone` relies on.
            line.words = {{std::move(text), line.box, 100}};
            zone.push_back(std::move(line));
            if (zone.size() == mostZoneLines) break;
        } else if (zone.empty() && ++misses == mostMissesBelowTheZone) {
            break;
        }
    }
    // Lines were gathered upwards, and reversing puts the topmost first.
    std::reverse(zone.begin(), zone.end());
    readShortLinesAcrossTheZone(zone, grey);
    return zone;
}

void TesseractRecognizer::readShortLinesAcrossTheZone(std::vector<layout::WordLine>& zone,
                                                      const cv::Mat& grey) {
    if (zone.size() < 2) return;
    double left = zone.front().box.minX(), right = zone.front().box.maxX();
    std::size_t longest = 0;
    for (const auto& line : zone) {
        left = std::min(left, line.box.minX());
        right = std::max(right, line.box.maxX());
        longest = std::max(longest, line.words.front().text.size());
    }
    const std::size_t expected = zone.size() == 3 ? 30 : longest <= 36 ? 36 : 44;
    for (auto& line : zone) {
        const std::size_t read = line.words.front().text.size();
        if (read == 0 || read >= expected || outOfTime()) continue;
        const double pitch = line.box.width / static_cast<double>(read);
        const double atStart = line.box.minX() - left;
        const double atEnd =
            std::max(right - line.box.maxX(), (static_cast<double>(expected - read) + 2.0) * pitch);
        std::string again = readZoneLine(line, grey, nullptr, atStart, atEnd);
        // The new reading replaces the old only when it is longer, no longer than expected, and
        // still zone-like.
        if (again.size() > read && again.size() <= expected && layout::looksLikeZoneLine(again))
            line.words.front().text = std::move(again);
    }
}

// Returns false, leaving the line untouched, when its words do not look like a zone line.
// Otherwise the line always becomes one word: the new reading, or the old words joined without
// spaces when no reading was made or it came back empty.
bool TesseractRecognizer::readAgainIfZone(layout::WordLine& line, const cv::Mat& grey,
                                          const std::vector<ZoneReadAhead>& readAhead) {
    if (!layout::looksLikeZoneLine(joinedWords(line))) return false;
    std::string text;
    for (const auto& word : line.words) text += word.text;
    // With only the general model, a text already made of zone characters is kept as read.
    if ((zoneModelPresent_ || !isZoneText(text)) && zoneReady()) {
        // A line read ahead is matched by an exact box and angle, and only if it has a text.
        const auto ahead = std::find_if(readAhead.begin(), readAhead.end(), [&](const ZoneReadAhead& read) {
            return read.text && read.box == line.box && read.angle == line.angle;
        });
        std::string again = ahead != readAhead.end() ? *ahead->text : readZoneLine(line, grey);
        if (!again.empty()) text = std::move(again);
    }
    line.words = {{std::move(text), line.box, 100}};
    return true;
}

bool TesseractRecognizer::isZoneText(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c != 0 && std::strchr(layout::zoneCharacters, c) != nullptr; });
}

// An empty strip returns an empty text and leaves `*confidence` as it was. Whitespace is stripped
// from the reading, and `atStart` and `atEnd` lengthen the line's box at each end.
std::string TesseractRecognizer::readZoneLine(const layout::WordLine& line, const cv::Mat& grey,
                                              int* confidence, double atStart, double atEnd) {
    const cv::Mat strip = zoneLineImage(grey, line, atStart, atEnd);
    if (strip.empty()) return {};
    setPicture(*zone_, strip);
    if (zoneModelPresent_) readZoneLineRaw(*zone_, strip);
    zone_->Recognize(&monitor_);  // its text is taken below; a frame whose time runs out is let go
    // The text is allocated by Tesseract and freed here by the `unique_ptr`.
    std::unique_ptr<char[]> raw(zone_->GetUTF8Text());
    if (confidence) *confidence = zone_->MeanTextConf();
    std::string text;
    if (raw)
        for (const char* c = raw.get(); *c; ++c)
            if (!std::isspace(static_cast<unsigned char>(*c))) text += *c;
    return text;
}

// Only one attempt is ever made; later calls report its outcome. If the zone model fails to load,
// `zoneModelPresent_` is cleared, so later read-aheads and raw readings stop. The general model is
// then loaded with the first configured language; when there is none, no recognizer is built.
bool TesseractRecognizer::zoneReady() {
    if (zoneTried_) return zone_ != nullptr;
    zoneTried_ = true;
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    // A dictionary only hurts on zone lines: they hold no words.
    std::vector<std::pair<std::string, std::string>> variables{{"load_system_dawg", "0"},
                                                               {"load_freq_dawg", "0"}};
    bool loaded = zoneModelPresent_ && initialise(*api, settings_.mrzDataPath, settings_.mrzModel, variables);
    if (zoneModelPresent_ && !loaded) {
        consoleLog("text recognizer: cannot load the zone model \"" + settings_.mrzModel + "\" from " +
                   settings_.mrzDataPath + "; the general model reads zone lines");
        zoneModelPresent_ = false;
    }
    if (!loaded && !settings_.languages.empty()) {
        // Limits the general model to zone characters, which the zone model does not need.
        variables.emplace_back("tessedit_char_whitelist", layout::zoneCharacters);
        loaded = initialise(*api, settings_.dataPath, settings_.languages.front(), variables);
    }
    if (!loaded) return false;
    api->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    zone_ = std::move(api);
    return true;
}

}  // namespace orvid::tesseract_reading
