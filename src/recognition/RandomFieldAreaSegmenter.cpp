/*
 * Keeps one area per field, widens it with each estimate taken from a label box, and turns every
 * area into a rectangle on request. The callers' order is: createInitialeFieldArea for each field,
 * estimateArea for each label found, createEstimatedRectByField, then getRectByField. flush
 * empties both maps.
 */
#include "recognition/RandomFieldAreaSegmenter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvid {

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Truncation toward zero; converting a double outside the 64-bit range is undefined, so clamp.
std::int64_t truncatedClamped(double value) {
    // 2^63 is exact as a double. Values from it upward do not fit, while -2^63 itself does, hence
    // >= above and < below; for example 1e19 gives kMax.
    constexpr double twoTo63 = 9223372036854775808.0;
    if (value >= twoTo63) return kMax;
    if (value < -twoTo63) return kMin;
    return static_cast<std::int64_t>(value);
}

std::int64_t saturatedDifference(std::int64_t a, std::int64_t b) {
    std::int64_t result;
    // On overflow the true difference lies beyond the range on the side opposite b's sign, so a
    // negative b saturates to kMax and any other b to kMin.
    if (!__builtin_sub_overflow(a, b, &result)) return result;
    return b < 0 ? kMax : kMin;
}

}  // namespace

void RandomFieldAreaSegmenter::flush() {
    fieldsInfferedArea.clear();
    fieldsInfferedRects.clear();
}

void RandomFieldAreaSegmenter::createInitialeFieldArea(const std::string& fieldsName,
                                                       const Area& inittArray) {
    fieldsInfferedArea[fieldsName] = inittArray;
}

void RandomFieldAreaSegmenter::estimateArea(const std::string& fieldName, const Rect& inputRect,
                                            std::span<const double> inputRatio) {
    auto it = fieldsInfferedArea.find(fieldName);
    if (it == fieldsInfferedArea.end() || inputRatio.size() < 4) return;
    // Worked example: box x=100, y=50, height 20 with ratios (0, 1, 5, 3) gives the estimate (100,
    // 70, 200, 110).
    const double x = inputRect.x, y = inputRect.y, h = std::abs(inputRect.height);
    const double sums[4] = {x + h * inputRatio[0], y + h * inputRatio[1], x + h * inputRatio[2],
                            y + h * inputRatio[3]};
    // All four sums are checked before any side is written, so one NaN leaves the whole area
    // unchanged.
    for (double sum : sums)
        if (std::isnan(sum)) return;
    Area& area = it->second;
    // Left and top only shrink and right and bottom only grow, so the area is the union of every
    // estimate since its start.
    area[0] = std::min(truncatedClamped(sums[0]), area[0]);
    area[1] = std::min(truncatedClamped(sums[1]), area[1]);
    area[2] = std::max(truncatedClamped(sums[2]), area[2]);
    area[3] = std::max(truncatedClamped(sums[3]), area[3]);
}

void RandomFieldAreaSegmenter::createEstimatedRectByField() {
    for (const auto& [name, a] : fieldsInfferedArea) {
        // The area (100, 70, 200, 110) becomes the rectangle (100, 70, 100, 40).
        fieldsInfferedRects[name] = Rect{static_cast<double>(a[0]), static_cast<double>(a[1]),
                                         static_cast<double>(saturatedDifference(a[2], a[0])),
                                         static_cast<double>(saturatedDifference(a[3], a[1]))};
    }
}

std::optional<Rect> RandomFieldAreaSegmenter::getRectByField(const std::string& fieldName) const {
    auto it = fieldsInfferedRects.find(fieldName);
    // Empty for a field that had no area at the last createEstimatedRectByField, and for every
    // field after flush.
    if (it == fieldsInfferedRects.end()) return std::nullopt;
    return it->second;
}

}  // namespace orvid
