/*
 * Turns frames into FaceFeature lists for document and selfie callers. Each public call takes
 * `callMutex_`, asks `finder_` for landmarks, and turns them into features with `features`. It
 * then releases the lock before calling the completion once. A document frame is searched whole at
 * `documentSmallestFace`, or only within its document area at an enlarged scale. A selfie frame is
 * read in the `leftMirrored` orientation through two state holders kept across calls:
 * `selfieFaces_` chooses where to search and `selfieEyes_` judges the eyes. Both are made to
 * forget on an unusable frame, on a failed detection, or, for the eyes, on anything but one face.
 */
#include "platform/face/orvFaceDetector.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "platform/base/Console.h"
#include "platform/face/DlibLandmarkFinder.h"
#include "platform/face/FaceFeatureBuilder.h"
#include "platform/face/FaceJudgement.h"
#include "platform/face/FaceLandmarkFinder.h"
#include "platform/face/FaceMeasures.h"

namespace orvid {

namespace {

// The eye aspect ratio of an eye outside the picture: not judged.
constexpr double notSeen = std::numeric_limits<double>::quiet_NaN();

// Grey, BGR or BGRA pixels: what the searches read.
bool usable(const Image& image) {
    // Any other channel count, or an empty image, counts as no picture and yields an empty list.
    return !image.empty() && (image.channels() == 1 || image.channels() == 3 || image.channels() == 4);
}

}  // namespace

orvFaceDetector::orvFaceDetector() : finder_(sharedDlibLandmarkFinder()) {}

orvFaceDetector::orvFaceDetector(std::shared_ptr<FaceLandmarkFinder> finder) : finder_(std::move(finder)) {}

orvFaceDetector::~orvFaceDetector() = default;

// Always asks the shared dlib finder, whatever finder an instance was built with.
bool orvFaceDetector::modelsReady(std::string* problem) { return sharedDlibLandmarkFinder()->ready(problem); }

void orvFaceDetector::recognize(const Image& image, bool isFace, const Completion& completion) {
    // Returns before taking the lock, so the selfie trackers and the finder are not touched.
    if (isFace) {
        completion({});
        return;
    }
    std::vector<FaceFeature> faces;
    {
        // The lock covers only the detection, so a completion that calls back into this detector
        // does not deadlock on the non-recursive mutex.
        std::lock_guard lock(callMutex_);
        faces = describe(image, ImageOrientation::up, false);
    }
    completion(faces);
}

void orvFaceDetector::recognizeOnDocument(const Image& image, const Rect& documentArea,
                                          const Completion& completion) {
    // A scale of 0 stands both for an unusable image and for no closer look needed; either way the
    // completion gets an empty list.
    const double scale = usable(image) ? documentAreaScale(image.width(), image.height(), documentArea) : 0;
    std::vector<FaceFeature> faces;
    if (scale > 0) {
        std::lock_guard lock(callMutex_);
        try {
            // The image is passed as already upright, and selfie is false, so no trackers are
            // involved.
            faces = features(finder_->findWithin(image, documentArea, scale, {}), ImageOrientation::up, image,
                             false);
        } catch (const std::exception& error) {
            consoleLog(std::string("face detector: detection failed: ") + error.what());
        }
    }
    completion(faces);
}

// The holder's face is taken as holderSmallestFace times the area width, capped at the frame
// width: 0.08 × 500 = 40 pixels for a 500-pixel-wide document. If the whole frame's search scale
// already brings 40 pixels up to smallestSearchedFace, the result is 0. Otherwise it is the scale
// that does, capped at maxDocumentAreaScale.
double orvFaceDetector::documentAreaScale(int width, int height, const Rect& documentArea) {
    const Rect area = documentArea.standardized();
    // Written as negations so that NaN sizes also give 0.
    if (!(area.width > 0) || !(area.height > 0)) return 0;
    const double holderFace = holderSmallestFace * std::min(area.width, double(width));
    if (holderFace * searchScaleFor(width, height, documentSmallestFace) >= smallestSearchedFace) return 0;
    return std::min(maxDocumentAreaScale, smallestSearchedFace / holderFace);
}

void orvFaceDetector::recognize(const Image& image, const Completion& completion) {
    std::vector<FaceFeature> faces;
    {
        std::lock_guard lock(callMutex_);
        faces = describe(image, ImageOrientation::leftMirrored, true);
    }
    completion(faces);
}

std::vector<FaceFeature> orvFaceDetector::describe(const Image& image, ImageOrientation orientation,
                                                   bool selfie) {
    // An unusable image becomes an empty Image, which findFaces answers with nothing and, for a
    // selfie, a forgotten face.
    const Image upright = usable(image) ? uprightPicture(image, orientation) : Image();
    return features(findFaces(upright, selfie), orientation, upright, selfie);
}

std::vector<FaceFeature> orvFaceDetector::features(const std::vector<FaceLandmarks>& faces,
                                                   ImageOrientation orientation, const Image& upright,
                                                   bool selfie) {
    // The eye levels learned from one lone face are dropped as soon as a frame has none or
    // several, so they are not used for another person.
    if (selfie && faces.size() != 1) selfieEyes_.forget();
    std::vector<FaceFeature> described;
    for (const auto& face : faces) {
        FaceFeature feature = faceFeatureFrom(face, orientation, upright.width(), upright.height());
        // Eyes are judged against the tracker only for a selfie frame with exactly one face.
        judgeEyes(feature, face, selfie && faces.size() == 1);
        if (selfie) {
            // Smile and head turn are filled only for selfies; hasHeadTurn marks that the turn
            // fields hold values.
            feature.smileScore = smileScore(face);
            feature.hasSmile = looksSmiling(feature.smileScore);
            const HeadTurn turn = headTurn(face);
            feature.hasHeadTurn = true;
            feature.noseTurn = turn.nose;
            feature.outlineTurn = turn.outline;
        }
        described.push_back(feature);
    }
    return described;
}

std::vector<FaceLandmarks> orvFaceDetector::findFaces(const Image& upright, bool selfie) {
    if (upright.empty()) {
        // Forgetting the followed face makes the next selfie frame search the whole frame.
        if (selfie) selfieFaces_.forget();
        return {};
    }
    try {
        // Document frames are always searched whole, with the default asFound reading.
        return selfie ? findSelfieFaces(upright) : searchWhole(upright, documentSmallestFace);
    } catch (const std::exception& error) {
        consoleLog(std::string("face detector: detection failed: ") + error.what());
        if (selfie) selfieFaces_.forget();
        return {};
    }
}

// Around the followed face when there is one; the whole frame when there is none, or when it was
// not found there (it moved far, or left). Faces are read level: a stream's readings must not
// wander as a face leans.
std::vector<FaceLandmarks> orvFaceDetector::findSelfieFaces(const Image& upright) {
    std::vector<FaceLandmarks> faces;
    bool whole = false;
    const auto reading = LandmarkReading::level;
    // The whole frame's scale is passed to the tracker, which chooses the nearby search.
    const double wholeScale = searchScaleFor(upright.width(), upright.height(), selfieSmallestFace);
    if (const auto near = selfieFaces_.nextSearch(upright.width(), upright.height(), wholeScale))
        faces = finder_->findWithin(upright, near->area, near->scale, near->followed, reading);
    // Nothing found near the followed face, or nothing followed, falls back to the whole frame.
    if (faces.empty()) {
        faces = searchWhole(upright, selfieSmallestFace, reading);
        whole = true;
    }
    std::vector<Rect> boxes;
    for (const auto& face : faces) boxes.push_back(face.box);
    // The tracker is given every box found and whether the search was whole, for its next
    // nextSearch.
    selfieFaces_.searched(boxes, whole, upright.width(), upright.height());
    return faces;
}

std::vector<FaceLandmarks> orvFaceDetector::searchWhole(const Image& upright, double smallestFace,
                                                        LandmarkReading reading) {
    const double scale = searchScaleFor(upright.width(), upright.height(), smallestFace);
    auto faces = finder_->find(upright, scale, reading);
    // Small faces are looked for on an enlarged copy, where a large, weakly marked face
    // (turned away, blurred) can score lower than on the picture itself.
    if (faces.empty() && scale > 1) faces = finder_->find(upright, 1, reading);
    return faces;
}

// A face of a selfie stream is judged against the person's own level; any other alone.
void orvFaceDetector::judgeEyes(FaceFeature& feature, const FaceLandmarks& face, bool followed) {
    // An eye without a position is NaN, which both judgements receive as an eye not seen.
    const double left =
        feature.hasLeftEyePosition ? eyeAspectRatio(face, FaceLandmarks::leftEyeFirst) : notSeen;
    const double right =
        feature.hasRightEyePosition ? eyeAspectRatio(face, FaceLandmarks::rightEyeFirst) : notSeen;
    if (followed) {
        const auto eyes = selfieEyes_.judge(face.box, left, right);
        feature.leftEyeClosed = eyes.leftClosed;
        feature.rightEyeClosed = eyes.rightClosed;
        feature.shallowBlinkEnded = eyes.shallowBlinkEnded;
        // Without an openness from the tracker, eyeOpenness is 0 and hasEyeOpenness is false.
        feature.hasEyeOpenness = eyes.openness.has_value();
        feature.eyeOpenness = eyes.openness.value_or(0);
    } else {
        feature.leftEyeClosed = eyeLooksClosed(left);
        feature.rightEyeClosed = eyeLooksClosed(right);
    }
}

}  // namespace orvid
