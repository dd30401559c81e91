#pragma once
#include "platform/Rect.h"
#include "platform/face/FaceFeature.h"

namespace orvid::docscreen {

// Where the document screen places its pieces in an image view of width w and height h. Pure
// arithmetic, so the numbers can be checked without a screen.

// The prompt line at the top: 5 % in from each side, 1.5 % down, 7 % of the height.
Rect headerFrame(double w, double h);

// The scanning bar at the top edge of the overlay's clear window, 3 high.
Rect barFrame(double w, double marginX, double marginY);
// How far the bar moves down to reach the window's bottom edge.
double barTravel(double h, double marginY);

// The holder's photo around a face found on a frame of height imageHeight. The face's bounds are
// as the detector reports them (origin at the bottom left); the result is in image pixels with
// the origin at the top left: a fifth of the face's width added on each side, three quarters of
// its height above it and three tenths below.
Rect facePhotoRect(const Rect& faceBounds, double imageHeight);

// A rectangle of image pixels scaled into a view.
Rect scaled(const Rect& rect, double sx, double sy);

// The face with its positions turned upside down in a view showing an image of height
// imageHeight scaled by sy: the landmark dots drawn from it land where the detector's
// bottom-left-origin dots appear once their view is flipped vertically (each dot's 8-point box
// flipped with it).
FaceFeature flippedForDrawing(const FaceFeature& face, double imageHeight, double sy);

}  // namespace orvid::docscreen
