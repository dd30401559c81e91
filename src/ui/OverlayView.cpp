#include "ui/OverlayView.h"

#include <QPainter>
#include <QPainterPath>

#include "core/SdkSetting.h"
#include "ui/OverlayGeometry.h"
#include "ui/QtRect.h"
#include "ui/UIColor.h"

namespace orvid {

OverlayView::OverlayView(const Rect& frame, QWidget* parent) : QWidget(parent) {
    setGeometry(toQRectF(frame).toRect());
    fitMargins();
}

void OverlayView::setMarginX(double marginX) {
    marginX_ = marginX;
    update();
}

void OverlayView::setMarginY(double marginY) {
    marginY_ = marginY;
    update();
}

void OverlayView::resizeEvent(QResizeEvent* event) {
    fitMargins();
    QWidget::resizeEvent(event);
}

void OverlayView::fitMargins() {
    // A hidden view gets its resize event when shown: margins set by hand meanwhile are kept.
    if (size() == marginsFor_) return;
    marginsFor_ = size();
    const OverlayMargins margins = OverlayGeometry::documentMargins(width(), height());
    marginX_ = margins.x;
    marginY_ = margins.y;
}

void OverlayView::paintEvent(QPaintEvent*) {
    const OverlayMargins margins{marginX_, marginY_};
    QPainterPath veil;
    veil.setFillRule(Qt::OddEvenFill);
    veil.addRect(QRectF(rect()));
    veil.addRect(toQRectF(OverlayGeometry::documentWindow(width(), height(), margins)));
    QPainter painter(this);
    painter.fillPath(veil, UIColor(0, 0, 0, OverlayGeometry::kDocumentDimAlpha).toQColor());

    // The brackets straddle the window's edge: only their outer half, over the dimming, is drawn.
    painter.setClipPath(veil);
    // The colour is configured remotely and may change between two paintings.
    const QColor corners = UIColor(SdkSetting::shared().corners_color.get(), 1.0).toQColor();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(corners, OverlayGeometry::kBracketLineWidth, Qt::SolidLine, Qt::FlatCap));
    for (const LineSegment& arm : OverlayGeometry::cornerBrackets(width(), height(), margins))
        painter.drawLine(QPointF(arm.fromX, arm.fromY), QPointF(arm.toX, arm.toY));
}

}  // namespace orvid
