#pragma once
#include <memory>
#include <mutex>
#include <string>

#include "orvid/OrvIdFaceRecResult.h"
#include "orvid/orvIdFacePhoto.h"

namespace orvid {

// The host's receiver of the selfie outcome; both calls come on the main queue.
class OrvFaceRecognitionResultReadyDelegate {
public:
    virtual ~OrvFaceRecognitionResultReadyDelegate() = default;
    // Once per set-up, with the result and the face-matching answer, after the camera stopped.
    virtual void didFaceRecEnd(std::shared_ptr<OrvIdFaceRecResult> with) = 0;
    // The liveness challenge failed; no result is passed.
    virtual void didFaceFailed() = 0;
    // Called once per set-up when the challenge has passed and the selfie is in the result, before
    // the face-matching request is sent, on the main queue. A host that must keep the selfie before
    // it leaves does it here; false keeps the request back, and the result is then delivered
    // through didFaceRecEnd at once, without a matching answer.
    virtual bool shouldSendFaceMatching(const std::shared_ptr<OrvIdFaceRecResult>& /*with*/) { return true; }
};

// The selfie capture screen as the builder and the host see it. The screen itself (camera,
// liveness challenge, face matching) derives from it; the builder obtains its one instance from
// the installed OrvIdScreenFactory.
class OrvIdFaceRecVC {
public:
    virtual ~OrvIdFaceRecVC() = default;
    OrvIdFaceRecVC(const OrvIdFaceRecVC&) = delete;
    OrvIdFaceRecVC& operator=(const OrvIdFaceRecVC&) = delete;

    // Prepares a new liveness challenge with the document photos, in the language, for the
    // session identifier. Called by the builder each time it hands the screen out.
    virtual void setParams(const FacePhotoMap& with, const std::string& lang, const std::string& guide) = 0;

    // Shows the screen in a window of its own, and takes it off (the host's main thread, with
    // the screens' event loop running). A screen that cannot be shown does nothing.
    virtual void presentScreen() {}
    virtual void dismissScreen() {}

    // The host's receiver, held weakly; the host sets it before presenting the screen.
    std::shared_ptr<OrvFaceRecognitionResultReadyDelegate> delegate() const {
        std::lock_guard lock(delegateMutex_);
        return delegate_.lock();
    }
    void setDelegate(std::weak_ptr<OrvFaceRecognitionResultReadyDelegate> receiver) {
        std::lock_guard lock(delegateMutex_);
        delegate_ = std::move(receiver);
    }

protected:
    OrvIdFaceRecVC() = default;

private:
    mutable std::mutex delegateMutex_;
    std::weak_ptr<OrvFaceRecognitionResultReadyDelegate> delegate_;
};

}  // namespace orvid
