#pragma once
#include "platform/image/Image.h"
#include "platform/image/Rect.h"
#include "platform/face/FaceFeature.h"

namespace orvid::selfiescreen {

// Where the selfie screen puts its views over a camera view of width w and height h (b: the
// height of its bounds), in the camera view's coordinates.

// The move's animated picture, at the top in the middle.
Rect gifFrame(double w, double h);
// The instruction label, above the bottom edge: two lines.
Rect labelFrame(double w, double h, double b);
inline constexpr int kLabelLines = 2;
// The instruction's font fills this share of each line's height.
inline constexpr double kLabelFontShare = 0.6;
// The sweeping bar at rest: at the oval's left edge, spanning its height.
Rect barFrame(double marginX, double marginY, double h);
// How far the bar moves right, to the oval's right edge.
double barTravel(double w, double marginX);
// The 64 x 44 loading picture in the middle of the camera view.
Rect loadingFrame(double w, double h);

// A detector position of the selfie buffer (imageWidth x imageHeight, origin bottom-left) as it
// lies on a view of viewWidth x viewHeight showing the buffer turned upright and mirrored
// (previewImage), drawn aspect-fill like the preview.
FacePoint markPosition(const FacePoint& point, double imageWidth, double imageHeight, double viewWidth,
                       double viewHeight);
// The face with its eyes and mouth moved to their places on such a view (scale 1).
FaceFeature markedFace(const FaceFeature& face, double imageWidth, double imageHeight, double viewWidth,
                       double viewHeight);

// The selfie buffer as the preview shows it: upright and mirrored like a mirror, the transpose of
// the buffer (its left edge, the scene's top, becomes the top).
Image previewImage(const Image& selfieBuffer);

}  // namespace orvid::selfiescreen
