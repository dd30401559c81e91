#pragma once
#include <QImage>
#include <QRgb>
#include <vector>

namespace orvid::pictures {

// Which way an arrow beside the face points: none, towards the picture's left, its right, or
// both ways.
enum class TurnHint { none, left, right, both };

// One pose of the face: `turn` from -1 (turned fully to the picture's left) to 1 (to its right),
// `eyesOpen` from 0 (closed) to 1, `smile` from 0 (straight mouth) to 1 (open smile).
struct FacePose {
    double turn = 0;
    double eyesOpen = 1;
    double smile = 0;
};

// A flat face pictogram on a round white badge, 200 x 200, transparent around the badge.
class FacePictogram {
public:
    static constexpr int size = 200;

    static QImage draw(const FacePose& pose, TurnHint hint);
    // The colours the pictogram is drawn with, for the GIF palette.
    static std::vector<QRgb> colours();
};

}  // namespace orvid::pictures
