#pragma once
#include <QWidget>

#include "platform/image/Rect.h"

namespace orvid {

// The selfie guide over the camera preview: everything is dimmed but an upright oval for the
// face. The dimming is painted as one shape, the view less the oval, so the oval shows the preview
// untouched in a real window as offscreen. The oval follows the view's size.
class OverlayViewCam : public QWidget {
public:
    explicit OverlayViewCam(const Rect& frame, QWidget* parent = nullptr);

    // The margins of the oval at the current size.
    double marginX() const;
    double marginY() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace orvid
