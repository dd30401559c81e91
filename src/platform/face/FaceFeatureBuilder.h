#pragma once
#include "platform/face/FaceFeature.h"
#include "platform/face/FaceLandmarks.h"
#include "platform/face/ImageOrientation.h"

namespace orvid {

// The record of one face, in the coordinates of the buffer the upright picture was made from:
// bounds, the two eye centres and the mouth centre, each present when it lies inside the picture,
// and the roll, present with both eyes. "Left eye" is the eye on the upright picture's left.
// The eyes-closed and smile flags are left false: they are judgements (FaceJudgement.h).
FaceFeature faceFeatureFrom(const FaceLandmarks& face, ImageOrientation orientation, int pictureWidth,
                            int pictureHeight);

}  // namespace orvid
