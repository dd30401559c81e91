/*
 * Turns one face's landmarks, read on the upright picture, into a FaceFeature in the buffer's
 * bottom-left coordinates: eye and mouth centres come from FaceMeasures, each flagged by whether
 * it lies inside the picture, then moved with toBufferPoint and toBufferRect.
 */
#include "platform/face/FaceFeatureBuilder.h"

#include "platform/face/FaceMeasures.h"

namespace orvid {

FaceFeature faceFeatureFrom(const FaceLandmarks& face, ImageOrientation orientation, int pictureWidth,
                            int pictureHeight) {
    // The upright picture of a left-mirrored buffer is its transpose: the buffer is as high as the
    // picture is wide.
    const int bufferHeight = orientation == ImageOrientation::up ? pictureHeight : pictureWidth;
    // Tested in upright coordinates before conversion; x == pictureWidth counts as outside.
    const auto inPicture = [&](const FacePoint& p) {
        return p.x >= 0 && p.y >= 0 && p.x < pictureWidth && p.y < pictureHeight;
    };
    const FacePoint leftEye = leftEyeCentre(face), rightEye = rightEyeCentre(face), mouth = mouthCentre(face);

    FaceFeature feature;
    feature.bounds = toBufferRect(face.box, orientation, bufferHeight);
    feature.hasLeftEyePosition = inPicture(leftEye);
    // The position is stored even when its flag is false.
    feature.leftEyePosition = toBufferPoint(leftEye, orientation, bufferHeight);
    feature.hasRightEyePosition = inPicture(rightEye);
    feature.rightEyePosition = toBufferPoint(rightEye, orientation, bufferHeight);
    feature.hasMouthPosition = inPicture(mouth);
    feature.mouthPosition = toBufferPoint(mouth, orientation, bufferHeight);
    feature.hasFaceAngle = feature.hasLeftEyePosition && feature.hasRightEyePosition;
    // Roll is taken from the upright points, not the converted ones.
    if (feature.hasFaceAngle) feature.faceAngle = static_cast<float>(rollDegrees(leftEye, rightEye));
    return feature;
}

}  // namespace orvid
