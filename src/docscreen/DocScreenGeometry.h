#pragma once
#include "platform/image/Rect.h"
#include "platform/face/FaceFeature.h"

namespace orvid::docscreen {

// Where the document screen places its pieces in an image view of width w and height h. Pure
// arithmetic, so the numbers can be checked without a screen.

// The prompt line at the top: 5 % in from each side, 1.5 % down, 7 % of the height.
Rect headerFrame(double w, double h);
// The prompt's font fills this share of the line's height, as a phone's system font fills it.
inline constexpr double kPromptFontShare = 0.6;

// The scanning bar at the top edge of the overlay's clear window, 3 high.
Rect barFrame(double w, double marginX, double marginY);
// How far the bar moves down to reach the window's bottom edge.
double barTravel(double h, double marginY);

// The holder's photo around a face found on a frame of height imageHeight. The face's bounds are
// as the detector reports them (origin at the bottom left); the result is in image pixels with
// the origin at the top left: a fifth of the face's width added on each side, three quarters of
// its height above it and three tenths below.
Rect facePhotoRect(const Rect& faceBounds, double imageHeight);

// The side image around the document's rectangle that the side's reader found (frame pixels): a
// tenth of its width added on the left and on the right and a tenth of its height above and
// below. The reader places its rectangle from the printed labels, which stand in from the card's
// edges: cut at it, the side image would lose the card's margins and border.
Rect sideImageRect(const Rect& documentRect);
inline constexpr double kSideImageMarginShare = 0.1;

// Marks are placed as the preview places the frame (aspect-fill in viewBounds), so they land on
// what they mark whatever the frame's and the view's proportions.

// A rectangle of frame pixels (origin top left) where the preview shows it.
Rect markRect(const Rect& frameRect, double frameWidth, double frameHeight, const Rect& viewBounds);

// The face with its eyes and mouth at the view positions where the preview shows them. The
// detector's positions have their origin at the bottom left; the result's are the view's (origin
// top left, scale 1).
FaceFeature markedFace(const FaceFeature& face, double frameWidth, double frameHeight, const Rect& viewBounds);

}  // namespace orvid::docscreen
