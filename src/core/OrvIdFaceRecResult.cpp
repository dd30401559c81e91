/*
 * Stores the results of face recognition in a Values block that the constructor creates on the
 * heap and values_ owns. Each result sits in its own GuardedValue and is read or replaced whole
 * through get() and set(). The per-key anti-spoofing setter reads the whole map, changes one entry
 * and writes the map back. For that reason both anti-spoofing setters also take
 * antispoofingCheckWrites. Readers do not take that mutex.
 */
#include "orvid/OrvIdFaceRecResult.h"

#include <mutex>
#include <utility>

#include "core/GuardedValue.h"

namespace orvid {

// Defined only in this file and reachable only through values_, which every constructed object
// has.
struct OrvIdFaceRecResult::Values {
    GuardedValue<FacePhotoMap> documentPhotos;
    GuardedValue<Image> selfieImage;
    GuardedValue<Image> croppedSelfieImage;
    GuardedValue<std::map<std::string, bool>> antispoofingCheck;
    // One move's entry is a read, a change and a write of the whole map: writers take turns.
    std::mutex antispoofingCheckWrites;
    // Reads false until setAntispoofingStatus is called.
    GuardedValue<bool> antispoofingStatus{false};
    // Empty until a matching answer is set. An empty optional can also be set again to clear it.
    GuardedValue<std::optional<std::string>> matchingResult;
};

OrvIdFaceRecResult::OrvIdFaceRecResult() : values_(std::make_unique<Values>()) {}

OrvIdFaceRecResult::~OrvIdFaceRecResult() = default;

FacePhotoMap OrvIdFaceRecResult::documentPhotos() const { return values_->documentPhotos.get(); }

void OrvIdFaceRecResult::setDocumentPhotos(FacePhotoMap photos) {
    values_->documentPhotos.set(std::move(photos));
}

Image OrvIdFaceRecResult::selfieImage() const { return values_->selfieImage.get(); }

void OrvIdFaceRecResult::setSelfieImage(Image image) { values_->selfieImage.set(std::move(image)); }

Image OrvIdFaceRecResult::croppedSelfieImage() const { return values_->croppedSelfieImage.get(); }

void OrvIdFaceRecResult::setCroppedSelfieImage(Image image) {
    values_->croppedSelfieImage.set(std::move(image));
}

std::map<std::string, bool> OrvIdFaceRecResult::antispoofingCheck() const {
    return values_->antispoofingCheck.get();
}

void OrvIdFaceRecResult::setAntispoofingCheck(std::map<std::string, bool> checks) {
    // The whole-map setter takes the same mutex. Otherwise it could land between a per-key
    // setter's get and set, and that stale copy would then overwrite it.
    std::lock_guard writes(values_->antispoofingCheckWrites);
    values_->antispoofingCheck.set(std::move(checks));
}

void OrvIdFaceRecResult::setAntispoofingCheck(const std::string& key, bool passed) {
    std::lock_guard writes(values_->antispoofingCheckWrites);
    // Without the lock, two threads setting "blink" and "turn" could each copy the same old map,
    // and the second set would drop the first key.
    auto checks = values_->antispoofingCheck.get();
    checks[key] = passed;
    values_->antispoofingCheck.set(std::move(checks));
}

bool OrvIdFaceRecResult::antispoofingStatus() const { return values_->antispoofingStatus.get(); }

void OrvIdFaceRecResult::setAntispoofingStatus(bool passed) { values_->antispoofingStatus.set(passed); }

std::optional<std::string> OrvIdFaceRecResult::matchingResult() const {
    return values_->matchingResult.get();
}

void OrvIdFaceRecResult::setMatchingResult(std::optional<std::string> answerJson) {
    values_->matchingResult.set(std::move(answerJson));
}

}  // namespace orvid
