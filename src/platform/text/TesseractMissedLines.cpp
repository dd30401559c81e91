#include "platform/text/TesseractRecognizerImpl.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>
#include <opencv2/core.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/text/TesseractLayout.h"

namespace orvid::tesseract_reading {

std::vector<layout::WordLine> TesseractRecognizer::findMissedLines(
    const cv::Mat& grey, std::uint64_t frame, const std::vector<Rect>& known,
    const std::vector<std::vector<SparseLine>>& sparse) {
    std::vector<SparseLine> candidates = uncovered(sparse[0], known);
    std::vector<Rect> seen = known;
    for (const auto& candidate : candidates) seen.push_back(candidate.box);
    for (auto& candidate : uncovered(sparse[1], seen)) candidates.push_back(candidate);

    // A candidate is read as a line, one that reads badly as a raw line, and a small one that
    // still reads badly cut out and enlarged. When there are so few candidates that the pool's
    // instances would wait between those rounds, every reading of every candidate is made in one
    // round instead; the readings taken stay the same.
    std::vector<std::optional<layout::WordLine>> readings(candidates.size() * readingKinds);
    auto itemOf = [](std::size_t candidate, CandidateReading kind) {
        return candidate * readingKinds + std::size_t(kind);
    };
    auto read = [&](std::size_t item, TesseractRecognizer& reader) {
        const SparseLine& candidate = candidates[item / readingKinds];
        const auto kind = static_cast<CandidateReading>(item % readingKinds);
        if (kind != CandidateReading::enlarged || isSmall(candidate, grey))
            readings[item] = reader.readCandidate(candidate, kind, grey, frame);
    };
    const bool allAtOnce = pool_ && 2 * candidates.size() <= std::size_t(pool_->size());
    if (allAtOnce) {
        forEach(readings.size(), read);
    } else {
        forEach(candidates.size(), [&](std::size_t candidate, TesseractRecognizer& reader) {
            const std::size_t item = itemOf(candidate, CandidateReading::asLine);
            read(item, reader);
            if (readings[item] && !readsWell(*readings[item]))
                read(itemOf(candidate, CandidateReading::asRawLine), reader);
        });
    }

    std::vector<layout::WordLine> found;
    std::vector<std::size_t> badlyRead;
    for (std::size_t candidate = 0; candidate < candidates.size(); ++candidate) {
        std::optional<layout::WordLine>* line = &readings[itemOf(candidate, CandidateReading::asLine)];
        if (!*line) continue;  // no area to read
        // A blurred bold line with the edges of its neighbours in its area can read as nothing,
        // or as noise, when Tesseract looks for the line in it first: read as a raw line, it reads.
        if (!readsWell(**line)) line = &readings[itemOf(candidate, CandidateReading::asRawLine)];
        if (*line && readsWell(**line)) found.push_back(std::move(**line));
        else if (isSmall(candidates[candidate], grey)) badlyRead.push_back(candidate);
    }
    // A small line between other texts can read badly in its area on the frame even so (its
    // neighbours' edges in it): cut out tight and enlarged, it reads. Long lines are left:
    // enlarged, they cost much and read no better.
    if (!allAtOnce)
        forEach(badlyRead.size(), [&](std::size_t item, TesseractRecognizer& reader) {
            read(itemOf(badlyRead[item], CandidateReading::enlarged), reader);
        });
    for (const std::size_t candidate : badlyRead) {
        auto& line = readings[itemOf(candidate, CandidateReading::enlarged)];
        if (line && readsWell(*line)) found.push_back(std::move(*line));
    }
    return found;
}

std::optional<layout::WordLine> TesseractRecognizer::readCandidate(const SparseLine& candidate,
                                                                   CandidateReading kind, const cv::Mat& grey,
                                                                   std::uint64_t frame) {
    if (kind == CandidateReading::enlarged) return readEnlarged(candidate.box, candidate.angle, grey);
    const Rect area = layout::zoneReadingArea(candidate.box, grey.cols, grey.rows);
    if (area.isEmpty()) return std::nullopt;
    if (kind == CandidateReading::asRawLine) return readRawLine(candidate, area, grey);
    showFrame(grey, frame);
    general_.SetRectangle(static_cast<int>(area.x), static_cast<int>(area.y), static_cast<int>(area.width),
                          static_cast<int>(area.height));
    return readSetRectangle(candidate.box, candidate.angle, tesseract::PSM_SINGLE_LINE);
}

layout::WordLine TesseractRecognizer::readRawLine(const SparseLine& candidate, const Rect& area,
                                                  const cv::Mat& grey) {
    const cv::Rect pixels(static_cast<int>(area.x), static_cast<int>(area.y), static_cast<int>(area.width),
                          static_cast<int>(area.height));
    layout::WordLine line{candidate.box, readCutAsRawLine(pixels, grey), candidate.angle};
    for (auto& word : line.words) {
        word.box.x += pixels.x;
        word.box.y += pixels.y;
    }
    return line;
}

std::vector<SparseLine> TesseractRecognizer::sparseLayout(const cv::Mat& picture) {
    general_.SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
    setPicture(general_, picture);
    shownFrame_ = 0;
    std::vector<SparseLine> lines;
    // A noisy frame's sparse layout can hold a thousand lines: its lines are found without the
    // paragraphs, whose cost grows with their square.
    for (const auto& line :
         textLinesOf(timedLayout(picture, [&] { return general_.linesWithoutParagraphs(); })))
        lines.push_back({line.box, line.angle});
    return lines;
}

std::vector<SparseLine> TesseractRecognizer::uncovered(const std::vector<SparseLine>& lines,
                                                       const std::vector<Rect>& known) {
    std::vector<SparseLine> left;
    for (const auto& line : lines) {
        if (left.size() == maxSparseLines) break;
        if (layout::coveredShare(line.box, known) <= maxCoveredShare) left.push_back(line);
    }
    return left;
}

layout::WordLine TesseractRecognizer::readEnlarged(const Rect& box, double angle, const cv::Mat& grey) {
    const auto placed = setEnlarged(box, grey);
    if (!placed) return {box, {}, angle};
    const auto& [area, scale] = *placed;
    layout::WordLine line = readSetRectangle(box, angle, tesseract::PSM_SINGLE_LINE);
    for (auto& word : line.words)
        word.box = {area.x + word.box.x / scale, area.y + word.box.y / scale, word.box.width / scale,
                    word.box.height / scale};
    return line;
}

layout::WordLine TesseractRecognizer::readSetRectangle(const Rect& box, double angle,
                                                       tesseract::PageSegMode mode) {
    general_.SetPageSegMode(mode);
    layout::WordLine line{box, {}, angle};
    if (general_.Recognize(&monitor_) != 0) return line;
    for (auto& block : readWords(general_))
        for (auto& part : block.lines)
            for (auto& word : part.words) line.words.push_back(std::move(word));
    return line;
}

}  // namespace orvid::tesseract_reading
