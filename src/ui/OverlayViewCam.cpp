/*
 * Computes the selfie margins from the widget's current size at each call, so the oval follows
 * every resize without stored state. It paints the dimming as the view's rectangle less an
 * ellipse.
 */
#include "ui/OverlayViewCam.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/OverlayGeometry.h"
#include "ui/UIColor.h"

namespace orvid {

OverlayViewCam::OverlayViewCam(const Rect& frame, QWidget* parent) : QWidget(parent) {
    setGeometry(QRectF(frame.x, frame.y, frame.width, frame.height).toRect());
}

double OverlayViewCam::marginX() const { return OverlayGeometry::selfieMargins(width(), height()).x; }

double OverlayViewCam::marginY() const { return OverlayGeometry::selfieMargins(width(), height()).y; }

void OverlayViewCam::paintEvent(QPaintEvent*) {
    const Rect oval =
        OverlayGeometry::selfieOvalRect(width(), height(), OverlayGeometry::selfieMargins(width(), height()));
    QPainterPath veil;
    // With the odd-even rule the ellipse inside the rectangle is covered twice and stays
    // unpainted, leaving the preview clear inside the oval.
    veil.setFillRule(Qt::OddEvenFill);
    veil.addRect(QRectF(rect()));
    veil.addEllipse(QRectF(oval.x, oval.y, oval.width, oval.height));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(veil, UIColor(0, 0, 0, OverlayGeometry::kSelfieDimAlpha).toQColor());
}

}  // namespace orvid
