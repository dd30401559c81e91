#include "readers/bill/BillAnalyzerInterface.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/base/Unicode.h"

namespace orvid {

namespace {

// Two lines of one printed paragraph stand closer than a third of a line apart; a separate field
// printed under the address leaves a wider gap.
constexpr double kLineGapPerHeight = 1.0 / 3.0;

// Whether `part` continues `block` right above or below it as the next line of the same
// paragraph: the same left edge and a gap under a third of the shorter block's height.
bool isNextLineOf(const Rect& part, const Rect& block) {
    const double line = std::min(part.maxY() - part.minY(), block.maxY() - block.minY());
    const double gap = std::max(part.minY() - block.maxY(), block.minY() - part.maxY());
    return gap >= 0 && gap < line * kLineGapPerHeight && std::abs(part.minX() - block.minX()) < line;
}

}  // namespace

BillAnalyzerInterface::KeywordTable BillAnalyzerInterface::surround_KeyWord() const { return {}; }

bool BillAnalyzerInterface::checkTop(const Rect& rect, const std::vector<Rect>& top_rects) const {
    if (top_rects.empty()) return false;
    for (const Rect& keyword : top_rects)
        if (!(keyword.maxY() < rect.minY())) return false;
    return true;
}

bool BillAnalyzerInterface::checkBottom(const Rect& rect, const std::vector<Rect>& bottom_rects) const {
    if (bottom_rects.empty()) return false;
    for (const Rect& keyword : bottom_rects)
        if (!(rect.maxY() < keyword.minY())) return false;
    return true;
}

bool BillAnalyzerInterface::checkLeft(const Rect& rect, const std::vector<Rect>& left_rects) const {
    if (left_rects.empty()) return false;
    for (const Rect& keyword : left_rects)
        if (!(keyword.maxX() < rect.minX())) return false;
    return true;
}

bool BillAnalyzerInterface::checkPosition(const std::string& pos, const Rect& rect,
                                          const std::vector<Rect>& pos_rects) const {
    if (pos == "top") return checkTop(rect, pos_rects);
    if (pos == "bottom") return checkBottom(rect, pos_rects);
    if (pos == "left") return checkLeft(rect, pos_rects);
    return false;
}

bool BillAnalyzerInterface::containsMustKeywords(const BillText& txt,
                                                 const std::vector<std::string>& keys) const {
    std::set<std::string> found;
    for (const auto& key : keys)
        if (txt.containsWord(key)) found.insert(key);
    if (found.empty()) return false;
    if (found.size() == 1) return keys.size() == 1;
    return true;
}

OrvTextLinePtr BillAnalyzerInterface::didAddressFound(const OrvTextLines& lines) const {
    auto answer = std::make_shared<OrvTextLine>();
    const KeywordTable table = surround_KeyWord();

    std::map<std::string, std::vector<Rect>> keywordBoxes;
    for (const auto& [position, groups] : table) keywordBoxes[position];
    std::vector<bool> isKeywordLine(lines.size(), false);
    bool anyKeywordLine = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i]) continue;
        const BillText text(lines[i]->value);
        for (const auto& [position, groups] : table) {
            for (const auto& [number, words] : groups) {
                if (!containsMustKeywords(text, words)) continue;
                keywordBoxes[position].push_back(lines[i]->bounds);
                isKeywordLine[i] = true;
                anyKeywordLine = true;
                break;
            }
        }
    }
    if (!anyKeywordLine) return answer;

    std::size_t answerLength = 0;
    OrvTextLines placedLines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i] || isKeywordLine[i]) continue;
        bool placed = true;
        for (const auto& [position, boxes] : keywordBoxes) {
            if (!checkPosition(position, lines[i]->bounds, boxes)) {
                placed = false;
                break;
            }
        }
        if (!placed) continue;
        placedLines.push_back(lines[i]);
        // Measured as a reader counts characters, not in bytes.
        const std::size_t length = unicode::graphemeCount(lines[i]->value);
        if (answerLength < length) {
            answer = lines[i];
            answerLength = length;
        }
    }
    return answerLength ? withNeighbourLines(answer, placedLines) : answer;
}

OrvTextLinePtr BillAnalyzerInterface::withNeighbourLines(const OrvTextLinePtr& address,
                                                         const OrvTextLines& placed) const {
    // The recognizer may cut a printed address into one block per line: the name line over the
    // street rejoins it when it lies in the address area too, right above or below it.
    std::vector<OrvTextLinePtr> parts{address};
    Rect bounds = address->bounds;
    for (bool grown = true; grown;) {
        grown = false;
        for (const auto& line : placed) {
            if (std::find(parts.begin(), parts.end(), line) != parts.end()) continue;
            if (!isNextLineOf(line->bounds, bounds)) continue;
            parts.push_back(line);
            bounds = bounds.united(line->bounds);
            grown = true;
        }
    }
    if (parts.size() == 1) return address;
    std::sort(parts.begin(), parts.end(),
              [](const auto& a, const auto& b) { return a->bounds.minY() < b->bounds.minY(); });
    auto joined = std::make_shared<OrvTextLine>(parts.front()->value, bounds);
    for (std::size_t i = 1; i < parts.size(); ++i) joined->value += " " + parts[i]->value;
    return joined;
}

}  // namespace orvid
