#pragma once
#include <array>
#include <vector>

#include "platform/image/Rect.h"
#include "platform/face/FaceFeature.h"

namespace orvid {

// One face as the landmark model places it, in pixels of the upright picture it looked at
// (origin at the top left, y growing downwards). The 68 points follow the usual layout: jaw 0-16,
// brows 17-26, nose 27-35, the eye on the picture's left 36-41 and on its right 42-47 (each from
// its outer corner, clockwise), outer lips 48-59, inner lips 60-67.
struct FaceLandmarks {
    static constexpr int count = 68;
    static constexpr int jawFirst = 0;
    static constexpr int jawLast = 16;
    static constexpr int noseTip = 30;
    static constexpr int leftEyeFirst = 36;   // eye on the picture's left
    static constexpr int rightEyeFirst = 42;  // eye on the picture's right
    static constexpr int eyePointCount = 6;
    static constexpr int mouthFirst = 48;
    static constexpr int mouthLast = 67;
    static constexpr int leftMouthCorner = 48;
    static constexpr int rightMouthCorner = 54;
    static constexpr int upperLipTop = 51;
    static constexpr int lowerLipBottom = 57;
    static constexpr int innerUpperLipMiddle = 62;
    static constexpr int innerLowerLipMiddle = 66;

    Rect box;  // the detector's face box
    std::array<FacePoint, count> points{};
};

// The landmarks of the same face in the picture mirrored left to right (`pictureWidth` pixels
// wide): each point moved to x' = pictureWidth - 1 - x and renumbered, so that the eye on the
// picture's left is again 36-41, the left mouth corner again 48, and so on.
FaceLandmarks mirrored(const FaceLandmarks& face, int pictureWidth);

// The point-by-point mean of several placements of one face; its box is the first one's.
FaceLandmarks averaged(const std::vector<FaceLandmarks>& placements);

// The box the face detector would draw around these landmarks: the landmarks' extent, widened
// and raised the way the detector's boxes sit on faces. A box from the landmarks follows the face
// rather than the detector's coarse search grid.
Rect boxAroundLandmarks(const FaceLandmarks& face);

}  // namespace orvid
