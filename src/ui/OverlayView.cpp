#include "ui/OverlayView.h"

#include <QPainter>
#include <QPainterPath>

#include "core/SdkSetting.h"
#include "ui/OverlayGeometry.h"
#include "ui/UIColor.h"

namespace orvid {
namespace {

QRectF toQRectF(const Rect& rect) { return QRectF(rect.x, rect.y, rect.width, rect.height); }

}  // namespace

OverlayView::OverlayView(const Rect& frame, QWidget* parent) : QWidget(parent) {
    const OverlayMargins margins = OverlayGeometry::documentMargins(frame.width, frame.height);
    marginX_ = margins.x;
    marginY_ = margins.y;
    setGeometry(toQRectF(frame).toRect());
    bounds_ = QRectF(0, 0, frame.width, frame.height);
    window_ = toQRectF(OverlayGeometry::documentWindow(frame.width, frame.height, margins));
}

void OverlayView::setMarginX(double marginX) {
    marginX_ = marginX;
    update();
}

void OverlayView::setMarginY(double marginY) {
    marginY_ = marginY;
    update();
}

void OverlayView::paintEvent(QPaintEvent*) {
    QPainterPath veil;
    veil.setFillRule(Qt::OddEvenFill);
    veil.addRect(bounds_);
    veil.addRect(window_);
    QPainter painter(this);
    painter.fillPath(veil, UIColor(0, 0, 0, OverlayGeometry::kDocumentDimAlpha).toQColor());

    // The brackets straddle the window's edge: only their outer half, over the dimming, is drawn.
    painter.setClipPath(veil);
    // The colour is configured remotely and may change between two paintings.
    const QColor corners = UIColor(SdkSetting::shared().corners_color.get(), 1.0).toQColor();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(corners, OverlayGeometry::kBracketLineWidth, Qt::SolidLine, Qt::FlatCap));
    for (const LineSegment& arm : OverlayGeometry::cornerBrackets(width(), height(), {marginX_, marginY_}))
        painter.drawLine(QPointF(arm.fromX, arm.fromY), QPointF(arm.toX, arm.toY));
}

}  // namespace orvid
