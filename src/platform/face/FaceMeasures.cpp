#include "platform/face/FaceMeasures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

namespace orvid {

namespace {

double distance(const FacePoint& a, const FacePoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Mouth width, in eye distances, at which the smile score's widening term is zero.
constexpr double neutralMouthWidth = 0.8;

// A face's own axes, whatever its roll in the picture: along its eye line, towards the eye on the
// picture's right, and across it, down the face; in pixels from the middle of the eyes.
struct EyeLine {
    FacePoint middle;
    double ax = 0, ay = 0;  // the unit vector along the eye line
    double eyeDistance = 0;

    // None when the eyes coincide.
    static std::optional<EyeLine> of(const FaceLandmarks& face) {
        const FacePoint left = leftEyeCentre(face), right = rightEyeCentre(face);
        const double eyeDistance = distance(left, right);
        if (eyeDistance == 0) return std::nullopt;
        return EyeLine{{(left.x + right.x) / 2, (left.y + right.y) / 2},
                       (right.x - left.x) / eyeDistance,
                       (right.y - left.y) / eyeDistance,
                       eyeDistance};
    }
    double along(const FacePoint& p) const { return ax * (p.x - middle.x) + ay * (p.y - middle.y); }
    double down(const FacePoint& p) const { return -ay * (p.x - middle.x) + ax * (p.y - middle.y); }
};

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
    const auto eyes = EyeLine::of(face);
    if (!eyes) return 0;
    const auto down = [&](const FacePoint& p) { return eyes->down(p); };
    const auto along = [&](const FacePoint& p) { return eyes->along(p); };
    const double eyeDistance = eyes->eyeDistance;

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
    const auto eyes = EyeLine::of(face);
    if (!eyes) return {};
    const auto along = [&](const FacePoint& p) { return eyes->along(p); };
    const double eyeDistance = eyes->eyeDistance;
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
