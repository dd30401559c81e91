#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/image/Rect.h"
#include "readers/bill/BillText.h"
#include "recognition/OrvTextLine.h"

namespace orvid {

// Finds the customer's address on one biller's bill. A bill prints fixed words around the address:
// its heading above, the billing period or consumption table below, labels such as the due date to
// its left. The blocks holding those words bound the address, which is the longest other block
// lying below every "top" block, above every "bottom" block and right of every "left" block.
// A biller's analyser supplies only its keyword table.
class BillAnalyzerInterface {
public:
    // Position ("top", "bottom", "left") to group number to the group's words, in capitals.
    using KeywordTable = std::map<std::string, std::map<int, std::vector<std::string>>>;

    BillAnalyzerInterface() = default;
    virtual ~BillAnalyzerInterface() = default;

    // Built anew on every read; empty here, so the base finds no address.
    virtual KeywordTable surround_KeyWord() const;

    // True when the list is not empty and the box lies wholly below every listed box.
    virtual bool checkTop(const Rect& rect, const std::vector<Rect>& top_rects) const;
    // True when the list is not empty and the box lies wholly above every listed box.
    virtual bool checkBottom(const Rect& rect, const std::vector<Rect>& bottom_rects) const;
    // True when the list is not empty and the box lies wholly right of every listed box.
    virtual bool checkLeft(const Rect& rect, const std::vector<Rect>& left_rects) const;
    // One of the three above by position; false for any other position.
    virtual bool checkPosition(const std::string& pos, const Rect& rect,
                               const std::vector<Rect>& pos_rects) const;
    // A group of one word needs that word; a larger group needs any two of its words.
    virtual bool containsMustKeywords(const BillText& txt, const std::vector<std::string>& keys) const;
    // The address block itself (one of `lines`), or a new empty line when there is none. Blocks of
    // the address area printed as its next lines (see withNeighbourLines) are joined to it in a new
    // line, top to bottom, with the box around them all.
    virtual OrvTextLinePtr didAddressFound(const OrvTextLines& lines) const;
    // The address with the blocks of `placed` that stand right above or below it as further lines
    // of the same paragraph: the same left edge, less than a third of a line apart.
    OrvTextLinePtr withNeighbourLines(const OrvTextLinePtr& address, const OrvTextLines& placed) const;
};

using BillAnalyzerPtr = std::shared_ptr<BillAnalyzerInterface>;

}  // namespace orvid
