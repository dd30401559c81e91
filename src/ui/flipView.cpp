/*
 * Draws the card pictogram of the side flip. The constructor sizes the widget to the given frame
 * and lays the stretched picture over it. frontImage and backImage each re-read the configured
 * frame colour, then load the matching bundled PNG. paintEvent fills a translucent rounded
 * rectangle in that colour beneath the picture.
 */
#include "ui/flipView.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "core/SdkSetting.h"
#include "ui/FrameworkResources.h"
#include "ui/ImageView.h"
#include "ui/QtRect.h"
#include "ui/UIColor.h"

namespace orvid {

namespace {
constexpr double backgroundAlpha = 0.7;
constexpr double cornerRadius = 30;
}  // namespace

flipView::flipView(const Rect& frame, QWidget* parent) : QWidget(parent), imageView_(new ImageView(this)) {
    setGeometry(toQRect(frame));
    applyBackgroundColor();
    imageView_->setContentMode(ImageView::ContentMode::ScaleToFill);
    // Child geometry is relative to this widget, so the picture starts at the origin and covers
    // the whole frame.
    imageView_->setGeometry(toQRect({0, 0, frame.width, frame.height}));
}

void flipView::frontImage() {
    applyBackgroundColor();
    showPicture("card_withoutframe");
}

void flipView::backImage() {
    applyBackgroundColor();
    showPicture("card_back_withoutframe");
}

void flipView::applyBackgroundColor() {
    // Read at every use: the service may have sent another colour since.
    backgroundColor_ =
        UIColor(SdkSetting::shared().corners_color.get()).withAlphaComponent(backgroundAlpha).toQColor();
    // Schedules a repaint so that paintEvent fills with the new colour.
    update();
}

void flipView::showPicture(const char* name) {
    const std::string path = frameworkResourcePath(name, "png");
    // An empty path gives an empty Image, which clears the previous picture rather than trying to
    // load a file with no name.
    imageView_->setImage(path.empty() ? Image()
                                      : ImageView::fromQImage(QImage(QString::fromStdString(path))));
}

void flipView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(background, backgroundColor_);
}

}  // namespace orvid
