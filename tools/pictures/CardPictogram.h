#pragma once
#include <QImage>

namespace orvid::pictures {

// The pictogram of an identity card, 400 x 250, transparent around the card: its front (a photo
// box and lines of text) or its back (lines of text and a zone of machine-readable lines).
class CardPictogram {
public:
    static constexpr int width = 400;
    static constexpr int height = 250;

    static QImage front();
    static QImage back();
};

}  // namespace orvid::pictures
