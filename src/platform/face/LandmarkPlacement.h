#pragma once
#include <functional>
#include <optional>

#include "platform/face/FaceLandmarks.h"

namespace orvid {

// Places one found face's landmarks from several predictions of the landmark model. One
// prediction depends on where the detector's coarse search grid put the box; the mean of the
// predictions on the picture and on its mirror image, and again on the box those call for, is
// steadier, which matters for the eyelids. Also turns away what is not a face.
struct LandmarkPlacement {
    using Prediction = std::function<FaceLandmarks(const Rect& box)>;

    int pictureWidth = 0;
    Prediction onPicture;  // box and landmarks in the picture's pixels
    Prediction onMirror;   // box and landmarks in the mirror image's pixels

    // The landmarks of the face the detector boxed with this confidence, or nothing when a weak
    // find's landmarks disagree with those found on the mirror image (a pattern, not a face).
    // The result's box is the detector's.
    std::optional<FaceLandmarks> place(const Rect& found, double confidence) const;
    // The first look alone, on the picture and its mirror image in the detector's box: enough
    // where the landmarks are only a start (a face read level is read again).
    std::optional<FaceLandmarks> firstLook(const Rect& found, double confidence) const;

private:
    // A prediction on the mirror image in the box mirrored, brought back onto the picture.
    FaceLandmarks onMirrorOf(const Rect& box) const;
};

// Root mean square distance between the same points of two placements, in eye distances of the
// first: 0 when they agree. Infinite when the first's eyes coincide.
double placementSpread(const FaceLandmarks& a, const FaceLandmarks& b);

}  // namespace orvid
