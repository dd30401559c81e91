#pragma once
#include <QImage>
#include <vector>

namespace orvid {

// A picture that plays by itself: a list of images shown one after the other, each for the same
// share of the total duration, over and over. An image that must stay longer appears several
// times in a row; the repeated entries share their pixels (QImage copies are shallow).
class AnimatedImage {
public:
    AnimatedImage(std::vector<QImage> images, double duration);

    const std::vector<QImage>& images() const { return images_; }
    // Seconds for one pass through every entry.
    double duration() const { return duration_; }
    // Milliseconds each entry stays on screen (0 when there is no entry).
    int entryMilliseconds() const;

private:
    std::vector<QImage> images_;
    double duration_ = 0;
};

}  // namespace orvid
