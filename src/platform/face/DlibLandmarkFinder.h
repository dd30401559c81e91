#pragma once
#include <memory>
#include <string>

#include "platform/face/FaceLandmarkFinder.h"

namespace orvid {

// Where the 68-point landmark model is read from: $ORVID_FACE_LANDMARKS, else Debian's copy.
std::string faceLandmarkModelPath();

// The process's one dlib face finder (HOG frontal face detector and 68-point shape predictor),
// built at the first call; its models are loaded at its first use. Safe to use from any thread.
std::shared_ptr<FaceLandmarkFinder> sharedDlibLandmarkFinder();

}  // namespace orvid
