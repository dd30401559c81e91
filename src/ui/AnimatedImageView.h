#pragma once
#include <QLabel>
#include <QTimer>
#include <optional>

#include "ui/AnimatedImage.h"

namespace orvid {

// An image view that plays an animated image by itself: every entry is shown for the image's
// common entry length, in order, starting again after the last one. The picture is scaled to fill
// the view, as an image view does by default. A one-entry image is shown still.
class AnimatedImageView : public QLabel {
public:
    explicit AnimatedImageView(QWidget* parent = nullptr);

    // Starts playing from the first entry; none clears the view.
    void setAnimatedImage(std::optional<AnimatedImage> image);
    const std::optional<AnimatedImage>& animatedImage() const { return image_; }
    // The entry on screen (0 when there is none).
    std::size_t currentIndex() const { return index_; }
    bool isAnimating() const { return timer_.isActive(); }

private:
    void showEntry(std::size_t index);
    void advance();

    std::optional<AnimatedImage> image_;
    std::size_t index_ = 0;
    QTimer timer_;
};

}  // namespace orvid
