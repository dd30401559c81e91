#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/AnimatedImage.h"
#include "ui/GifImageSource.h"

namespace orvid {

// Animated pictures from GIF files. Every frame stays on screen for its own delay: the picture is
// a list of entries of one common length (the greatest common divisor of the delays) in which a
// frame is repeated as often as its delay needs. Nothing is cached; each call decodes again.
// Failures print one console line and give no picture.
class UIImageGif {
public:
    UIImageGif() = delete;

    // The library's own picture data/pictures/NAME.gif.
    static std::optional<AnimatedImage> gifImageWithName(const std::string& name);
    static std::optional<AnimatedImage> gifImageWithData(const std::vector<std::uint8_t>& data);
    // A local file: a path or a file:// URL. Other schemes are not fetched.
    static std::optional<AnimatedImage> gifImageWithURL(const std::string& gifUrl);
    // None when the source has no frame that decodes.
    static std::optional<AnimatedImage> animatedImageWithSource(const GifImageSource& source);

    // Seconds, never below 0.1; 0.1 when the frame gives no delay.
    static double delayForImageAtIndex(int index, const GifImageSource& source);
    // Euclid's algorithm; an absent value gives the other one, two absent values give 0.
    static int gcdForPair(std::optional<int> a, std::optional<int> b);
    // 1 for an empty list.
    static int gcdForArray(const std::vector<int>& array);
};

}  // namespace orvid
