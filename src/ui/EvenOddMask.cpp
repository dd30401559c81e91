#include "ui/EvenOddMask.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace orvid::EvenOddMask {

QRegion region(const QPainterPath& first, const QPainterPath& second, const QSize& size) {
    if (size.isEmpty()) return {};
    QPainterPath both = first;
    both.addPath(second);
    both.setFillRule(Qt::OddEvenFill);

    // Filled without antialiasing, so a pixel belongs to the area exactly when its centre does,
    // as it would when the path itself is painted.
    QImage coverage(size, QImage::Format_ARGB32_Premultiplied);
    coverage.fill(Qt::transparent);
    QPainter painter(&coverage);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillPath(both, Qt::black);
    painter.end();
    return QRegion(QBitmap::fromImage(coverage.createAlphaMask()));
}

void apply(QWidget& widget, const QPainterPath& first, const QPainterPath& second) {
    widget.setMask(region(first, second, widget.size()));
}

}  // namespace orvid::EvenOddMask
