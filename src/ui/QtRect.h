#pragma once
#include <QRect>
#include <QRectF>

#include "platform/image/Rect.h"

namespace orvid {

// Between the pure geometry's rectangles and Qt's. Widgets sit on whole pixels: toQRect rounds
// a fractional frame to the nearest one.
inline QRectF toQRectF(const Rect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }
inline QRect toQRect(const Rect& rect) { return toQRectF(rect).toRect(); }
inline Rect toRect(const QRectF& rect) { return {rect.x(), rect.y(), rect.width(), rect.height()}; }

}  // namespace orvid
