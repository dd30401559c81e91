#pragma once
#include <algorithm>
#include <cmath>
#include <optional>

namespace orvid {

// A rectangle in image pixels: origin at the top-left corner, y growing downwards.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return std::min(x, x + width); }
    double maxX() const { return std::max(x, x + width); }
    double minY() const { return std::min(y, y + height); }
    double maxY() const { return std::max(y, y + height); }
    double midX() const { return (minX() + maxX()) / 2; }
    double midY() const { return (minY() + maxY()) / 2; }
    bool isZero() const { return x == 0 && y == 0 && width == 0 && height == 0; }
    bool isEmpty() const { return width == 0 || height == 0; }

    // The same rectangle with a non-negative width and height.
    Rect standardized() const { return {minX(), minY(), maxX() - minX(), maxY() - minY()}; }

    // The smallest rectangle with whole-number edges that holds this one.
    Rect integral() const {
        double left = std::floor(minX()), top = std::floor(minY());
        return {left, top, std::ceil(maxX()) - left, std::ceil(maxY()) - top};
    }

    // The common part of two rectangles; nothing when they do not overlap.
    std::optional<Rect> intersection(const Rect& other) const {
        double left = std::max(minX(), other.minX()), right = std::min(maxX(), other.maxX());
        double top = std::max(minY(), other.minY()), bottom = std::min(maxY(), other.maxY());
        if (right <= left || bottom <= top) return std::nullopt;
        return Rect{left, top, right - left, bottom - top};
    }

    // The smallest rectangle holding both.
    Rect united(const Rect& other) const {
        double left = std::min(minX(), other.minX()), top = std::min(minY(), other.minY());
        return {left, top, std::max(maxX(), other.maxX()) - left, std::max(maxY(), other.maxY()) - top};
    }

    bool contains(double px, double py) const {
        return px >= minX() && px <= maxX() && py >= minY() && py <= maxY();
    }

    bool operator==(const Rect&) const = default;
};

}  // namespace orvid
