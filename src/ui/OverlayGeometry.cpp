/*
 * Pure arithmetic on view sizes for the two capture guides. Fractions of the width and height give
 * the margins, and the margins give the document window, the bracket strokes and the selfie oval's
 * rectangle.
 */
#include "ui/OverlayGeometry.h"

namespace orvid::OverlayGeometry {

OverlayMargins documentMargins(double viewWidth, double viewHeight) {
    return {viewWidth * 0.05, viewHeight * 0.1};
}

Rect documentWindow(double viewWidth, double viewHeight, const OverlayMargins& margins) {
    return {margins.x, margins.y, viewWidth - 2 * margins.x, viewHeight - 2 * margins.y};
}

double bracketArmLength(double viewWidth) { return viewWidth / 20; }

std::array<LineSegment, 8> cornerBrackets(double viewWidth, double viewHeight,
                                          const OverlayMargins& margins) {
    const double arm = bracketArmLength(viewWidth);
    // Half the 7-point line width, 3.5: a flat-capped horizontal arm starting at left - 3.5 covers
    // the full width of the vertical arm at the corner.
    const double overhang = kBracketLineWidth / 2;
    const double left = margins.x, right = viewWidth - margins.x;
    const double top = margins.y, bottom = viewHeight - margins.y;
    return {{
        {left - overhang, top, left + arm + overhang, top},
        {left, top, left, top + arm},
        {right + overhang, top, right - arm - overhang, top},
        {right, top, right, top + arm},
        {right + overhang, bottom, right - arm - overhang, bottom},
        {right, bottom, right, bottom - arm},
        {left - overhang, bottom, left + arm + overhang, bottom},
        {left, bottom, left, bottom - arm},
    }};
}

OverlayMargins selfieMargins(double viewWidth, double viewHeight) {
    return {viewWidth * 0.15, viewHeight * 0.23};
}

Rect selfieOvalRect(double viewWidth, double viewHeight, const OverlayMargins& margins) {
    // Example: a 400 by 800 view has margins 60 and 184, so the oval is 280 wide and 800 - 349.6 =
    // 450.4 high from y 184, leaving 165.6 below it.
    return {margins.x, margins.y, viewWidth - 2 * margins.x, viewHeight - 1.9 * margins.y};
}

}  // namespace orvid::OverlayGeometry
