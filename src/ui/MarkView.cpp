/*
 * Places a widget that ignores the mouse over the whole pixels around a fractional frame. It then
 * paints that exact rounded rectangle inside the widget, at the stored opacity.
 */
#include "ui/MarkView.h"

#include <QPainter>

namespace orvid {

MarkView::MarkView(const Rect& frame, const UIColor& color, double cornerRadius, double alpha,
                   QWidget* parent)
    : QWidget(parent),
      frame_(frame.standardized()),
      color_(color),
      cornerRadius_(cornerRadius),
      alpha_(alpha) {
    setGeometry(QRectF(frame_.x, frame_.y, frame_.width, frame_.height).toAlignedRect());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MarkView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(alpha_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_.toQColor());
    // The frame is in the parent's points, so the widget's integer position is subtracted: a frame
    // at x 10.4 on a widget placed at x 10 is drawn from 0.4.
    const QRectF exact(frame_.x - x(), frame_.y - y(), frame_.width, frame_.height);
    painter.drawRoundedRect(exact, cornerRadius_, cornerRadius_);
}

}  // namespace orvid
