#pragma once
#include <QAbstractAnimation>
#include <QPointer>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/LoadedConfiguration.h"
#include "orvid/OrvIdDocAnalysisResult.h"
#include "orvid/OrvIdDocAnalysisVC.h"
#include "platform/capture/CaptureSession.h"
#include "platform/face/orvFaceDetector.h"
#include "platform/queue/OperationQueue.h"
#include "platform/queue/SerialQueue.h"
#include "recognition/OcrContext.h"
#include "ui/HeldFrame.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ModelPreload.h"
#include "ui/OverlayView.h"
#include "ui/ViewController.h"
#include "ui/flipView.h"

class QWidget;

namespace orvid {

// Where a scan stands, for a program that shows its progress.
struct ScanProgress {
    std::string side;             // the side being read
    std::int64_t sideNumber = 0;  // 1 for the first side, 2 after the turn
    std::int64_t readingsKept = 0;
    std::int64_t quota = 0;
    bool photoNeeded = false;  // the side carries the holder's photo
    bool photoSeen = false;
    int framesProcessed = 0;         // frames read on this side
    int framesOutOfTime = 0;         // frames of this side the recognizer ran out of time on: not read
    int framesWithTwoDocuments = 0;  // frames of this side showing two documents: not read
    // Why the side's readings were last refused: its number differs from the front's ("the back's
    // number \"AB123456\" differs from the front's \"JA765432\""); "" when they never were.
    std::string refusal;
};

// What a program running the screen may want to hear of besides the delegate's result.
struct ScanObserver {
    std::function<void(const ScanProgress&)> progress;         // main queue, after each frame read
    std::function<void()> inputEnded;                          // a file or picture source ran out
    std::function<void(const std::string&)> captureFailed;     // the camera could not be set up
    std::function<void(std::int64_t sideNumber)> sideStarted;  // a new side is read from now on
};

// The document capture screen: the back camera's frames are read one at a time by the OCR
// context's reader, checked, kept as candidate readings with the holder's photo and the side's
// image, marked over the preview; at the end of a side the screen turns to the next one or
// uploads the document and hands the result to its delegate, once.
//
// Queues: frames arrive on the capture queue ("ocr.serial.queue"), are read on the private
// processing queue of the same label after passing the one-wide operation queue, and their
// outcome, the drawing, the speech and the warnings run on the main queue. The ready flag
// `isOut` lets one frame at a time through; it is set again only once the frame's last main-queue
// step has run, so the end of a side never overlaps a frame's steps, and after the finish
// nothing sets it until the next set-up. A file waits for it to be set again before handing its
// next frame, so no frame of a file is dropped at the flag.
class OrvIdDocAnalysisScreen : public OrvIdDocAnalysisVC,
                               public ViewController,
                               public OcrContextDelegate,
                               public std::enable_shared_from_this<OrvIdDocAnalysisScreen> {
public:
    OrvIdDocAnalysisScreen();
    ~OrvIdDocAnalysisScreen() override;

    // Set-up for a new scan, on the caller's thread.
    void setParams(const std::string& docType, const std::string& lang, const std::string& guide) override;
    // Shows the screen in a landscape window (1280 x 720) / takes it off; main thread. The views
    // are laid out again whenever the window is resized.
    void presentScreen() override;
    void dismissScreen() override;

    // Where frames come from: the back camera unless a program or a test gives files. Read at the
    // next presentation.
    void setCaptureSource(CaptureSource source);
    // Films from another source from now on (main queue): a program showing one picture or clip
    // per side turns to the next one as a person turns the card.
    void switchCaptureSource(CaptureSource source);
    void setObserver(ScanObserver observer);
    // The face detector of the holder's photo (a test's scripted one); null takes no frame.
    void setFaceDetector(std::shared_ptr<orvFaceDetector> detector);
    // How the models are loaded, on a thread of their own, while the screen opens: the face and
    // text models when the face detector is the library's own, nothing otherwise. Until they are
    // in, frames are shown and not read. Read at the first presentation.
    void setModelLoader(ModelPreload::Load load);
    // How long after its hand-off a frame is read (a tenth of a second by default).
    void setProcessingDelay(std::chrono::milliseconds delay);

    // The camera: the configured device or the first that delivers frames; nothing when there is
    // none ("Missing capture devices.").
    std::optional<std::string> bestDevice() const;
    // Sets the capture session up for the document type; does not start it. Main queue.
    void startLiveVideo();
    // The frame handler of the capture session (capture queue).
    void captureOutput(const Image& frame);
    // Reads one frame: the holder's face, then the side's reader (processing queue).
    void doProcess(const Image& image);
    // The card turning over between two sides (main queue).
    void doFlipAnimation();
    // A check's warning: a toast and its message spoken (any queue).
    void showCheckWarning(const std::string& with) override;

    OcrContext& ocrContext() { return *ocrContext_; }
    std::shared_ptr<OrvIdDocAnalysisResult> documentData() const;
    FieldsInformationPtr finalResult() const;
    std::vector<std::string> listTxt() const;
    std::string audioLanguage() const;
    std::string apiDocumentType() const;
    bool isOut() const { return isOut_; }
    bool isDocFaceDetected() const { return isDocFaceDetected_; }
    // The reason the camera could not be set up at the last presentation, "" when it could.
    std::string captureError() const;

    // The views, while the screen is on display (tests look at them); main queue.
    ImageView* imageView() const { return imageView_; }
    QWidget* featuresView() const { return featuresView_; }
    Label* headerTextLabel() const { return headerTextLabel_; }
    flipView* flipImage() const { return flipImage_; }
    QWidget* animatedBar() const { return animatedBar_; }

    const std::string productId = "01";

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
    bool takesFrames() const;
    void takeFrame(const Image& frame, std::uint64_t scan);
    void readFrame(const Image& image, std::uint64_t scan);
    void lookCloserOrHandle(const FrameOutcome& outcome);
    void handleOutcome(const FrameOutcome& outcome);
    void keepPhotoAndSideImage(const FrameOutcome& outcome, bool valid, bool faceQualifies);
    // The bounds the preview fills, in the marks' view: marks are placed in them as the frame is.
    Rect featuresBounds() const;
    void drawTextMarks(const Image& frame);
    void drawFaceMarks(const FrameOutcome& outcome);
    void clearMarks();
    void showNoDocument();
    void warnAndReopen(std::uint64_t scan);
    // The input ran out (capture queue): the side ends on what its readings agree on once no frame
    // is in hand, if it holds its quota's readings; otherwise the observer hears of it.
    void inputEnded();
    // With the gate held and no frame in hand.
    void settleAtInputEnd();
    void reportProgress();
    // Settles the side: finishes, turns to the next side, or reads the side anew when it is
    // refused. False when refused.
    bool endOfSide();
    // The side is read anew (another document shown in its place): what was kept of it goes.
    void forgetSide();
    void noteRejection(const checkerObject& checks);
    void noteRefusal(const std::string& refusal);
    void finish(std::uint64_t scan);
    bool hostLetsUploadGo(std::uint64_t scan, const std::shared_ptr<OrvIdDocAnalysisResult>& result) const;
    void flip(std::uint64_t scan);
    void stopCamera();
    // A frame that came before the models were ready: shown, not read.
    void waitForModels(const Image& frame);
    // Reads the frame a file held back while the models loaded (main queue).
    void readHeldFrame();
    // Starts loading the face and text models unless the screen was given pieces of its own.
    void preloadModels();
    // Sets the ready flag and tells the capture session, which hands a file's next frame only then;
    // only in answer to a frame handed to the screen.
    void reopenGate();
    bool isCurrent(std::uint64_t scan) const { return scan_ == scan; }
    std::weak_ptr<OrvIdDocAnalysisScreen> weakSelf() { return weak_from_this(); }
    std::shared_ptr<ImageView::Feed> previewFeed() const;

    const std::shared_ptr<OcrContext> ocrContext_;
    dispatch::SerialQueue serialQueue_{"ocr.serial.queue"};
    dispatch::OperationQueue operationQueue_;

    // Session values: written by setParams on the caller's thread, read on every queue.
    mutable std::mutex mutex_;
    std::shared_ptr<OrvIdDocAnalysisResult> documentData_;
    // Where the scan's result goes, fixed at its set-up.
    std::shared_ptr<const LoadedConfiguration> configuration_;
    FieldsInformationPtr finalResult_ = std::make_shared<FieldsInformation>();
    std::string apiDocumentType_;
    std::string textLanguage_ = "eng";
    std::string audioLanguage_ = "en-EN";
    std::vector<std::string> listTxt_;
    std::shared_ptr<orvFaceDetector> faceDetector_;
    CaptureSource captureSource_ = CaptureSource::camera();
    std::string captureError_;
    std::shared_ptr<ImageView::Feed> previewFeed_;  // the preview of the current presentation
    ScanObserver observer_;
    std::chrono::milliseconds processingDelay_{100};
    HeldFrame heldFrame_;  // a file's frame kept for the models
    std::string refusal_;  // the side's, for the progress

    ModelPreload models_;
    std::optional<ModelPreload::Load> modelLoader_;  // main queue
    // The current session hands each frame only when the screen is ready for it (a file read at the
    // screen's pace), so none may be skipped.
    std::atomic<bool> framesWaitForScreen_{false};

    // Taking a frame, reopening the gate and setting a scan up happen one at a time.
    std::mutex gateMutex_;
    std::atomic<bool> isOut_{true};
    std::atomic<bool> isDocFaceDetected_{false};
    std::atomic<std::uint64_t> scan_{0};  // counts set-ups: a step of an older scan does nothing
    std::atomic<bool> finished_{false};
    std::atomic<bool> inputEnded_{false};  // the source ran out with a frame in hand
    std::atomic<std::int64_t> imageId_{0};
    int framesProcessed_ = 0;         // main queue
    int framesOutOfTime_ = 0;         // main queue
    int framesWithTwoDocuments_ = 0;  // main queue

    std::unique_ptr<CaptureSession> session_;  // main queue

    // Views of the current presentation (owned by the root view).
    QPointer<ImageView> imageView_;
    QPointer<QWidget> featuresView_;
    QPointer<Label> headerTextLabel_;
    QPointer<flipView> flipImage_;
    QPointer<QWidget> animatedBar_;
    QPointer<QAbstractAnimation> barAnimation_;
    QPointer<OverlayView> overlay_;
    QPointer<Label> errorLabel_;
};

}  // namespace orvid
