#include "platform/face/orvFaceDetector.h"

namespace orvid {

// Placeholder until the detector is wired to its models: finds no face.
orvFaceDetector::orvFaceDetector() = default;
orvFaceDetector::~orvFaceDetector() = default;

void orvFaceDetector::recognize(const Image&, bool, const Completion& completion) { completion({}); }

void orvFaceDetector::recognize(const Image&, const Completion& completion) { completion({}); }

}  // namespace orvid
