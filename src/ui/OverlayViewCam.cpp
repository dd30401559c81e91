#include "ui/OverlayViewCam.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/OverlayGeometry.h"
#include "ui/UIColor.h"

namespace orvid {

OverlayViewCam::OverlayViewCam(const Rect& frame, QWidget* parent) : QWidget(parent) {
    const OverlayMargins margins = OverlayGeometry::selfieMargins(frame.width, frame.height);
    marginX_ = margins.x;
    marginY_ = margins.y;
    setGeometry(QRectF(frame.x, frame.y, frame.width, frame.height).toRect());
    bounds_ = QRectF(0, 0, frame.width, frame.height);
    const Rect oval = OverlayGeometry::selfieOvalRect(frame.width, frame.height, margins);
    oval_ = QRectF(oval.x, oval.y, oval.width, oval.height);
}

void OverlayViewCam::paintEvent(QPaintEvent*) {
    QPainterPath veil;
    veil.setFillRule(Qt::OddEvenFill);
    veil.addRect(bounds_);
    veil.addEllipse(oval_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(veil, UIColor(0, 0, 0, OverlayGeometry::kSelfieDimAlpha).toQColor());
}

}  // namespace orvid
