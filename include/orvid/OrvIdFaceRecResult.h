#pragma once
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "orvid/orvIdFacePhoto.h"
#include "platform/Image.h"

namespace orvid {

// The outcome of one selfie capture, handed to the host. The selfie screen writes it from its
// capture queue and the main queue, so every access takes the object's lock; readers get copies.
class OrvIdFaceRecResult {
public:
    OrvIdFaceRecResult() = default;
    virtual ~OrvIdFaceRecResult() = default;
    OrvIdFaceRecResult(const OrvIdFaceRecResult&) = delete;
    OrvIdFaceRecResult& operator=(const OrvIdFaceRecResult&) = delete;

    // The photo map the host passed for this capture.
    FacePhotoMap documentPhotos() const;
    void setDocumentPhotos(FacePhotoMap photos);
    // The best frontal selfie frame, and the crop of its face sent for matching.
    Image selfieImage() const;
    void setSelfieImage(Image image);
    Image croppedSelfieImage() const;
    void setCroppedSelfieImage(Image image);
    // One entry per move presented, keyed by the move code, "_" and the challenge number
    // (05_1, 03_2): false while presented, true once passed.
    std::map<std::string, bool> antispoofingCheck() const;
    void setAntispoofingCheck(std::map<std::string, bool> checks);
    void setAntispoofingCheck(const std::string& key, bool passed);
    // True once the required number of moves has been passed.
    bool antispoofingStatus() const;
    void setAntispoofingStatus(bool passed);
    // The face-matching answer as the multipart client stored it; nothing until it arrived.
    std::optional<nlohmann::json> matchingResult() const;
    void setMatchingResult(std::optional<nlohmann::json> answer);

private:
    mutable std::mutex mutex_;
    FacePhotoMap documentPhotos_;
    Image selfieImage_;
    Image croppedSelfieImage_;
    std::map<std::string, bool> antispoofingCheck_;
    bool antispoofingStatus_ = false;
    std::optional<nlohmann::json> matchingResult_;
};

}  // namespace orvid
