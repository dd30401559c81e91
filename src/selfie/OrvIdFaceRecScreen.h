#pragma once
#include <QAbstractAnimation>
#include <QPointer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/orvMultipartRequest.h"
#include "orvid/OrvIdFaceRecResult.h"
#include "orvid/OrvIdFaceRecVC.h"
#include "platform/capture/CaptureSession.h"
#include "platform/face/orvFaceDetector.h"
#include "platform/queue/OperationQueue.h"
#include "platform/queue/SerialQueue.h"
#include "selfie/LivenessChallenge.h"
#include "selfie/faceAntispoofingProcess.h"
#include "ui/AnimatedImageView.h"
#include "ui/HeldFrame.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ModelPreload.h"
#include "ui/OverlayViewCam.h"
#include "ui/ProgressView.h"
#include "ui/ViewController.h"

class QWidget;

namespace orvid {

// Where a selfie challenge stands, for a program that shows its progress.
struct SelfieProgress {
    std::string move;             // the move on screen ("01" blink ... "05" turn right)
    int presentation = 0;         // its number, counted from 1 over the session
    int framesLeft = 0;           // processed frames before it times out
    int triesLeft = 0;            // presentations of this move still allowed after this one runs out
    int movesToPass = 0;          // moves still to pass, this one included
    int presentationsLeft = 0;    // further presentations tolerated
    bool faceWellPlaced = false;  // the last processed frame had one face well inside the guide
};

// How a presentation ended.
struct SelfieMoveEnd {
    std::string move;
    int presentation = 0;
    bool passed = false;  // false: it ran out of frames
};

// What a program running the selfie screen may want to hear of besides the delegate's calls. All
// are called on the main queue.
struct SelfieObserver {
    std::function<void(const SelfieProgress&)> progress;  // after each processed frame and presentation
    std::function<void(const SelfieMoveEnd&)> moveEnded;
    std::function<void(const std::string& reason)> challengeFailed;  // right before didFaceFailed
    std::function<void()> matchingStarted;                           // the request has been sent
    std::function<void()> inputEnded;                                // a file or picture source ran out
    std::function<void(const std::string&)> captureFailed;           // the camera could not be set up
};

// The selfie screen: the front camera's frames feed the liveness state machine one at a time
// while the move challenge presents random moves with a countdown of processed frames; once the
// required moves have passed, the kept face crop and the document's face photos go to the
// face-matching service and its answer reaches the delegate, once per set-up.
//
// Queues: frames arrive on the capture queue ("sample buffer"), pass the one-wide operation
// queue and are judged on the processing queue ("antispoofing.serial.queue"); every view change,
// the countdown, the move changes and the deliveries run on the main queue. The ready flag
// `isOut` lets one frame at a time through and is set again only by the frame's last main-queue
// step, so a move change never overlaps a frame; a file waits for it to be set again before handing
// its next frame, so no frame of a file is dropped at the flag. A set-up counter makes every step of an older
// set-up do nothing. The state machine is only touched under its own lock.
class OrvIdFaceRecScreen : public OrvIdFaceRecVC,
                           public ViewController,
                           public std::enable_shared_from_this<OrvIdFaceRecScreen> {
public:
    explicit OrvIdFaceRecScreen(
        std::unique_ptr<orvFaceDetector> detector = std::make_unique<orvFaceDetector>(),
        LivenessChallenge::RandomIndex randomIndex = LivenessChallenge::systemRandom());
    ~OrvIdFaceRecScreen() override;

    // Set-up for a new challenge with the document's face photos, on the caller's thread.
    void setParams(const FacePhotoMap& with, const std::string& lang, const std::string& guide) override;
    // Shows the screen in a portrait window (405 x 720) / takes it off; main thread. The views
    // are laid out again whenever the window is resized.
    void presentScreen() override;
    void dismissScreen() override;

    // Where frames come from: the front camera unless a program or a test gives files. Read at the
    // next presentation.
    void setCaptureSource(CaptureSource source);
    void setObserver(SelfieObserver observer);
    // How the models the detector needs are loaded, on a thread of their own, while the screen
    // opens: the face models for the library's own detector, nothing for another. Until they are
    // in, frames are shown and not judged. Read at the first presentation.
    void setModelLoader(ModelPreload::Load load);

    // The camera: the configured device or the first that delivers frames, or the first file;
    // nothing when there is none ("Missing capture devices.").
    std::optional<std::string> bestDevice() const;
    // Sets a new capture session up for selfies (960 x 540 buffers of a portrait scene); does not
    // start it. Main queue.
    void startLiveVideo();
    // Sends the selfie crop and the document photos to the matching address (main queue).
    void makeMatching();
    // The frame handler of the capture session (capture queue).
    void captureOutput(const Image& frame);
    // Judges one frame with the liveness state machine (processing queue), `cameraFrames` camera
    // frames after the frame judged before it.
    void doProcess(const Image& cameraImage, int cameraFrames = 1);

    const LivenessChallenge& challenge() const { return challenge_; }
    std::shared_ptr<OrvIdFaceRecResult> faceRecData() const;
    std::string matchingApiUrl() const;
    std::string txt_language() const;
    FacePhotoMap croppedDocFace() const;
    Image bestCropedPhoto() const;
    Image selfiImage() const;
    Image croppedSelfiImage() const;
    bool isOut() const { return isOut_; }
    bool ismatchingSent() const { return ismatchingSent_; }
    bool isresponseSent() const { return isresponseSent_; }
    // The reason the camera could not be set up at the last presentation, "" when it could.
    std::string captureError() const;
    // Whether the capture session of the current presentation delivers frames (main queue).
    bool isCameraRunning() const;
    int processingSuspensions() const { return serialQueue_->suspendCount(); }

    // The views, while the screen is on display (tests look at them); main queue.
    ImageView* imageView() const { return imageView_; }
    ProgressView* timeOutProgress() const { return timeOutProgress_; }
    AnimatedImageView* imgGifView() const { return imgGifView_; }
    QWidget* animatedBar() const { return animatedBar_; }
    Label* infoTextLabel() const { return infoTextLabel_; }
    QWidget* featuresView() const { return featuresView_; }
    AnimatedImageView* loadingView() const { return loadingView_; }

    const std::string productId = "02";
    const std::string serviceId = "01";

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    void viewDidAppear() override;
    void viewDidDisappear() override;
    void viewDidResize() override;

private:
    // Places the views over the preview for its current size.
    void layoutViews();
    struct FrameOutcome;
    void takeFrame(const Image& frame, std::uint64_t setup);
    void showFrameOutcome(const FrameOutcome& outcome);
    void movePassed(std::uint64_t setup);
    void moveTimedOut(std::uint64_t setup);
    void afterMoveChange(LivenessChallenge::Step step, std::uint64_t setup);
    void presentNextMove(std::uint64_t setup);
    void failChallenge(std::uint64_t setup, const std::string& reason);
    void awaitAnswer(std::uint64_t setup);
    void selfieStep(std::uint64_t setup);
    bool hostLetsMatchingGo(const std::shared_ptr<OrvIdFaceRecResult>& result) const;
    void deliverUnsent(std::uint64_t setup, const std::shared_ptr<OrvIdFaceRecResult>& result);
    void showLoading(std::uint64_t setup);
    void pollAnswer(std::uint64_t setup);
    void pollOnMainQueue(std::uint64_t setup);
    void deliver(std::uint64_t setup, const std::shared_ptr<OrvIdFaceRecResult>& result);
    void suspendQueues();
    void resumeProcessingOnce();
    void showMovePicture(const std::string& gifName);
    void speak(const std::optional<std::string>& text);
    void setBarColor(const QColor& color);
    void toast(const QString& message, std::uint64_t setup);
    void reportProgress(bool faceWellPlaced);
    void reportMoveEnd(const SelfieMoveEnd& end);
    void stopCamera();
    // A frame that came before the face models were ready: shown, not judged.
    void waitForModels(const Image& frame);
    // Judges the frame a file held back while the models loaded (main queue).
    void judgeHeldFrame();
    // Sets the ready flag and tells the capture session, which hands a file's next frame only then;
    // only in answer to a frame handed to the screen.
    void reopenGate();
    bool isCurrent(std::uint64_t setup) const { return setup_ == setup; }
    std::weak_ptr<OrvIdFaceRecScreen> weakSelf() { return weak_from_this(); }
    std::shared_ptr<ImageView::Feed> previewFeed() const;
    SelfieObserver observer() const;

    LivenessChallenge challenge_;
    // The detector is the library's own, whose models load once per process.
    const bool loadsFaceModels_;
    // The state machine has no lock of its own; frames, move checks, resets and the reading of
    // the kept images come from different queues.
    mutable std::mutex machineMutex_;
    faceAntispoofingProcess checkAntispoofing_;
    orvMultipartRequest mrequest_;
    // Shared so that they can end on the main queue when the screen's last owner lets go on one
    // of the screen's own threads.
    std::shared_ptr<dispatch::SerialQueue> serialQueue_ =
        std::make_shared<dispatch::SerialQueue>("antispoofing.serial.queue");
    std::shared_ptr<dispatch::OperationQueue> operationQueue_ = std::make_shared<dispatch::OperationQueue>();

    // Session values: written by setParams on the caller's thread, read on every queue.
    mutable std::mutex mutex_;
    std::shared_ptr<OrvIdFaceRecResult> faceRecData_;
    std::string matchingApiUrl_;
    std::string matchingToken_;  // the token of the configuration matchingApiUrl_ comes from
    std::string txt_language_ = "fra";
    FacePhotoMap croppedDocFace_;
    Image bestCropedPhoto_;
    Image selfiImage_;
    Image croppedSelfiImage_;
    CaptureSource captureSource_ = CaptureSource::camera();
    std::string captureError_;
    std::shared_ptr<ImageView::Feed> previewFeed_;
    SelfieObserver observer_;
    HeldFrame heldFrame_;  // a file's frame kept for the models

    ModelPreload models_;
    std::optional<ModelPreload::Load> modelLoader_;  // main queue
    // The current session hands each frame only when the screen is ready for it (a file read at the
    // screen's pace), so none may be skipped.
    std::atomic<bool> framesWaitForScreen_{false};

    std::atomic<bool> isOut_{true};
    std::atomic<int> framesSinceTaken_{0};  // camera frames since the last frame taken
    std::atomic<bool> onScreen_{false};     // between appearance and disappearance: frames are taken
    std::atomic<bool> ismatchingSent_{true};
    std::atomic<bool> isresponseSent_{true};
    std::atomic<std::uint64_t> setup_{0};  // counts set-ups: a step of an older one does nothing

    std::unique_ptr<CaptureSession> session_;  // main queue

    // Views of the current presentation (owned by the root view).
    QPointer<ImageView> imageView_;
    QPointer<ProgressView> timeOutProgress_;
    QPointer<AnimatedImageView> imgGifView_;
    QPointer<QWidget> animatedBar_;
    QPointer<Label> infoTextLabel_;
    QPointer<QWidget> featuresView_;
    QPointer<AnimatedImageView> loadingView_;
    QPointer<Label> errorLabel_;
    QPointer<OverlayViewCam> overlay_;
    QPointer<QAbstractAnimation> barAnimation_;
};

}  // namespace orvid
