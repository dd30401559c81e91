/*
 * Shows an Image in a Qt widget and lets other threads feed it frames. A Feed, shared with capture
 * threads, holds the latest posted frame under its mutex and schedules at most one queued call to
 * the GUI thread; that call takes the frame and passes it to setImage, which repaints. The
 * destructor clears the feed's back-pointer under the same lock, so later posts are dropped.
 * Painting wraps the stored pixels in a QImage without copying and draws them stretched or
 * aspect-filled.
 */
#include "ui/ImageView.h"

#include <QMetaObject>
#include <QPainter>

#include "ui/QtRect.h"
#include "ui/ViewGeometry.h"

namespace orvid {

void ImageView::Feed::post(Image frame) {
    std::lock_guard lock(mutex_);
    if (!view_) return;
    // A newer frame replaces one not yet delivered, and scheduled_ keeps the number of pending
    // calls to one.
    pending_ = std::move(frame);
    if (scheduled_) return;
    scheduled_ = true;
    // The view cannot go away meanwhile: its destructor takes this lock first, and a posted call
    // to a destroyed view is dropped by Qt.
    QMetaObject::invokeMethod(
        view_,
        [weak = self_] {
            if (auto feed = weak.lock()) feed->deliver();
        },
        Qt::QueuedConnection);
}

void ImageView::Feed::deliver() {
    Image frame;
    ImageView* view = nullptr;
    {
        std::lock_guard lock(mutex_);
        frame = std::move(pending_);
        // Resets the moved-from member to a definite empty image.
        pending_ = Image();
        scheduled_ = false;
        view = view_;
    }
    // setImage runs outside the lock, so posting threads are not blocked while the view updates.
    if (view) view->setImage(frame);
}

ImageView::ImageView(QWidget* parent) : QWidget(parent), feed_(std::make_shared<Feed>()) {
    feed_->view_ = this;
    // self_ can only be set once the shared_ptr exists, which is after make_shared.
    feed_->self_ = feed_;
}

ImageView::~ImageView() {
    std::lock_guard lock(feed_->mutex_);
    feed_->view_ = nullptr;
    feed_->pending_ = Image();
}

void ImageView::setImage(const Image& image) {
    image_ = image;
    update();
}

void ImageView::setContentMode(ContentMode mode) {
    contentMode_ = mode;
    update();
}

QImage ImageView::toQImage(const Image& image) {
    if (image.empty()) return {};
    // Rows are read as tightly packed, width * channels bytes each; any channel count other than
    // 1, 3 or 4 gives a null picture, and paintEvent skips it.
    const int stride = image.width() * image.channels();
    switch (image.channels()) {
        case 1: return QImage(image.data(), image.width(), image.height(), stride, QImage::Format_Grayscale8);
        case 3: return QImage(image.data(), image.width(), image.height(), stride, QImage::Format_BGR888);
        case 4:
            // Blue, green, red, alpha in memory: Qt's 32-bit ARGB word on a little-endian machine.
            static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "BGRA pixels are read as ARGB32 words");
            return QImage(image.data(), image.width(), image.height(), stride, QImage::Format_ARGB32);
        default: return {};
    }
}

Image ImageView::fromQImage(const QImage& picture) {
    if (picture.isNull()) return {};
    // Any source format is brought to ARGB32 first, so the copied bytes are the four-byte pixels
    // the Image expects.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    const int rowBytes = argb.width() * 4;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(rowBytes) * argb.height());
    for (int row = 0; row < argb.height(); ++row)
        std::copy_n(argb.constScanLine(row), rowBytes,
                    pixels.begin() + static_cast<std::ptrdiff_t>(row) * rowBytes);
    return Image(argb.width(), argb.height(), 4, std::move(pixels));
}

void ImageView::paintEvent(QPaintEvent*) {
    const QImage picture = toQImage(image_);
    if (picture.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The clip keeps the overflow of an aspect-filled picture inside the widget.
    painter.setClipRect(rect());
    const QRectF target = contentMode_ == ContentMode::AspectFill
                              ? toQRectF(ViewGeometry::aspectFillFrame(picture.width(), picture.height(),
                                                                       toRect(QRectF(rect()))))
                              : QRectF(rect());
    painter.drawImage(target, picture);
}

}  // namespace orvid
