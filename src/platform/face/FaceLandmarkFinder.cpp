#include "platform/face/FaceLandmarkFinder.h"

#include <algorithm>

namespace orvid {

double searchScaleFor(int width, int height, double smallestFaceShare) {
    const double shorter = std::min(width, height);
    if (shorter <= 0 || smallestFaceShare <= 0) return 1;
    return std::min(2.0, smallestSearchedFace / (smallestFaceShare * shorter));
}

}  // namespace orvid
