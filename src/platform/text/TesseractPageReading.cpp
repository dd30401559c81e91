/*
 * Reads a frame's text on one page layout, or on the whole frame when no layout is kept, and
 * builds that layout from Tesseract's own analysis. layoutWordRows walks the analysis word by
 * word. It returns the word rows, and for the page mode it also keeps the lines, blocks and pieces
 * in laidOut_. readPage reads that kept page in two pooled passes, with sparse layouts and zone
 * read-aheads running alongside the first. It then joins read-ahead text and piece words onto the
 * page's lines. setFrame sets each new picture and drops any earlier layout and shown-frame mark.
 */
#include "platform/text/TesseractRecognizerImpl.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>
#include <opencv2/core.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/text/PageLayout.h"
#include "platform/text/TesseractLayout.h"

namespace orvid::tesseract_reading {

std::vector<layout::WordBlock> TesseractRecognizer::readPage(const cv::Mat& grey,
                                                             const page_layout::Page& page,
                                                             std::vector<ZoneReadAhead>& zoneLines,
                                                             std::vector<std::vector<SparseLine>>& sparse,
                                                             const cv::Mat& darker) {
    zoneLines = zoneReadAheads(page);
    // Lines with a read-ahead wait: their pieces are read only if the read-ahead is turned down,
    // so a sure zone line is never also read piece by piece.
    std::vector<bool> candidate(page.lines.size(), false);
    for (const auto& line : zoneLines) candidate[line.line] = true;
    std::vector<std::vector<layout::Word>> pieceWords(page.pieces.size());
    auto piecesWhere = [&](auto onLine) {
        std::vector<std::size_t> which;
        for (std::size_t piece = 0; piece < page.pieces.size(); ++piece)
            if (onLine(page.pieces[piece].line)) which.push_back(piece);
        return page_layout::longestFirst(page.pieces, std::move(which));
    };
    const std::vector<std::size_t> first = piecesWhere([&](std::size_t line) { return !candidate[line]; });
    // Items share one index range. With 2 sparse layouts, 3 read-aheads and 5 first pieces there
    // are 10 items, and item 6 becomes 4 after subtracting 2; that is not below 3, so it reads
    // piece first[4 - 3].
    forEach(sparse.size() + zoneLines.size() + first.size(),
            [&](std::size_t item, TesseractRecognizer& reader) {
                if (item < sparse.size()) {
                    sparse[item] = reader.sparseLayoutOf(item, grey, darker);
                } else if (item -= sparse.size(); item < zoneLines.size()) {
                    reader.readAhead(zoneLines[item], grey);
                } else {
                    const std::size_t piece = first[item - zoneLines.size()];
                    pieceWords[piece] = reader.readPiece(page.pieces[piece], grey);
                }
            });
    // A candidate the zone model does not read as a zone line is read as the rest of the page.
    std::erase_if(zoneLines, [](const ZoneReadAhead& line) {
        return !line.text || !isSureZoneLine(*line.text, line.confidence);
    });
    // After the erase, only sure read-aheads are left, so zone marks just the lines whose text
    // comes from the zone model.
    std::vector<bool> zone(page.lines.size(), false);
    for (const auto& line : zoneLines) zone[line.line] = true;
    const std::vector<std::size_t> after =
        piecesWhere([&](std::size_t line) { return candidate[line] && !zone[line]; });
    // This second pass reads only the candidate lines whose read-ahead was turned down.
    forEach(after.size(), [&](std::size_t item, TesseractRecognizer& reader) {
        pieceWords[after[item]] = reader.readPiece(page.pieces[after[item]], grey);
    });

    std::vector<layout::WordLine> lines = unreadLines(page);
    // A sure zone line becomes one word over the read-ahead's box at confidence 100. No pieces of
    // that line were read, so nothing is appended to it.
    for (const auto& line : zoneLines) lines[line.line].words = {{*line.text, line.box, 100}};
    for (std::size_t piece = 0; piece < page.pieces.size(); ++piece)
        for (auto& word : pieceWords[piece]) lines[page.pieces[piece].line].words.push_back(std::move(word));
    return page_layout::blocksOf(page, std::move(lines));
}

// Item 0 recognises the whole frame while the other items fill the sparse layouts. blocks stays
// empty when the deadline refuses the layout, when recognition fails, or when item 0 never starts
// because time ran out.
std::optional<std::vector<layout::WordBlock>> TesseractRecognizer::readWholePage(
    const cv::Mat& grey, std::vector<std::vector<SparseLine>>& sparse, const cv::Mat& darker) {
    std::optional<std::vector<layout::WordBlock>> blocks;
    forEach(1 + sparse.size(), [&](std::size_t item, TesseractRecognizer& reader) {
        if (item > 0) {
            sparse[item - 1] = reader.sparseLayoutOf(item - 1, grey, darker);
            return;
        }
        // The recognition's own layout cannot be stopped midway, its words can.
        if (!deadline_.allowsLayoutOf(grey.total())) return;
        setFrame(grey, pageMode());
        if (general_.Recognize(&monitor_) == 0) blocks = readWords(general_);
    });
    return blocks;
}

// There is one empty line per page line, in the same order, so the line indices kept by
// read-aheads and pieces index straight into the result.
std::vector<layout::WordLine> TesseractRecognizer::unreadLines(const page_layout::Page& page) {
    std::vector<layout::WordLine> lines;
    for (const auto& line : page.lines) lines.push_back({line.box, {}, line.angle});
    return lines;
}

std::vector<layout::Word> TesseractRecognizer::readPiece(const page_layout::Piece& piece,
                                                         const cv::Mat& grey) {
    // The piece's area is cut from the frame with truncated coordinates, and the words read on the
    // cut are mapped back into frame coordinates.
    const cv::Rect pixels(int(piece.area.x), int(piece.area.y), int(piece.area.width),
                          int(piece.area.height));
    std::vector<layout::Word> words = readCutAsRawLine(pixels, grey);
    for (auto& word : words) word.box = page_layout::wordBoxInFrame(word.box, piece);
    return words;
}

void TesseractRecognizer::setFrame(const cv::Mat& grey, tesseract::PageSegMode mode) {
    general_.SetPageSegMode(mode);
    setPicture(general_, grey);
    // Frame numbers start at 1, so 0 makes the next showFrame set the picture again.
    shownFrame_ = 0;
    // Dropping laidOut_ stops a layout found on an earlier picture from being used for this one.
    laidOut_.reset();
}

std::vector<std::vector<Rect>> TesseractRecognizer::layoutWordRows(const cv::Mat& grey,
                                                                   tesseract::PageSegMode mode) {
    setFrame(grey, mode);
    std::vector<std::vector<Rect>> rows;
    page_layout::Page page;
    std::vector<page_layout::LaidOutWord> lineWords;
    float rowHeight = 0, descenders = 0, ascenders = 0;
    // Turns the words collected for the newest page line into pieces, using that line's row height
    // and descenders.
    auto endLine = [&] {
        for (auto& piece : page_layout::piecesOf(lineWords, page.lines.size() - 1, rowHeight, descenders,
                                                 grey.cols, grey.rows))
            page.pieces.push_back(piece);
        lineWords.clear();
    };
    if (std::unique_ptr<tesseract::PageIterator> it = timedLayout(
            grey, [&] { return std::unique_ptr<tesseract::PageIterator>(general_.AnalyseLayout()); });
        it) {
        std::size_t block = 0;
        it->Begin();
        do {
            // continue jumps to the while condition, so the iterator still advances past image,
            // rule and noise blocks.
            if (holdsNoText(it->BlockType())) continue;
            // Blocks are counted from 0 and the count rises only once a line exists, so every line
            // records the index of its text block.
            if (it->IsAtBeginningOf(tesseract::RIL_BLOCK) && !page.lines.empty()) ++block;
            if (rows.empty() || it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
                if (!rows.empty()) endLine();
                rows.emplace_back();
                page.lines.push_back({boxOf(*it, tesseract::RIL_TEXTLINE), baselineAngle(*it), block});
                it->RowAttributes(&rowHeight, &descenders, &ascenders);
            }
            const Rect box = boxOf(*it, tesseract::RIL_WORD);
            // Words shorter than minLineHeight are left out of the rows but still shape the line's
            // pieces.
            if (box.height >= minLineHeight) rows.back().push_back(box);
            lineWords.push_back({box, wordBaseline(*it)});
        } while (it->Next(tesseract::RIL_WORD));
        if (!rows.empty()) endLine();
    }
    // A layout made in another mode, such as the sparse one, leaves laidOut_ empty, since setFrame
    // has already reset it.
    if (mode == pageMode()) laidOut_ = std::move(page);
    return rows;
}

std::optional<std::pair<page_layout::Point, page_layout::Point>> TesseractRecognizer::wordBaseline(
    const tesseract::PageIterator& it) {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!it.Baseline(tesseract::RIL_WORD, &x1, &y1, &x2, &y2)) return std::nullopt;
    return std::pair{page_layout::Point{double(x1), double(y1)}, page_layout::Point{double(x2), double(y2)}};
}

// Gives only the boxes and slopes of the lines, with no words. It returns no lines when the
// deadline refuses the layout, because textLinesOf returns empty on a null iterator.
std::vector<layout::WordLine> TesseractRecognizer::layoutLines(const cv::Mat& grey) {
    setFrame(grey, pageMode());
    return textLinesOf(timedLayout(
        grey, [&] { return std::unique_ptr<tesseract::PageIterator>(general_.AnalyseLayout()); }));
}

}  // namespace orvid::tesseract_reading
