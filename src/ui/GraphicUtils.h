#pragma once
#include "platform/image/Image.h"
#include "platform/image/Rect.h"
#include "platform/face/FaceFeature.h"
#include "ui/UIColor.h"

class QWidget;

namespace orvid {

class MarkView;

// The image and marking operations both capture screens and the liveness check share. Holds no
// state: the image operations may run on any thread, the ones that add views on the main
// thread only.
class GraphicUtils {
public:
    // The one instance of the process, made on first use.
    static GraphicUtils& shared();

    // A camera frame (BGRA from the capture layer, or any image) as an image of its own: the
    // same pixel size, channels and orientation, sharing nothing with the frame.
    Image convert(const Image& cmage) const;

    // The pixels of the rectangle (image pixels, origin top-left), widened outward to whole pixels
    // and clipped to the image. An empty image when the rectangle misses the image or is not
    // made of finite numbers.
    Image cropImage(const Image& docImage, const Rect& cropRect) const;

    // Adds a mark over toView as its topmost child: corner radius 10, opacity 0.3.
    MarkView* addRectangle(const Rect& rect, QWidget* toView, const UIColor& withColor) const;
    // The same with corner radius 3 and opacity 0.8 (on the 8 x 8 landmark dots, a rounded square).
    MarkView* addCercle(const Rect& cercle, QWidget* toView, const UIColor& withColor) const;

    // A quality figure from 22 to 92: 32 for a face held upright (a reported roll within 5
    // degrees either way), else 22; then 10 for each of: left eye open, right eye open, no smile,
    // mouth found, left eye found, right eye found.
    double faceRate(const FaceFeature& face) const;

    // An 8 x 8 dot for the mouth, the left eye and the right eye, each only when reported, at
    // ((x - 4) * xscale, (y - 4) * yscale) of the position as the detector gives it; the size is
    // not scaled.
    void drawFaceLandmarks(const FaceFeature& face, QWidget* fView, double xscale, double yscale,
                           const UIColor& pointColor) const;

private:
    GraphicUtils() = default;
};

}  // namespace orvid
