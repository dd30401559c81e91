#pragma once
#include "platform/image/Rect.h"

namespace orvid {

// The frames the screens' views take, in the coordinates of the view they are placed in.
namespace ViewGeometry {

// A full-width toast: 20 points from each side, its top 100 points above the bottom, 50 high.
Rect toastFrame(double viewWidth, double viewHeight);
// A toast of the given size, centred across, its top 100 points above the bottom.
Rect toastFrame(double viewWidth, double viewHeight, double toastWidth, double toastHeight);

// The card pictogram during a flip: half the root view's size, centred in it.
Rect flipFrame(const Rect& rootFrame);

// Where a picture is drawn to cover the bounds while keeping its proportions (the parts that
// overflow are cut off), centred. Nothing when either size is empty.
Rect aspectFillFrame(double imageWidth, double imageHeight, const Rect& bounds);

// Where a rectangle of such a picture's pixels (origin at the top left) appears once the picture
// is drawn by aspectFillFrame: the picture's one scale and its centring offset. Nothing when
// either size is empty.
Rect aspectFillRect(const Rect& pictureRect, double imageWidth, double imageHeight, const Rect& bounds);

}  // namespace ViewGeometry
}  // namespace orvid
