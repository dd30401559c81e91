#include "platform/face/FaceLandmarks.h"

#include <algorithm>

namespace orvid {

namespace {

// Where each point lands when the picture is mirrored: the jaw, brows, nose wings, eyes and lips
// swap sides; the nose bridge and the lips' middles stay.
constexpr std::array<int, FaceLandmarks::count> mirroredIndex = [] {
    std::array<int, FaceLandmarks::count> index{};
    for (int i = 0; i <= 16; ++i) index[i] = 16 - i;   // jaw
    for (int i = 17; i <= 26; ++i) index[i] = 43 - i;  // brows
    for (int i = 27; i <= 30; ++i) index[i] = i;       // nose bridge
    for (int i = 31; i <= 35; ++i) index[i] = 66 - i;  // nose wings
    const int leftEye[6] = {36, 37, 38, 39, 40, 41}, rightEye[6] = {45, 44, 43, 42, 47, 46};
    for (int k = 0; k < 6; ++k) {
        index[leftEye[k]] = rightEye[k];
        index[rightEye[k]] = leftEye[k];
    }
    for (int i = 48; i <= 54; ++i) index[i] = 102 - i;  // upper outer lip, corner to corner
    for (int i = 55; i <= 59; ++i) index[i] = 114 - i;  // lower outer lip
    for (int i = 60; i <= 64; ++i) index[i] = 124 - i;  // upper inner lip
    for (int i = 65; i <= 67; ++i) index[i] = 132 - i;  // lower inner lip
    return index;
}();

// How the detector's boxes sit on the landmarks' extent, measured on frontal photographs: about
// 7 % wider than the extent, 3 % taller, and raised by 9 % of its height (the box takes in the
// forehead below the hairline and stops at the chin).
constexpr double boxWidthOverExtent = 1.074;
constexpr double boxHeightOverExtent = 1.026;
constexpr double boxRiseOverHeight = 0.093;

}  // namespace

FaceLandmarks mirrored(const FaceLandmarks& face, int pictureWidth) {
    FaceLandmarks result;
    const double edge = pictureWidth - 1;
    result.box = {pictureWidth - face.box.maxX(), face.box.minY(), face.box.standardized().width,
                  face.box.standardized().height};
    for (int i = 0; i < FaceLandmarks::count; ++i) {
        const FacePoint& p = face.points[mirroredIndex[i]];
        result.points[i] = {edge - p.x, p.y};
    }
    return result;
}

FaceLandmarks averaged(const std::vector<FaceLandmarks>& placements) {
    if (placements.empty()) return {};
    FaceLandmarks result;
    result.box = placements.front().box;
    const double count = static_cast<double>(placements.size());
    for (const auto& placement : placements)
        for (int i = 0; i < FaceLandmarks::count; ++i) {
            result.points[i].x += placement.points[i].x / count;
            result.points[i].y += placement.points[i].y / count;
        }
    return result;
}

Rect boxAroundLandmarks(const FaceLandmarks& face) {
    const auto [minX, maxX] =
        std::minmax_element(face.points.begin(), face.points.end(),
                            [](const FacePoint& a, const FacePoint& b) { return a.x < b.x; });
    const auto [minY, maxY] =
        std::minmax_element(face.points.begin(), face.points.end(),
                            [](const FacePoint& a, const FacePoint& b) { return a.y < b.y; });
    const double width = maxX->x - minX->x, height = maxY->y - minY->y;
    const double side = (boxWidthOverExtent * width + boxHeightOverExtent * height) / 2;
    const double centreX = (minX->x + maxX->x) / 2;
    const double centreY = (minY->y + maxY->y) / 2 - boxRiseOverHeight * height;
    return {centreX - side / 2, centreY - side / 2, side, side};
}

}  // namespace orvid
