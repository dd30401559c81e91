#include "readers/bill/BillAnalyzerInterface.h"

#include <set>

#include "platform/Unicode.h"

namespace orvid {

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
        // Measured as a reader counts characters, not in bytes.
        const std::size_t length = unicode::graphemeCount(lines[i]->value);
        if (answerLength < length) {
            answer = lines[i];
            answerLength = length;
        }
    }
    return answer;
}

}  // namespace orvid
