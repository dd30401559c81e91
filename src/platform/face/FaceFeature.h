#pragma once
#include "platform/image/Rect.h"

namespace orvid {

// A point in the coordinates of a face detector's answer.
struct FacePoint {
    double x = 0;
    double y = 0;
    bool operator==(const FacePoint&) const = default;
};

// One face as the detector reports it. Every coordinate is in pixels of the buffer handed to the
// detector, with the origin at the buffer's BOTTOM-left corner and y growing upwards (so
// bounds.maxY() is the face's top edge). The screens' geometry is written in this convention.
struct FaceFeature {
    Rect bounds;
    bool hasLeftEyePosition = false;
    FacePoint leftEyePosition;
    bool hasRightEyePosition = false;
    FacePoint rightEyePosition;
    bool hasMouthPosition = false;
    FacePoint mouthPosition;
    bool leftEyeClosed = false;
    bool rightEyeClosed = false;
    // Selfie stream only: the eyes just came back open after a blink too shallow for either eye
    // to be judged closed (EyeOpennessTracker).
    bool shallowBlinkEnded = false;
    // Selfie stream only: the eyes' aspect ratio as a share of the person's own open level
    // (EyeOpennessTracker), once that level is known.
    bool hasEyeOpenness = false;
    double eyeOpenness = 0;
    bool hasSmile = false;  // reported by the selfie call only
    double smileScore = 0;  // selfie call only: how much the mouth smiles (FaceMeasures.h)
    // Selfie call only: how far the head is turned towards the right eye, read on the nose and the
    // face's outline (FaceMeasures.h, headTurn). A detector that reads no nose and outline leaves
    // hasHeadTurn false.
    bool hasHeadTurn = false;
    double noseTurn = 0;
    double outlineTurn = 0;
    bool hasFaceAngle = false;
    float faceAngle = 0;  // roll in degrees

    bool operator==(const FaceFeature&) const = default;
};

}  // namespace orvid
