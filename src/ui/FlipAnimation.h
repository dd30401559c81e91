#pragma once
#include <functional>

#include "platform/image/Rect.h"

namespace orvid {

class flipView;

// The card turning over between two sides of a document: the pictogram is placed half the root
// view's size and centred in it (rootFrame: the root view's frame, (0, 0, width, height) for a
// window), fades in showing the front (0.3 s), turns over from the right to the back (1.5 s) and
// fades out (1.0 s). It ends hidden, showing the back. Returns at once; GUI thread.
//
// `ended`, when given, is called once with true when the last fade has run to its end, or with
// false when the pictogram was destroyed or a newer flip took over first.
void doFlipAnimation(flipView* flipImage, const Rect& rootFrame,
                     std::function<void(bool finished)> ended = {});

}  // namespace orvid
