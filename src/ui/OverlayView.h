#pragma once
#include <QWidget>

#include "platform/Rect.h"

namespace orvid {

// The document guide over the camera preview: everything is dimmed but a central window, whose
// corners carry brackets in the configured frame colour. The dimming is painted as one shape, the
// view less the window (nothing is masked or cleared, which a window system's backing store may
// not show as it does offscreen). Margins and window come from the frame given at creation; the
// brackets are painted from the current size and the stored margins.
class OverlayView : public QWidget {
public:
    explicit OverlayView(const Rect& frame, QWidget* parent = nullptr);

    double marginX() const { return marginX_; }
    double marginY() const { return marginY_; }
    // Moves the brackets only: the dimming keeps the window of creation.
    void setMarginX(double marginX);
    void setMarginY(double marginY);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double marginX_;
    double marginY_;
    QRectF bounds_;  // the area dimmed
    QRectF window_;  // the clear window in it
};

}  // namespace orvid
