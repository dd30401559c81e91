#pragma once
#include <array>

#include "platform/image/Rect.h"

namespace orvid {

// A straight stroke from one point to another, in view points (origin top-left, y down).
struct LineSegment {
    double fromX = 0;
    double fromY = 0;
    double toX = 0;
    double toY = 0;
    bool operator==(const LineSegment&) const = default;
};

// The distances of an overlay's window from the view's edges, fixed when the overlay is made.
struct OverlayMargins {
    double x = 0;
    double y = 0;
    bool operator==(const OverlayMargins&) const = default;
};

// The numbers of the two capture guides: the document window with its corner brackets and the
// selfie oval. Every length is in view points.
namespace OverlayGeometry {

inline constexpr double kBracketLineWidth = 7;
inline constexpr double kDocumentDimAlpha = 0.3;
inline constexpr double kSelfieDimAlpha = 0.4;

// 5 % of the width on each side, 10 % of the height above and below.
OverlayMargins documentMargins(double viewWidth, double viewHeight);
// The undimmed window: the view less the margins on every side.
Rect documentWindow(double viewWidth, double viewHeight, const OverlayMargins& margins);
// Each bracket arm is a twentieth of the view's width, whatever its height.
double bracketArmLength(double viewWidth);
// The eight strokes of the corner brackets in painting order: for the top-left, top-right,
// bottom-right and bottom-left corners, the horizontal arm then the vertical one. A horizontal
// arm reaches half a line width past its corner on the outer side, so that with flat ends it
// closes the square where the two arms meet.
std::array<LineSegment, 8> cornerBrackets(double viewWidth, double viewHeight, const OverlayMargins& margins);

// 15 % of the width on each side, 23 % of the height above the oval.
OverlayMargins selfieMargins(double viewWidth, double viewHeight);
// The rectangle the oval is inscribed in; the gap below it is 0.9 of the top margin, a little
// less than the gap above.
Rect selfieOvalRect(double viewWidth, double viewHeight, const OverlayMargins& margins);

}  // namespace OverlayGeometry
}  // namespace orvid
