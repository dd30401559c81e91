#pragma once
#include "platform/face/FaceLandmarks.h"

namespace orvid {

// Measures of one face read from its landmarks, in the upright picture's pixels (top-left origin).

// Mean of the points first..last, both included.
FacePoint centreOf(const FaceLandmarks& face, int first, int last);
FacePoint leftEyeCentre(const FaceLandmarks& face);   // the eye on the picture's left
FacePoint rightEyeCentre(const FaceLandmarks& face);  // the eye on the picture's right
FacePoint mouthCentre(const FaceLandmarks& face);     // mean of the outer and inner lip points

// Eye aspect ratio of the eye whose six points start at `firstPoint`: the mean of the two
// lid-to-lid distances over the distance between the eye's corners. About 0.3 for an open eye,
// near 0.1 for a closed one. Not a number when the corners coincide.
double eyeAspectRatio(const FaceLandmarks& face, int firstPoint);

// Roll of the face in degrees: the slope of the line from the left eye to the right eye, positive
// when the right eye sits lower in the picture (the head leans to the picture's right).
double rollDegrees(const FacePoint& leftEye, const FacePoint& rightEye);

// How much the mouth smiles, in eye distances: the lift of the mouth corners above the middle of
// the mouth's opening (between the inner lips) plus half of the mouth's widening beyond 0.8 eye
// distances, both measured along the eye line. Near 0 for a neutral mouth, above 0.13 for a clear
// smile; 0 when the eyes coincide.
double smileScore(const FaceLandmarks& face);

// How far the head is turned, read on what speaking does not move, along the eye line and positive
// towards the eye on the picture's right: the nose tip off the middle of the eyes, in eye
// distances, and off the middle of the face's outline (the jaw line from temple to temple), in
// widths of that outline. A head turned 15 degrees moves them by about 0.09 and 0.05; a jaw
// dropping to speak moves neither. Both 0 when the eyes coincide, the outline's 0 when it has no
// width.
struct HeadTurn {
    double nose = 0;
    double outline = 0;
};
HeadTurn headTurn(const FaceLandmarks& face);

}  // namespace orvid
