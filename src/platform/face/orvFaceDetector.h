#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/Image.h"
#include "platform/face/FaceFeature.h"

namespace orvid {

// Finds faces in a frame. Each owner (the document screen, the liveness state machine) builds one
// and reuses it for every frame; the costly models are loaded once per process, at the first
// detection (so building one, or a test's fake subclass, costs nothing). Both calls are
// synchronous and call the completion exactly once, before they return, with the faces in the
// order the detector found them (an empty list when there is none or the image is unusable).
// Not re-entrant: one call at a time per instance.
class orvFaceDetector {
public:
    using Completion = std::function<void(const std::vector<FaceFeature>&)>;

    orvFaceDetector();
    virtual ~orvFaceDetector();
    orvFaceDetector(const orvFaceDetector&) = delete;
    orvFaceDetector& operator=(const orvFaceDetector&) = delete;

    // Document frames: upright, no smile classification. isFace true (a side without a photo)
    // skips the detection and answers an empty list at once.
    virtual void recognize(const Image& image, bool isFace, const Completion& completion);
    // Selfie frames: a landscape buffer of a portrait scene (orientation 5), smiles classified.
    virtual void recognize(const Image& image, const Completion& completion);
};

}  // namespace orvid
