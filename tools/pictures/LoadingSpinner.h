#pragma once
#include <QImage>
#include <QRgb>
#include <vector>

namespace orvid::pictures {

// A spinner of twelve spokes on a white rounded plate, 128 x 88 (the shape of the place the
// selfie screen gives it); the darkest spoke moves one step clockwise each frame.
class LoadingSpinner {
public:
    static constexpr int spokes = 12;
    static constexpr int width = 128;
    static constexpr int height = 88;

    static QImage draw(int step);
    static std::vector<QRgb> colours();
};

}  // namespace orvid::pictures
