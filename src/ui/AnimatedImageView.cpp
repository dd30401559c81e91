/*
 * Plays an AnimatedImage in a label. setAnimatedImage shows the first entry and starts a repeating
 * timer. Each tick moves to the next entry, wrapping around at the end, and repaints only when the
 * frame changes.
 */
#include "ui/AnimatedImageView.h"

#include <QPixmap>

#include <algorithm>

namespace orvid {

AnimatedImageView::AnimatedImageView(QWidget* parent) : QLabel(parent) {
    setScaledContents(true);
    // Millisecond accuracy, so short entries keep their common length.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { advance(); });
}

void AnimatedImageView::setAnimatedImage(std::optional<AnimatedImage> image) {
    timer_.stop();
    image_ = std::move(image);
    index_ = 0;
    clear();
    if (!image_ || image_->images().empty()) {
        image_.reset();
        return;
    }
    showEntry(0);
    // At least 1 ms, because a zero-length image gives 0 and a zero interval would fire on every
    // event-loop pass.
    if (image_->images().size() > 1) timer_.start(std::max(image_->entryMilliseconds(), 1));
}

void AnimatedImageView::showEntry(std::size_t index) {
    const auto& images = image_->images();
    // Repeated entries share one frame: only a new frame needs painting.
    const bool sameFrame = !pixmap().isNull() && images[index].cacheKey() == images[index_].cacheKey();
    // Set only after the comparison above, which reads the entry shown before.
    index_ = index;
    if (!sameFrame) setPixmap(QPixmap::fromImage(images[index]));
}

void AnimatedImageView::advance() {
    if (!image_) return;
    showEntry((index_ + 1) % image_->images().size());
}

}  // namespace orvid
