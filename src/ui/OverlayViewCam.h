#pragma once
#include <QWidget>

#include "platform/Rect.h"

namespace orvid {

// The selfie guide over the camera preview: everything is dimmed but an upright oval for the
// face. The dimming is painted as one shape, the view less the oval, so the oval shows the preview
// untouched in a real window as offscreen. The oval is fixed at creation and does not follow
// later changes of size.
class OverlayViewCam : public QWidget {
public:
    explicit OverlayViewCam(const Rect& frame, QWidget* parent = nullptr);

    double marginX() const { return marginX_; }
    double marginY() const { return marginY_; }
    // Stored only; the oval stays where it was made.
    void setMarginX(double marginX) { marginX_ = marginX; }
    void setMarginY(double marginY) { marginY_ = marginY; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double marginX_;
    double marginY_;
    QRectF bounds_;  // the area dimmed
    QRectF oval_;    // the rectangle the clear oval is inscribed in
};

}  // namespace orvid
