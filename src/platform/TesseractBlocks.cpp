/*
 * Turns each layout block into recognized blocks. Its lines are split at wide gaps; if no line
 * split, the block stays whole, otherwise the parts are regrouped into columns by horizontal
 * overlap with a part in the row just above. blockOf then joins each group's texts with newlines
 * and unites their boxes.
 */
#include "platform/TesseractBlocks.h"

#include <optional>

namespace orvid::tesseract_layout {

namespace {

bool overlapHorizontally(const Rect& a, const Rect& b) { return a.minX() < b.maxX() && b.minX() < a.maxX(); }

RecognizedBlock blockOf(std::vector<RecognizedLine> lines) {
    RecognizedBlock block;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        block.text += (i ? "\n" : "") + lines[i].text;
        block.box = i ? block.box.united(lines[i].box) : lines[i].box;
    }
    block.lines = std::move(lines);
    return block;
}

struct Column {
    std::vector<RecognizedLine> lines;
    std::size_t lastRow = 0;
};

std::vector<RecognizedBlock> regroupIntoColumns(const std::vector<std::vector<RecognizedLine>>& rows) {
    std::vector<Column> columns;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        std::vector<bool> continued(columns.size(), false);
        for (const auto& part : rows[row]) {
            std::optional<std::size_t> match;
            for (std::size_t c = 0; c < columns.size() && !match; ++c) {
                // A column continues only from the row just above and takes at most one part per
                // row, and the first column by index that overlaps wins. For two rows, each split
                // into a left and a right part, the left parts form one column and the right parts
                // another.
                const bool above = row > 0 && columns[c].lastRow == row - 1 && !continued[c];
                if (above && overlapHorizontally(columns[c].lines.back().box, part.box)) match = c;
            }
            if (match) {
                continued[*match] = true;
                columns[*match].lines.push_back(part);
                columns[*match].lastRow = row;
            } else {
                columns.push_back({{part}, row});
                // A new column is marked as continued so that a later part of the same row cannot
                // join it.
                continued.push_back(true);
            }
        }
    }
    std::vector<RecognizedBlock> blocks;
    for (auto& column : columns) blocks.push_back(blockOf(std::move(column.lines)));
    return blocks;
}

}  // namespace

std::vector<RecognizedBlock> buildBlocks(const std::vector<WordBlock>& blocks, double wideGap) {
    std::vector<RecognizedBlock> result;
    for (const auto& block : blocks) {
        std::vector<std::vector<RecognizedLine>> rows;
        bool split = false;
        for (const auto& line : block.lines) {
            auto parts = splitAtWideGaps(line, wideGap);
            if (parts.empty()) continue;
            split = split || parts.size() > 1;
            rows.push_back(std::move(parts));
        }
        if (rows.empty()) continue;
        if (split) {
            for (auto& column : regroupIntoColumns(rows)) result.push_back(std::move(column));
            continue;
        }
        std::vector<RecognizedLine> lines;
        // Without a split, every row holds exactly one part.
        for (auto& row : rows) lines.push_back(std::move(row.front()));
        result.push_back(blockOf(std::move(lines)));
    }
    return result;
}

}  // namespace orvid::tesseract_layout
