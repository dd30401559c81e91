#include "ui/OverlayViewCam.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/EvenOddMask.h"
#include "ui/OverlayGeometry.h"
#include "ui/UIColor.h"

namespace orvid {

OverlayViewCam::OverlayViewCam(const Rect& frame, QWidget* parent) : QWidget(parent) {
    const OverlayMargins margins = OverlayGeometry::selfieMargins(frame.width, frame.height);
    marginX_ = margins.x;
    marginY_ = margins.y;
    setGeometry(QRectF(frame.x, frame.y, frame.width, frame.height).toRect());

    const Rect oval = OverlayGeometry::selfieOvalRect(frame.width, frame.height, margins);
    QPainterPath ellipse, whole;
    ellipse.addEllipse(QRectF(oval.x, oval.y, oval.width, oval.height));
    whole.addRect(QRectF(0, 0, frame.width, frame.height));
    EvenOddMask::apply(*this, ellipse, whole);
}

void OverlayViewCam::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), UIColor(0, 0, 0, OverlayGeometry::kSelfieDimAlpha).toQColor());
}

}  // namespace orvid
