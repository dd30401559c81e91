#pragma once
#include <QPainterPath>
#include <QRegion>
#include <QSize>

class QWidget;

namespace orvid {

// Masks a widget to the area two shapes cover under the even-odd rule: with one shape inside the
// other, the ring between them. A widget mask also clips what the widget paints, so whatever it
// strokes over the inner shape is not seen.
namespace EvenOddMask {

// The whole pixels of size (from the top-left corner) whose centres lie inside exactly one of
// the two shapes.
QRegion region(const QPainterPath& first, const QPainterPath& second, const QSize& size);

// Sets the region above, over the widget's current size, as the widget's mask.
void apply(QWidget& widget, const QPainterPath& first, const QPainterPath& second);

}  // namespace EvenOddMask
}  // namespace orvid
