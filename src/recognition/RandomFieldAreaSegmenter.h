#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "platform/image/Rect.h"

namespace orvid {

// Estimates where a card's fields lie from the boxes of the printed labels found around them.
// A field's area is (left, top, right, bottom) in image pixels; each label found widens it by an
// estimate placed in units of the label line's height. The card readers give every field a start
// area of (INT64_MAX, INT64_MAX, 0, 0) for each frame, so the first estimate sets left and top.
class RandomFieldAreaSegmenter {
public:
    using Area = std::array<std::int64_t, 4>;

    std::map<std::string, Area> fieldsInfferedArea;
    std::map<std::string, Rect> fieldsInfferedRects;

    void flush();
    // Sets (replaces) the field's area; its rectangle stays until the next createEstimatedRectByField.
    void createInitialeFieldArea(const std::string& fieldsName, const Area& inittArray);
    // Widens the field's area by (x + h*r0, y + h*r1, x + h*r2, y + h*r3), each truncated toward
    // zero. A field without an area, fewer than four ratios or a NaN estimate changes nothing;
    // estimates beyond the 64-bit range (infinities included) are clamped to it.
    void estimateArea(const std::string& fieldName, const Rect& inputRect,
                      std::span<const double> inputRatio);
    void estimateArea(const std::string& fieldName, const Rect& inputRect,
                      std::initializer_list<double> inputRatio) {
        estimateArea(fieldName, inputRect, std::span<const double>(inputRatio.begin(), inputRatio.size()));
    }
    // Every field with an area gets the rectangle (a0, a1, a2 - a0, a3 - a1).
    void createEstimatedRectByField();
    std::optional<Rect> getRectByField(const std::string& fieldName) const;
};

}  // namespace orvid
