#pragma once
#include <opencv2/core.hpp>

#include "platform/face/FaceLandmarks.h"
#include "platform/image/Rect.h"

namespace orvid {

// The part of a picture around a face, turned level about the middle of its eyes, in the landmark
// model's grey; the eyes' middle lies `boxDrop` eye distances above the patch's centre, where the
// face's boxes are centred. The model's trees are not rotation-invariant: a face read level and
// boxed on its eyes reads about the same at any angle and whatever the detector's box. Only the
// part of the picture under the patch is made grey, and it is turned in grey.
class LevelFacePatch {
public:
    // A patch `sideOverEyes` eye distances wide around the face whose eye centres are `leftEye`
    // (on the picture's left) and `rightEye`, in a grey, BGR or BGRA picture; pixels beyond the
    // picture are black. The eyes must lie apart.
    LevelFacePatch(const cv::Mat& picture, const FacePoint& leftEye, const FacePoint& rightEye,
                   double sideOverEyes, double boxDrop);

    const cv::Mat& grey() const { return grey_; }
    // The face's box of `sideOverEyes` eye distances, in the patch's pixels.
    Rect box(double sideOverEyes) const;
    // Landmarks read on the patch, in the picture's pixels.
    FaceLandmarks onPicture(FaceLandmarks face) const;

private:
    cv::Mat grey_;
    double eyeDistance_;
    cv::Matx23d toPicture_;  // a patch pixel to the picture's
};

// The grey the landmark model reads a colour pixel as: the plain mean of its three colours,
// rounded down. Predicting on it gives exactly the landmarks of the colour picture, sooner.
cv::Mat modelGrey(const cv::Mat& part);

}  // namespace orvid
