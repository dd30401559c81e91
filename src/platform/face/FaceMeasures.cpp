#include "platform/face/FaceMeasures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace orvid {

namespace {

double distance(const FacePoint& a, const FacePoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Mouth width, in eye distances, at which the smile score's widening term is zero.
constexpr double neutralMouthWidth = 0.8;

}  // namespace

FacePoint centreOf(const FaceLandmarks& face, int first, int last) {
    FacePoint sum;
    for (int i = first; i <= last; ++i) {
        sum.x += face.points[i].x;
        sum.y += face.points[i].y;
    }
    const double count = last - first + 1;
    return {sum.x / count, sum.y / count};
}

FacePoint leftEyeCentre(const FaceLandmarks& face) {
    return centreOf(face, FaceLandmarks::leftEyeFirst,
                    FaceLandmarks::leftEyeFirst + FaceLandmarks::eyePointCount - 1);
}

FacePoint rightEyeCentre(const FaceLandmarks& face) {
    return centreOf(face, FaceLandmarks::rightEyeFirst,
                    FaceLandmarks::rightEyeFirst + FaceLandmarks::eyePointCount - 1);
}

FacePoint mouthCentre(const FaceLandmarks& face) {
    return centreOf(face, FaceLandmarks::mouthFirst, FaceLandmarks::mouthLast);
}

double eyeAspectRatio(const FaceLandmarks& face, int firstPoint) {
    const auto& p = face.points;
    const double width = distance(p[firstPoint], p[firstPoint + 3]);
    if (width == 0) return std::numeric_limits<double>::quiet_NaN();
    const double lids =
        distance(p[firstPoint + 1], p[firstPoint + 5]) + distance(p[firstPoint + 2], p[firstPoint + 4]);
    return lids / (2 * width);
}

double rollDegrees(const FacePoint& leftEye, const FacePoint& rightEye) {
    if (leftEye == rightEye) return 0;
    return std::atan2(rightEye.y - leftEye.y, rightEye.x - leftEye.x) * 180 / std::numbers::pi;
}

double smileScore(const FaceLandmarks& face) {
    const FacePoint left = leftEyeCentre(face), right = rightEyeCentre(face);
    const double eyeDistance = distance(left, right);
    if (eyeDistance == 0) return 0;
    // Unit vectors along the eye line and across it, pointing down the face.
    const double ax = (right.x - left.x) / eyeDistance, ay = (right.y - left.y) / eyeDistance;
    const auto down = [&](const FacePoint& p) { return -ay * p.x + ax * p.y; };
    const auto along = [&](const FacePoint& p) { return ax * p.x + ay * p.y; };

    const auto& p = face.points;
    const FacePoint& leftCorner = p[FaceLandmarks::leftMouthCorner];
    const FacePoint& rightCorner = p[FaceLandmarks::rightMouthCorner];
    // The middle of the mouth's opening, not of the outer lips: the lower lip is the thicker one
    // and drops with the jaw, so a mouth opened to speak would lift the outer lips' middle below
    // its corners as a smile does.
    const double lipsMiddle =
        (down(p[FaceLandmarks::innerUpperLipMiddle]) + down(p[FaceLandmarks::innerLowerLipMiddle])) / 2;
    const double cornerLift = lipsMiddle - (down(leftCorner) + down(rightCorner)) / 2;
    const double width = along(rightCorner) - along(leftCorner);
    return (cornerLift + (width - neutralMouthWidth * eyeDistance) / 2) / eyeDistance;
}

HeadTurn headTurn(const FaceLandmarks& face) {
    const FacePoint left = leftEyeCentre(face), right = rightEyeCentre(face);
    const double eyeDistance = distance(left, right);
    if (eyeDistance == 0) return {};
    const FacePoint middle{(left.x + right.x) / 2, (left.y + right.y) / 2};
    const auto along = [&](const FacePoint& p) {
        return ((p.x - middle.x) * (right.x - left.x) + (p.y - middle.y) * (right.y - left.y)) / eyeDistance;
    };
    const auto& p = face.points;
    const double nose = along(p[FaceLandmarks::noseTip]);
    const auto [leftmost, rightmost] =
        std::minmax_element(p.begin() + FaceLandmarks::jawFirst, p.begin() + FaceLandmarks::jawLast + 1,
                            [&](const FacePoint& a, const FacePoint& b) { return along(a) < along(b); });
    const double outlineWidth = along(*rightmost) - along(*leftmost);
    const double outlineMiddle = (along(*rightmost) + along(*leftmost)) / 2;
    return {.nose = nose / eyeDistance,
            .outline = outlineWidth > 0 ? (nose - outlineMiddle) / outlineWidth : 0};
}

}  // namespace orvid
