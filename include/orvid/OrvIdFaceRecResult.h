#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "orvid/orvIdFacePhoto.h"
#include "platform/image/Image.h"

namespace orvid {

// The outcome of one selfie capture, handed to the host. The selfie screen writes it from its
// capture queue and the main queue, so each value sits behind its own lock; readers get copies.
class OrvIdFaceRecResult {
public:
    OrvIdFaceRecResult();
    virtual ~OrvIdFaceRecResult();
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
    // The face-matching answer as JSON text, as the multipart client stored it; nothing until it
    // arrived. Text, so that a host reads it with the JSON library of its choice.
    std::optional<std::string> matchingResult() const;
    void setMatchingResult(std::optional<std::string> answerJson);

private:
    struct Values;
    const std::unique_ptr<Values> values_;
};

}  // namespace orvid
