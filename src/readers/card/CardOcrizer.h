#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "readers/card/AnchorHeights.h"
#include "readers/card/CardFieldRule.h"
#include "recognition/IdentityOcrizer.h"
#include "recognition/RandomFieldAreaSegmenter.h"

namespace orvid {

// The shared engine of the card readers. A card side is read from its printed labels (anchors):
// every anchor line found places each field's area in units of the line's height, the areas of
// all anchors found are merged, and one rule per field picks the line lying most inside its area.
// A reader is its tables: anchors, area ratios, field rules and the order of its getters.
class CardOcrizer : public IdentityOcrizer {
public:
    using AreaRow = std::vector<double>;  // x1, y1, x2, y2 in anchor heights
    using AreaTable = std::map<std::string, std::map<std::string, AreaRow>>;  // area -> anchor -> row
    using AnchorTable = std::vector<std::pair<std::string, std::string>>;     // code -> label

    // What a side's reading needs besides its tables.
    struct Layout {
        std::size_t minLineLength = 3;   // letters and digits a line needs to be a field candidate
        std::size_t anchorsNeeded = 2;   // distinct anchors before any field is read
        std::string outlineKey = "img";  // the area of the whole card, for docRect
        // Areas placed from the heights the labels' pitch gives, not their boxes' (AnchorHeights):
        // for sides whose few labels lie far apart, over the card's whole height.
        bool placesFromPitch = false;
        // The labels that measure the pitch and are placed from it; empty: every label. The
        // others are placed from their boxes.
        std::vector<std::string> pitchLabels = {};
    };

    // One call of the field pass: the getter runs only when `needs` (a key) was read in this frame.
    struct GetterStep {
        std::string key;
        std::function<bool()> run;
        std::string needs;
        bool counted = true;
    };

    // One line chosen by a rule.
    struct Pick {
        OrvTextLinePtr line;
        std::size_t index = 0;
        float score = 0;
        std::string value;
        bool byLabel = false;  // taken as a label line
    };

    CardOcrizer(const CardOcrizer&) = delete;
    CardOcrizer& operator=(const CardOcrizer&) = delete;
    ~CardOcrizer() override;

    AnchorTable iKeyValue;
    std::vector<std::string> blackList;
    AreaTable fieldsInfo;
    RandomFieldAreaSegmenter segmenter;

    void buildModel() override;
    void flush() override;
    std::vector<std::string> getFieldsName() override;
    // Completes once with the number of distinct anchors found in the frame (0 when the reader has
    // no recognizer or the recognizer found nothing).
    void recognizeImage(const Image& inputImage, std::function<void(int)> completion) override;
    // The getters, in order, when enough anchors were found; returns the number of counted fields read.
    int inferfieldsInfo() override;
    virtual void initSegmenter();

    // The anchor search over one frame's recognised lines: keeps the candidate lines, records the
    // anchors and widens every area. Returns the number of distinct anchors found; none when the
    // labels are those of two cards (twoDocumentsSeen).
    int findAnchors(const OrvTextLines& lines);

    const Layout& layout() const { return layout_; }
    // The share of a box inside an area, as a single-precision score (0 without overlap or area).
    static float shareOf(const Rect& box, const Rect& area);

protected:
    CardOcrizer(AnchorTable anchors, AreaTable areas, std::vector<std::string> labels, Layout layout);

    // The getters in their calling order; set by each reader's constructor.
    std::vector<GetterStep> getterOrder;
    // False for a side with a field that often only the recognizer's search for short texts finds:
    // finding every label then does not spare that search.
    bool labelsMeanFieldsRead = true;

    // The getter schema: the best line for the rule inside `area`, or nothing.
    std::optional<Pick> pickLine(const card::CardFieldRule& rule, const Rect& area);
    // pickLine in the rule's own area, then store: value under the key, box drawn, line used up.
    bool readField(const card::CardFieldRule& rule);
    std::optional<Pick> pickInOwnArea(const card::CardFieldRule& rule);
    // Keeps the pick's value; the line is used up unless it `leavesLine` for the fields after.
    void store(const std::string& key, const Pick& pick, bool leavesLine = false);
    // store, then, for a rule that reads to the last line, the lines that follow the first one in
    // `area` down to the next label, joined in their order.
    void storeToLastLine(const card::CardFieldRule& rule, const Pick& first, const Rect& area,
                         bool leavesLine = false);
    // The value the rule would store from a line; nothing when it would be no value at all.
    std::optional<std::string> storedValue(const card::CardFieldRule& rule, const OrvTextLine& line);

private:
    // Widens every area from each label found, placed from the heights the labels' pitch gives
    // (AnchorHeights): blur and tilt grow the boxes, not the distances between labels.
    void placeAreas(const std::vector<card::AnchorHeights::Found>& found);
    // The line as the rule reads it: without a label word that the recognizer merged into it.
    static OrvTextLine withoutLeadingLabel(const card::CardFieldRule& rule, const OrvTextLine& line);
    bool passesOrdinaryTests(const card::CardFieldRule& rule, const card::CardCandidate& candidate);
    bool holdsBlackWord(const card::CardFieldRule& rule, const card::ReducedText& test) const;
    // A line that may follow a value's first line: no label's line, no piece of the field's own
    // label, above `end` (the next label) when it is known.
    bool mayContinue(const card::CardFieldRule& rule, const OrvTextLine& line,
                     std::optional<double> end) const;
    static bool isPieceOfLabel(const card::CardFieldRule& rule, const OrvTextLine& line);
    bool startsWithAnchorLabel(const OrvTextLine& line) const;
    std::optional<double> nextLabelTop(const Rect& firstBox) const;
    bool holdsPieceAfter(const card::CardFieldRule& rule, const Rect& area, const Rect& firstBox) const;
    std::optional<Pick> continuationInBand(const card::CardFieldRule& rule, const Rect& area,
                                           const Rect& firstBox, std::optional<double> end);
    std::optional<Pick> continuationOfTiltedLine(const card::CardFieldRule& rule, const Rect& area,
                                                 const Rect& firstBox, std::optional<double> end);
    std::optional<Pick> continuationBesideTheStart(const card::CardFieldRule& rule, const Rect& area,
                                                   const Rect& firstBox, std::optional<double> end);
    std::optional<Pick> topmostContinuation(const card::CardFieldRule& rule, const Rect& area,
                                            std::optional<double> end,
                                            const std::function<bool(const Rect&)>& follows);

    Layout layout_;
    // Expires with the reader: a recognition finishing after it reads nothing into it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvid
