#include "platform/face/LandmarkPlacement.h"

#include <cmath>
#include <limits>

#include "platform/face/FaceMeasures.h"

namespace orvid {

namespace {

// Below this detector confidence a find must also be found alike on the mirror image.
constexpr double confidentFind = 0.5;
// Real faces, turned and blurred ones included, agree with their mirror image within 0.1 eye
// distances; the patterns weakly taken for faces (a badge or a name tag on a suit) differ by
// 0.13 and more.
constexpr double mirrorAgreement = 0.12;
// The second look, on the box the first landmarks call for, is kept when it lands within this
// of the first: a turned face's extent calls for a box the model was not trained on.
constexpr double secondLookAgreement = 0.1;

}  // namespace

double placementSpread(const FaceLandmarks& a, const FaceLandmarks& b) {
    const FacePoint left = leftEyeCentre(a), right = rightEyeCentre(a);
    const double eyeDistance = std::hypot(right.x - left.x, right.y - left.y);
    if (eyeDistance == 0) return std::numeric_limits<double>::infinity();
    double sum = 0;
    for (int i = 0; i < FaceLandmarks::count; ++i)
        sum += std::pow(a.points[i].x - b.points[i].x, 2) + std::pow(a.points[i].y - b.points[i].y, 2);
    return std::sqrt(sum / FaceLandmarks::count) / eyeDistance;
}

std::optional<FaceLandmarks> LandmarkPlacement::firstLook(const Rect& found, double confidence) const {
    const FaceLandmarks direct = onPicture(found), reflected = onMirrorOf(found);
    if (confidence < confidentFind && !(placementSpread(direct, reflected) <= mirrorAgreement))
        return std::nullopt;
    FaceLandmarks face = averaged({direct, reflected});
    face.box = found;
    return face;
}

std::optional<FaceLandmarks> LandmarkPlacement::place(const Rect& found, double confidence) const {
    const auto first = firstLook(found, confidence);
    if (!first) return std::nullopt;
    const Rect refined = boxAroundLandmarks(*first);
    const FaceLandmarks second = averaged({onPicture(refined), onMirrorOf(refined)});
    FaceLandmarks face =
        placementSpread(*first, second) <= secondLookAgreement ? averaged({*first, second}) : *first;
    face.box = found;
    return face;
}

FaceLandmarks LandmarkPlacement::onMirrorOf(const Rect& box) const {
    const Rect flipped{pictureWidth - box.maxX(), box.minY(), box.standardized().width,
                       box.standardized().height};
    return mirrored(onMirror(flipped), pictureWidth);
}

}  // namespace orvid
