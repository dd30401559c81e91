#pragma once
#include <QWidget>

#include "platform/image/Rect.h"
#include "ui/UIColor.h"

namespace orvid {

// A translucent rounded mark laid over a view: a rectangle of one colour with rounded corners,
// drawn at the given opacity. Its frame is in points of the view it is added to; the widget
// covers the whole pixels around it and paints the exact rectangle.
class MarkView : public QWidget {
public:
    MarkView(const Rect& frame, const UIColor& color, double cornerRadius, double alpha, QWidget* parent);

    const Rect& frame() const { return frame_; }
    const UIColor& color() const { return color_; }
    double cornerRadius() const { return cornerRadius_; }
    double alpha() const { return alpha_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Rect frame_;
    UIColor color_;
    double cornerRadius_;
    double alpha_;
};

}  // namespace orvid
