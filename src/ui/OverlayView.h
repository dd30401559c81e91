#pragma once
#include <QSize>
#include <QWidget>

#include "platform/image/Rect.h"

namespace orvid {

// The document guide over the camera preview: everything is dimmed but a central window, whose
// corners carry brackets in the configured frame colour. The dimming is painted as one shape, the
// view less the window (nothing is masked or cleared, which a window system's backing store may
// not show as it does offscreen). Margins, window and brackets follow the view's size: each new
// size gives new margins.
class OverlayView : public QWidget {
public:
    explicit OverlayView(const Rect& frame, QWidget* parent = nullptr);

    double marginX() const { return marginX_; }
    double marginY() const { return marginY_; }
    // Moves the window and its brackets until the next change of size.
    void setMarginX(double marginX);
    void setMarginY(double marginY);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitMargins();

    double marginX_ = 0;
    double marginY_ = 0;
    QSize marginsFor_;  // the size the margins were computed for
};

}  // namespace orvid
