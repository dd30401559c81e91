#include "orvid/OrvIdFaceRecResult.h"

#include <utility>

namespace orvid {

FacePhotoMap OrvIdFaceRecResult::documentPhotos() const {
    std::lock_guard lock(mutex_);
    return documentPhotos_;
}

void OrvIdFaceRecResult::setDocumentPhotos(FacePhotoMap photos) {
    std::lock_guard lock(mutex_);
    documentPhotos_ = std::move(photos);
}

Image OrvIdFaceRecResult::selfieImage() const {
    std::lock_guard lock(mutex_);
    return selfieImage_;
}

void OrvIdFaceRecResult::setSelfieImage(Image image) {
    std::lock_guard lock(mutex_);
    selfieImage_ = std::move(image);
}

Image OrvIdFaceRecResult::croppedSelfieImage() const {
    std::lock_guard lock(mutex_);
    return croppedSelfieImage_;
}

void OrvIdFaceRecResult::setCroppedSelfieImage(Image image) {
    std::lock_guard lock(mutex_);
    croppedSelfieImage_ = std::move(image);
}

std::map<std::string, bool> OrvIdFaceRecResult::antispoofingCheck() const {
    std::lock_guard lock(mutex_);
    return antispoofingCheck_;
}

void OrvIdFaceRecResult::setAntispoofingCheck(std::map<std::string, bool> checks) {
    std::lock_guard lock(mutex_);
    antispoofingCheck_ = std::move(checks);
}

void OrvIdFaceRecResult::setAntispoofingCheck(const std::string& key, bool passed) {
    std::lock_guard lock(mutex_);
    antispoofingCheck_[key] = passed;
}

bool OrvIdFaceRecResult::antispoofingStatus() const {
    std::lock_guard lock(mutex_);
    return antispoofingStatus_;
}

void OrvIdFaceRecResult::setAntispoofingStatus(bool passed) {
    std::lock_guard lock(mutex_);
    antispoofingStatus_ = passed;
}

std::optional<nlohmann::json> OrvIdFaceRecResult::matchingResult() const {
    std::lock_guard lock(mutex_);
    return matchingResult_;
}

void OrvIdFaceRecResult::setMatchingResult(std::optional<nlohmann::json> answer) {
    std::lock_guard lock(mutex_);
    matchingResult_ = std::move(answer);
}

}  // namespace orvid
