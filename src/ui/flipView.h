#pragma once
#include <QColor>
#include <QWidget>

#include "platform/image/Rect.h"

namespace orvid {

class ImageView;

// The card pictogram of the side flip: a translucent rounded background in the configured frame
// colour, and a picture of a card side. The picture keeps the frame it got at creation, whatever
// the view's later size, and is stretched to it.
class flipView : public QWidget {
public:
    explicit flipView(const Rect& frame, QWidget* parent = nullptr);

    ImageView* imageView() const { return imageView_; }
    QColor backgroundColor() const { return backgroundColor_; }

    // The front or the back of a card (an empty picture when the resource is missing), on the
    // frame colour configured now.
    void frontImage();
    void backImage();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyBackgroundColor();
    void showPicture(const char* name);

    ImageView* imageView_;
    QColor backgroundColor_;
};

}  // namespace orvid
