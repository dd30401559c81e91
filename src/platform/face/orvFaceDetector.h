#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/image/Image.h"
#include "platform/face/EyeOpennessTracker.h"
#include "platform/face/FaceFeature.h"
#include "platform/face/FaceLandmarkFinder.h"
#include "platform/face/FaceLandmarks.h"
#include "platform/face/FaceTracker.h"
#include "platform/face/ImageOrientation.h"

namespace orvid {

// Finds faces in a frame. Each owner (the document screen, the liveness state machine) builds one
// and reuses it for every frame; the costly models are loaded once per process, at the first
// detection (so building one, or a test's fake subclass, costs nothing). Both calls are
// synchronous and call the completion exactly once, before they return, with the faces in the
// order the detector found them (an empty list when there is none or the image is unusable).
// One call at a time per instance (concurrent calls on one instance wait for each other).
class orvFaceDetector {
public:
    using Completion = std::function<void(const std::vector<FaceFeature>&)>;

    // The process's dlib models (HOG face detector, 68-point landmarks from
    // $ORVID_FACE_LANDMARKS or Debian's libdlib-data).
    orvFaceDetector();
    // Another landmark finder (tests, tools).
    explicit orvFaceDetector(std::shared_ptr<FaceLandmarkFinder> finder);
    virtual ~orvFaceDetector();
    orvFaceDetector(const orvFaceDetector&) = delete;
    orvFaceDetector& operator=(const orvFaceDetector&) = delete;

    // Document frames: upright, no smile classification. isFace true (a side without a photo)
    // skips the detection and answers an empty list at once.
    virtual void recognize(const Image& image, bool isFace, const Completion& completion);
    // A document frame again, once its reader has placed the document at `documentArea` (frame
    // pixels): that area searched on an enlarged copy (documentAreaScale), for a holder's photo too
    // small for the whole frame's search. An empty list at once when no closer look is needed.
    virtual void recognizeOnDocument(const Image& image, const Rect& documentArea,
                                     const Completion& completion);
    // Selfie frames: a landscape buffer of a portrait scene (orientation 5), smiles classified.
    // Successive calls are taken for a stream: a lone face is looked for around where it was and
    // the whole frame is searched every few frames (FaceTracker); the eyes of a lone face that
    // stays where it was are judged against that person's own recent open-eye level
    // (EyeOpennessTracker).
    virtual void recognize(const Image& image, const Completion& completion);

    // Loads the process's models now; false, with the reason, when they cannot be used (every
    // detection then finds nothing).
    static bool modelsReady(std::string* problem = nullptr);

    // Share of a frame's shorter side that the smallest face each call finds takes up (the face's
    // box, about cheek to cheek). A selfie face fills a good part of the portrait's width (a third
    // at 60 cm from a webcam, more at arm's length from a phone), and the search for smaller ones
    // would not fit a frame's time; the holder's photo on a filmed card is small.
    static constexpr double selfieSmallestFace = 0.28;
    static constexpr double documentSmallestFace = 0.08;
    // Share of a document's width that the holder's face takes up at least (a card's photo is a
    // quarter of its width and more, the face in it more than half the photo's width).
    static constexpr double holderSmallestFace = 0.08;
    // The scale at which a width x height frame's `documentArea` is searched for the holder's face:
    // 0 when the whole frame's search already finds a face that small on a document that wide,
    // else at most maxDocumentAreaScale.
    static double documentAreaScale(int width, int height, const Rect& documentArea);
    static constexpr double maxDocumentAreaScale = 4;

private:
    std::vector<FaceFeature> describe(const Image& image, ImageOrientation orientation, bool selfie);
    std::vector<FaceFeature> features(const std::vector<FaceLandmarks>& faces, ImageOrientation orientation,
                                      const Image& upright, bool selfie);
    std::vector<FaceLandmarks> findFaces(const Image& upright, bool selfie);
    std::vector<FaceLandmarks> findSelfieFaces(const Image& upright);
    std::vector<FaceLandmarks> searchWhole(const Image& upright, double smallestFace,
                                           LandmarkReading reading = LandmarkReading::asFound);
    void judgeEyes(FaceFeature& feature, const FaceLandmarks& face, bool followed);

    std::shared_ptr<FaceLandmarkFinder> finder_;
    std::mutex callMutex_;
    EyeOpennessTracker selfieEyes_;
    FaceTracker selfieFaces_;
};

}  // namespace orvid
