#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/image/Image.h"
#include "platform/face/FaceLandmarks.h"

namespace orvid {

// How a found face's landmarks are read.
enum class LandmarkReading {
    asFound,  // in the detector's box: a document's or a single picture's faces
    // On the face turned level and boxed on its eyes: the faces of a selfie stream. The landmark
    // model reads the same face differently a few degrees apart and in boxes a scale step of the
    // detector apart, so that a photograph tilted slowly before the camera seemed to blink, smile
    // and turn; read level, a face reads about the same at any angle.
    level,
};

// Finds faces and their landmarks in an upright picture. The real one is the dlib model pair
// (sharedDlibLandmarkFinder); tests give scripted ones.
class FaceLandmarkFinder {
public:
    virtual ~FaceLandmarkFinder() = default;

    // Loads the models if that has not been tried yet. False, with the reason, when they cannot
    // be used; every search then finds nothing (and the first one says why on the console).
    virtual bool ready(std::string* problem = nullptr) = 0;

    // The faces of the picture, best first. The search runs on a copy of the picture scaled by
    // `searchScale` (below 1 is faster but misses small faces); the boxes and landmarks are placed
    // on the picture itself, in its pixels.
    virtual std::vector<FaceLandmarks> find(const Image& upright, double searchScale,
                                            LandmarkReading reading = LandmarkReading::asFound) = 0;

    // The faces within `area` of the picture (a followed face's surroundings), searched on a copy
    // of that area scaled by `searchScale`; boxes and landmarks in the picture's pixels. A face
    // found nearly where the `followed` box was keeps that box, so that the landmarks of a face
    // that keeps still do not follow the search grid's jitter. This default searches the whole
    // picture and keeps the faces whose box centre lies in the area.
    virtual std::vector<FaceLandmarks> findWithin(const Image& upright, const Rect& area, double searchScale,
                                                  const Rect& followed,
                                                  LandmarkReading reading = LandmarkReading::asFound);
};

// Side, in pixels of the searched copy, of the smallest face the search finds.
inline constexpr double smallestSearchedFace = 80;

// The scale at which to search a width x height picture so that a face whose box is
// `smallestFaceShare` of the picture's shorter side is still found: at most 2 (small faces of
// small pictures are searched on an enlarged copy).
double searchScaleFor(int width, int height, double smallestFaceShare);

}  // namespace orvid
