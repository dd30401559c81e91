/*
 * Filters a whole-picture find to an area and sizes the search copy for the smallest wanted face.
 */
#include "platform/face/FaceLandmarkFinder.h"

#include <algorithm>

namespace orvid {

std::vector<FaceLandmarks> FaceLandmarkFinder::findWithin(const Image& upright, const Rect& area,
                                                          double searchScale, const Rect&,
                                                          LandmarkReading reading) {
    auto faces = find(upright, searchScale, reading);
    std::erase_if(
        faces, [&](const FaceLandmarks& face) { return !area.contains(face.box.midX(), face.box.midY()); });
    return faces;
}

double searchScaleFor(int width, int height, double smallestFaceShare) {
    const double shorter = std::min(width, height);
    // Empty sizes or a non-positive share search at scale 1.
    if (shorter <= 0 || smallestFaceShare <= 0) return 1;
    // E.g. 640x480 with share 0.1: 80 / 48 ≈ 1.67; share 0.05 gives 3.33, capped at 2.
    return std::min(2.0, smallestSearchedFace / (smallestFaceShare * shorter));
}

}  // namespace orvid
