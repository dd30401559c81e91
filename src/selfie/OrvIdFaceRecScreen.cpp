/*
 * Runs the selfie screen's liveness challenge and face matching across several queues. The capture
 * queue delivers frames to captureOutput. It either ends the move on screen through the
 * LivenessChallenge or passes the frame through the operation queue to the serial queue, where the
 * antispoofing state machine judges it under machineMutex_. showFrameOutcome then updates the
 * views on the main queue. isOut_ is the gate: while it is false, arriving frames are dropped.
 * Steps queued with setup_ do nothing once setParams has advanced it. After completion the selfie
 * is stored, the request posted, and the answer delivered once.
 */
#include "selfie/OrvIdFaceRecScreen.h"

#include <QGraphicsDropShadowEffect>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>
#include <typeinfo>

#include "core/OrvIdConstants.h"
#include "core/SdkSetting.h"
#include "platform/base/Console.h"
#include "platform/net/ServiceSettings.h"
#include "platform/queue/MainQueue.h"
#include "selfie/FaceMatchingRequest.h"
#include "selfie/SelfieScreenGeometry.h"
#include "selfie/SelfieSessionSetup.h"
#include "ui/GraphicUtils.h"
#include "ui/ImageRotation.h"
#include "ui/OverlayGeometry.h"
#include "ui/OverlayViewCam.h"
#include "ui/UIColor.h"
#include "ui/UIImageGif.h"
#include "ui/ViewTransitions.h"
#include "ui/VoiceUtils.h"

namespace orvid {

namespace {

using dispatch::MainQueue;
using namespace std::chrono_literals;

// How often the main queue looks for the matching answer while no frame comes to do it.
constexpr auto kAnswerPollInterval = 20ms;

QColor settingColor(const std::string& hex) { return UIColor(hex).toQColor(); }

QColor toastTextColor() {
    const SdkColor c = SdkSetting::shared().toast_text_color.get();
    return QColor(c.red, c.green, c.blue, c.alpha);
}

// The shadow with zero offset acts as a glow around the bar; setBarColor finds it through
// dynamic_cast and tints it together with the bar.
QWidget* makeAnimatedBar() {
    auto* bar = new QWidget;
    bar->setAutoFillBackground(true);
    auto* glow = new QGraphicsDropShadowEffect(bar);
    glow->setOffset(0, 0);
    glow->setBlurRadius(10);
    bar->setGraphicsEffect(glow);
    return bar;
}

// Each field is rounded to the nearest integer on its own: x 10.5 and width 20.4 give 11 and 20.
QRect toQRect(const Rect& r) {
    return QRect(static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
                 static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height)));
}

// The photo of the highest rate over the lists' best photos; a rate of 0 or less is never taken.
std::optional<Image> bestPhoto(const FacePhotoMap& photos) {
    double best = 0.0;
    std::optional<Image> chosen;
    for (const auto& [name, list] : photos) {
        const orvIdFacePhoto* top = nullptr;
        for (const orvIdFacePhoto& photo : list)
            if (!top || photo.rate > top->rate) top = &photo;
        if (top && top->rate > best) {
            best = top->rate;
            chosen = top->img;
        }
    }
    return chosen;
}

}  // namespace

// One judged frame as the main queue shows it.
struct OrvIdFaceRecScreen::FrameOutcome {
    // The set-up counter when judging started; showFrameOutcome drops the outcome once setParams
    // has moved it on.
    std::uint64_t setup = 0;
    int imageWidth = 0;
    int imageHeight = 0;
    std::vector<FaceFeature> faces;
    // The state machine's verdict that the frame holds a well-placed face; a false verdict also
    // flushes the machine.
    bool ok = false;
};

// Face models are preloaded only when the detector is exactly orvFaceDetector and not a subclass
// of it; a null detector gives false without being dereferenced.
OrvIdFaceRecScreen::OrvIdFaceRecScreen(std::unique_ptr<orvFaceDetector> detector,
                                       LivenessChallenge::RandomIndex randomIndex)
    : challenge_(std::move(randomIndex)),
      loadsFaceModels_(detector && typeid(*detector) == typeid(orvFaceDetector)),
      checkAntispoofing_(std::move(detector)) {}

OrvIdFaceRecScreen::~OrvIdFaceRecScreen() {
    ++setup_;
    // A frame's step may hold the screen last: a queue or a session must not end on its own
    // thread, so they end on the main queue then.
    const auto capture = session_ ? session_->captureQueue() : nullptr;
    if (serialQueue_->isCurrent() || (capture && capture->isCurrent())) {
        // The task itself does nothing: it only owns the session and both queues, which are
        // destroyed with the task on the main queue rather than here.
        MainQueue::shared().async([session = std::shared_ptr<CaptureSession>(std::move(session_)),
                                   serial = std::move(serialQueue_),
                                   operations = std::move(operationQueue_)] {});
        return;
    }
    // On any other thread the session is released here, and the queues go with the members.
    session_.reset();
}

// ---------------------------------------------------------------------------------------------
// Set-up

void OrvIdFaceRecScreen::setParams(const FacePhotoMap& with, const std::string& lang,
                                   const std::string& guide) {
    ++setup_;  // steps of the previous set-up still queued do nothing from here on
    // isOut_ false means a frame is being judged and its gate is not yet reopened; that frame
    // belongs to the previous set-up.
    const bool frameInHand = !isOut_;
    const auto configuration = LoadedConfiguration::forSession();
    const SelfieSessionSetup setup =
        SelfieSessionSetup::read(lang, platform::ServiceSettings::faceMatchingUrl(), *configuration);
    auto result = std::make_shared<OrvIdFaceRecResult>();
    result->setDocumentPhotos(with);
    challenge_.reset(setup, result);
    SdkSetting::shared().product_id.set(productId);
    SdkSetting::shared().guid.set(guide);
    {
        std::lock_guard lock(mutex_);
        matchingApiUrl_ = setup.matchingApiUrl;
        matchingToken_ = configuration->token;
        txt_language_ = lang;
        croppedDocFace_ = with;
        faceRecData_ = result;
        // A map whose best rate is 0 or less leaves the previous best photo in place.
        if (auto best = bestPhoto(with)) bestCropedPhoto_ = std::move(*best);
    }
    // Waiting operations of the old set-up are dropped. The serial queue loses one suspension only
    // if it has one, so work left suspended by an earlier move change can run again.
    operationQueue_->resume();
    operationQueue_->cancelAllOperations();
    resumeProcessingOnce();
    {
        std::lock_guard lock(machineMutex_);
        // The state machine forgets the previous session's progress under its own lock, since the
        // processing queue may be using it.
        checkAntispoofing_.flush();
    }
    mrequest_.flushResponse();
    // With both flags true, the next completion sends the request once and the next answer is
    // delivered once.
    ismatchingSent_ = true;
    isresponseSent_ = true;
    // A frame of the previous set-up still in hand is dropped: the next one may come.
    // Otherwise the session is not told: a word that answers no frame would let a frame in while
    // the next one is being judged, to be dropped at the flag.
    if (frameInHand) reopenGate();
    else isOut_ = true;
}

// 405 by 720 is the 9:16 portrait ratio.
void OrvIdFaceRecScreen::presentScreen() { present(QSize(405, 720)); }

void OrvIdFaceRecScreen::dismissScreen() { dismiss(); }

void OrvIdFaceRecScreen::setCaptureSource(CaptureSource source) {
    std::lock_guard lock(mutex_);
    captureSource_ = std::move(source);
}

void OrvIdFaceRecScreen::setObserver(SelfieObserver observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

void OrvIdFaceRecScreen::setModelLoader(ModelPreload::Load load) { modelLoader_ = std::move(load); }

SelfieObserver OrvIdFaceRecScreen::observer() const {
    std::lock_guard lock(mutex_);
    return observer_;
}

std::shared_ptr<OrvIdFaceRecResult> OrvIdFaceRecScreen::faceRecData() const {
    std::lock_guard lock(mutex_);
    return faceRecData_;
}

std::string OrvIdFaceRecScreen::matchingApiUrl() const {
    std::lock_guard lock(mutex_);
    return matchingApiUrl_;
}

std::string OrvIdFaceRecScreen::txt_language() const {
    std::lock_guard lock(mutex_);
    return txt_language_;
}

FacePhotoMap OrvIdFaceRecScreen::croppedDocFace() const {
    std::lock_guard lock(mutex_);
    return croppedDocFace_;
}

Image OrvIdFaceRecScreen::bestCropedPhoto() const {
    std::lock_guard lock(mutex_);
    return bestCropedPhoto_;
}

Image OrvIdFaceRecScreen::selfiImage() const {
    std::lock_guard lock(mutex_);
    return selfiImage_;
}

Image OrvIdFaceRecScreen::croppedSelfiImage() const {
    std::lock_guard lock(mutex_);
    return croppedSelfiImage_;
}

std::string OrvIdFaceRecScreen::captureError() const {
    std::lock_guard lock(mutex_);
    return captureError_;
}

std::shared_ptr<ImageView::Feed> OrvIdFaceRecScreen::previewFeed() const {
    std::lock_guard lock(mutex_);
    return previewFeed_;
}

bool OrvIdFaceRecScreen::isCameraRunning() const { return session_ && session_->isRunning(); }

// ---------------------------------------------------------------------------------------------
// Camera

std::optional<std::string> OrvIdFaceRecScreen::bestDevice() const {
    std::lock_guard lock(mutex_);
    // A file source answers its first file, or nothing when none is listed; a camera source asks
    // the discovery for the best match to the configured device.
    if (!captureSource_.isCamera())
        return captureSource_.files.empty() ? std::nullopt : std::optional(captureSource_.files.front());
    return captureSource_.discovery.bestDevice(captureSource_.device);
}

void OrvIdFaceRecScreen::startLiveVideo() {
    CaptureSource source;
    {
        std::lock_guard lock(mutex_);
        source = captureSource_;
        captureError_.clear();
    }
    // Each start builds a new session from a copy of the source taken under the lock, so a later
    // setCaptureSource affects only the next start.
    session_ = std::make_unique<CaptureSession>(source);
    // Only a file read at speed 0 waits for the screen's word before each frame; waitForModels
    // then keeps one frame instead of letting it go.
    framesWaitForScreen_ = !source.isCamera() && source.speed == 0;
    CaptureConfiguration configuration;
    configuration.queueLabel = "sample buffer";
    configuration.preset = CapturePreset::IFrame960x540;
    configuration.layout = FrameLayout::SelfieBuffer;
    // A file is read at the screen's pace: each frame waits until the gate opens again.
    configuration.consumerSaysWhenReady = true;
    // The callbacks hold the screen weakly, so a frame or an end of input that arrives after the
    // screen is gone does nothing.
    configuration.onFrame = [weak = weakSelf()](const Image& frame) {
        if (auto self = weak.lock()) self->captureOutput(frame);
    };
    configuration.onInputEnd = [weak = weakSelf()] {
        // The end of input is reported on the main queue, like the screen's other observer calls.
        MainQueue::shared().async([weak] {
            auto self = weak.lock();
            if (!self) return;
            if (auto ended = self->observer().inputEnded) ended();
        });
    };
    const CaptureSetup setup = session_->configure(std::move(configuration));
    // On success the error stays empty after the clear above. On failure it is logged, kept for
    // viewDidAppear's error label and reported to the observer on the main queue.
    if (setup.ok()) return;
    consoleLog(setup.error);
    {
        std::lock_guard lock(mutex_);
        captureError_ = setup.error;
    }
    MainQueue::shared().async([weak = weakSelf(), error = setup.error] {
        auto self = weak.lock();
        if (!self) return;
        if (auto failed = self->observer().captureFailed) failed(error);
    });
}

void OrvIdFaceRecScreen::stopCamera() {
    if (session_) session_->stopRunning();
}

void OrvIdFaceRecScreen::reopenGate() {
    // The gate opens before the word is sent, so the frame the session then delivers finds isOut_
    // true.
    isOut_ = true;
    // The session is the main queue's; a word that reaches a newer session does no harm.
    if (MainQueue::shared().isMainThread()) {
        // On the main thread the word goes straight to the session; from another queue it is
        // posted and reads session_ only when it runs.
        if (session_) session_->readyForNextFrame();
        return;
    }
    MainQueue::shared().async([weak = weakSelf()] {
        auto self = weak.lock();
        if (self && self->session_) self->session_->readyForNextFrame();
    });
}

// ---------------------------------------------------------------------------------------------
// View life cycle

QWidget* OrvIdFaceRecScreen::loadView() {
    auto* root = new QWidget;
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, Qt::black);
    root->setPalette(palette);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(6);
    imageView_ = new ImageView;
    // The preview takes all the stretch, with the 4-pixel countdown bar below it and a 6-pixel
    // spacing and bottom margin.
    layout->addWidget(imageView_, 1);
    timeOutProgress_ = new ProgressView;
    timeOutProgress_->setFixedHeight(4);
    layout->addWidget(timeOutProgress_);
    // The move picture is a child of the preview and stays hidden until viewDidAppear places it.
    imgGifView_ = new AnimatedImageView(imageView_);
    imgGifView_->hide();
    std::lock_guard lock(mutex_);
    // The feed is published under the lock because captureOutput reads it from the capture queue.
    previewFeed_ = imageView_->feed();
    return root;
}

void OrvIdFaceRecScreen::viewDidLoad() {
    if (timeOutProgress_)
        timeOutProgress_->setProgressTintColor(settingColor(SdkSetting::shared().corners_color.get()));
    VoiceUtils::shared().cancelVoice();
    operationQueue_->resume();
    // The gate starts open so that the new session's first frame is taken.
    isOut_ = true;
    stopCamera();  // a session left from an earlier presentation never runs beside the new one
    session_.reset();
    // The first move is drawn before the camera starts, so the first judged frame is checked
    // against it.
    const auto first = challenge_.presentFirstMove();
    if (!first) {
        // No move configured: the challenge cannot start.
        MainQueue::shared().async([weak = weakSelf(), setup = setup_.load()] {
            if (auto self = weak.lock()) self->failChallenge(setup, "no move is configured");
        });
        return;
    }
    if (timeOutProgress_) timeOutProgress_->setProgress(1.0f);
    showMovePicture(first->gifName);
    startLiveVideo();
    // The face models load while the screen opens; the preview shows the frames meanwhile.
    if (!modelLoader_)
        modelLoader_ =
            loadsFaceModels_ ? ModelPreload::Load([] { orvFaceDetector::modelsReady(); }) : nullptr;
    models_.start(*modelLoader_);
    // A frame kept while the models loaded is judged once they are ready.
    models_.whenReady([weak = weakSelf()] {
        if (auto self = weak.lock()) self->judgeHeldFrame();
    });
}

void OrvIdFaceRecScreen::viewDidAppear() {
    if (!imageView_) return;
    // The layout is activated first so that imageView_ has its final size before the overlays take
    // it.
    if (auto* layout = view()->layout()) layout->activate();

    // Each appearance builds its views anew; viewDidDisappear removed those of the one before.
    featuresView_ = new QWidget;
    featuresView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    addSubview(imageView_, featuresView_);

    // The oval overlay is built with the preview's current size; layoutViews later only resizes
    // it.
    overlay_ = new OverlayViewCam(
        Rect{0, 0, static_cast<double>(imageView_->width()), static_cast<double>(imageView_->height())});
    addSubview(imageView_, overlay_);

    if (imgGifView_) {
        addSubview(imageView_, imgGifView_);
        imgGifView_->show();
    }

    infoTextLabel_ = new Label;
    infoTextLabel_->setNumberOfLines(selfiescreen::kLabelLines);
    infoTextLabel_->setFontShare(selfiescreen::kLabelFontShare);
    infoTextLabel_->setOutlined(true);  // legible over a light background
    infoTextLabel_->setText(QString::fromStdString(challenge_.msg_service()));
    infoTextLabel_->setTextColor(settingColor(SdkSetting::shared().text_color.get()));
    infoTextLabel_->setTextAlignment(Qt::AlignHCenter);
    addSubview(imageView_, infoTextLabel_);
    infoTextLabel_->show();

    animatedBar_ = makeAnimatedBar();
    // The bar stays red until a frame reads a well-placed face.
    setBarColor(Qt::red);
    addSubview(imageView_, animatedBar_);

    const std::string error = captureError();
    if (!error.empty()) {
        errorLabel_ = new Label;
        errorLabel_->setText(QString::fromStdString(error));
        errorLabel_->setTextColor(Qt::white);
        errorLabel_->setBackgroundColor(QColor(0, 0, 0, 160));
        errorLabel_->setCornerRadius(10);
        errorLabel_->setTextAlignment(Qt::AlignHCenter);
        addSubview(imageView_, errorLabel_);
    }
    layoutViews();

    // Without a session (no move configured), nothing runs and the failure posted by viewDidLoad
    // stands.
    if (!session_) return;
    // onScreen_ is set before the session starts, so captureOutput does not drop its first frame.
    onScreen_ = true;
    session_->startRunning();
    speak(challenge_.currentMoveText());
    reportProgress(false);
}

void OrvIdFaceRecScreen::viewDidResize() {
    // The root's layout has not placed the preview yet: it does so now, then the views follow it.
    if (auto* layout = view()->layout()) layout->setGeometry(view()->rect());
    layoutViews();
}

void OrvIdFaceRecScreen::layoutViews() {
    if (!imageView_) return;
    const double w = imageView_->width(), h = imageView_->height();
    const double b = imageView_->rect().height();
    if (featuresView_) featuresView_->setGeometry(imageView_->rect());
    if (overlay_) overlay_->setGeometry(imageView_->rect());
    if (imgGifView_) imgGifView_->setGeometry(toQRect(selfiescreen::gifFrame(w, h)));
    if (infoTextLabel_) infoTextLabel_->setGeometry(toQRect(selfiescreen::labelFrame(w, h, b)));
    if (animatedBar_) {
        // The sweep starts over between the new oval's edges.
        delete barAnimation_.data();
        const OverlayMargins margins = OverlayGeometry::selfieMargins(w, h);
        const Rect bar = selfiescreen::barFrame(margins.x, margins.y, h);
        animatedBar_->setGeometry(toQRect(bar));
        Rect farEnd = bar;
        farEnd.x += selfiescreen::barTravel(w, margins.x);
        // The bar moves from its start by barTravel and back, repeating for as long as the
        // animation lives.
        barAnimation_ = animateRepeatingAutoreverse(animatedBar_, toQRect(farEnd), 2.5, 0.25);
    }
    // The error label spans the middle 80% of the width, from 45% to 55% of the height.
    if (errorLabel_) errorLabel_->setGeometry(toQRect(Rect{w * 0.1, h * 0.45, w * 0.8, h * 0.1}));
    if (loadingView_) loadingView_->setGeometry(toQRect(selfiescreen::loadingFrame(w, h)));
}

void OrvIdFaceRecScreen::viewDidDisappear() {
    if (imageView_) {
        // Overlays are removed and the last frame is cleared, so a later presentation does not
        // show the previous face.
        removeAllSubviews(imageView_);
        imageView_->setImage(Image());
    }
    // The gate is left open but onScreen_ is false, so no frame is judged until the next
    // appearance sets it.
    isOut_ = true;
    onScreen_ = false;
    // The camera is not left filming once the screen is gone: no frame reaches released views.
    // The input is let go too (a video's decoder holds frames of its own); the next presentation
    // opens it anew.
    session_.reset();
    releaseView();
    // A serial queue left suspended by a move change is resumed once, so a later set-up's work can
    // run on it.
    resumeProcessingOnce();
}

// ---------------------------------------------------------------------------------------------
// Frame loop

void OrvIdFaceRecScreen::captureOutput(const Image& frame) {
    // Every frame is previewed, whether or not it is judged.
    if (auto feed = previewFeed()) feed->post(selfiescreen::previewImage(frame));
    if (!models_.isReady()) {
        waitForModels(frame);
        return;
    }
    // Frames let go while a frame is judged count too: the next judged frame comes that much later.
    ++framesSinceTaken_;
    // These frames are dropped without a word to the session: the screen is gone, a frame is
    // already being judged, or the challenge failed.
    if (!onScreen_ || !isOut_ || challenge_.isFailed()) return;
    const std::uint64_t setup = setup_;
    // After completion each frame only looks for the matching answer; the first such frame starts
    // the selfie step.
    if (challenge_.isComplete()) {
        awaitAnswer(setup);
        return;
    }
    bool done;
    {
        std::lock_guard lock(machineMutex_);
        // The move is checked before this frame is judged, from what earlier frames gathered.
        done = checkAntispoofing_.didMoveDone(challenge_.randomMove());
    }
    if (done) {
        movePassed(setup);
        return;
    }
    // The gate closes before any outcome; a time-out reopens it in presentNextMove, and a judged
    // frame reopens it in showFrameOutcome.
    isOut_ = false;
    if (challenge_.timedOut()) {
        moveTimedOut(setup);
        return;
    }
    takeFrame(frame, setup);
}

void OrvIdFaceRecScreen::waitForModels(const Image& frame) {
    // A file waiting for each frame keeps this one for the models; a camera films on, its frames
    // shown and let go as a busy screen lets them go.
    if (framesWaitForScreen_) {
        heldFrame_.keep(frame);
        return;
    }
    // A camera frame is let go at once and the gate reopened, so the preview keeps running while
    // the models load.
    reopenGate();
}

void OrvIdFaceRecScreen::judgeHeldFrame() {
    if (!session_) return;
    // The kept frame is handed back on the capture queue, so captureOutput runs where frames
    // normally arrive.
    heldFrame_.handBack(session_->captureQueue(), [weak = weakSelf()](const Image& frame) {
        if (auto self = weak.lock()) self->captureOutput(frame);
    });
}

void OrvIdFaceRecScreen::takeFrame(const Image& frame, std::uint64_t setup) {
    if (frame.empty()) {
        reopenGate();
        return;
    }
    // Operations still waiting are cancelled first, so only the newest frame waits for the
    // processing queue.
    operationQueue_->cancelAllOperations();
    const Image image = GraphicUtils::shared().convert(frame);
    // Should more than 2 operations still be counted after the cancel, this frame is let go and
    // the gate reopened rather than queued.
    if (operationQueue_->operationCount() > 2) {
        reopenGate();
        return;
    }
    // The count restarts at 0 and travels with this frame. With two frames let go in between, this
    // frame's own increment makes cameraFrames 3.
    const int cameraFrames = framesSinceTaken_.exchange(0);
    // The operation holds the processing queue, not the screen: the screen never ends on its thread.
    operationQueue_->addOperation(
        [weak = weakSelf(), queue = std::weak_ptr(serialQueue_), image, setup, cameraFrames] {
            auto processing = queue.lock();
            // A queue already released means the screen is ending, and the frame is dropped.
            if (!processing) return;
            processing->async([weak, image, setup, cameraFrames] {
                auto screen = weak.lock();
                // A frame queued under an older set-up is not judged.
                if (screen && screen->isCurrent(setup)) screen->doProcess(image, cameraFrames);
            });
        });
}

void OrvIdFaceRecScreen::doProcess(const Image& cameraImage, int cameraFrames) {
    FrameOutcome outcome;
    // The set-up is read when judging starts, so showFrameOutcome drops the outcome of a set-up
    // replaced meanwhile.
    outcome.setup = setup_;
    outcome.imageWidth = cameraImage.width();
    outcome.imageHeight = cameraImage.height();
    {
        std::lock_guard lock(machineMutex_);
        checkAntispoofing_.faceImageDidReady(
            cameraImage,
            [&outcome](const std::vector<FaceFeature>& faces, bool ok) {
                outcome.faces = faces;
                outcome.ok = ok;
            },
            cameraFrames);
        // A move must be done within one run of well-placed frames.
        if (!outcome.ok) checkAntispoofing_.flush();
    }
    if (!outcome.ok) operationQueue_->cancelAllOperations();
    // The outcome moves into the main-queue task; views are touched only there.
    MainQueue::shared().async([weak = weakSelf(), outcome = std::move(outcome)] {
        if (auto self = weak.lock()) self->showFrameOutcome(outcome);
    });
}

void OrvIdFaceRecScreen::showFrameOutcome(const FrameOutcome& outcome) {
    // An outcome of an earlier set-up changes nothing and leaves the gate to setParams.
    if (!isCurrent(outcome.setup)) return;
    // The previous frame's landmarks are cleared on every outcome.
    if (featuresView_) removeAllSubviews(featuresView_);
    if (outcome.ok) {
        if (imgGifView_) imgGifView_->show();
        if (infoTextLabel_) {
            infoTextLabel_->show();
            infoTextLabel_->setText(QString::fromStdString(challenge_.currentMoveText().value_or("")));
        }
        setBarColor(Qt::green);
        if (featuresView_ && !outcome.faces.empty()) {
            const double w = featuresView_->width(), h = featuresView_->height();
            auto* marks = new QWidget;
            marks->setAttribute(Qt::WA_TransparentForMouseEvents);
            marks->setGeometry(0, 0, featuresView_->width(), featuresView_->height());
            // Only the first face is marked, its landmarks mapped from image to view coordinates.
            const FaceFeature placed = selfiescreen::markedFace(outcome.faces.front(), outcome.imageWidth,
                                                                outcome.imageHeight, w, h);
            GraphicUtils::shared().drawFaceLandmarks(placed, marks, 1.0, 1.0,
                                                     UIColor(SdkSetting::shared().detected_face_color.get()));
            addSubview(featuresView_, marks);
        }
    } else {
        if (infoTextLabel_) infoTextLabel_->setText(QString::fromStdString(challenge_.msg_service()));
        setBarColor(Qt::red);
    }
    // Each judged frame, well placed or not, costs one progress width, and frames let go cost
    // nothing: at 0.01 a move times out after about 100 judged frames.
    challenge_.frameProcessed();
    if (timeOutProgress_) timeOutProgress_->setProgress(challenge_.progress());
    reportProgress(outcome.ok);
    // The frame's last step: only now may the capture queue take the next frame or change moves.
    reopenGate();
}

// ---------------------------------------------------------------------------------------------
// Move changes

void OrvIdFaceRecScreen::movePassed(std::uint64_t setup) {
    toast(QString::fromUtf8(" ✔ "), setup);
    // The ending move and its number are captured before movePassed may draw another.
    const SelfieMoveEnd end{challenge_.randomMove(), challenge_.antispoofingIter(), true};
    const LivenessChallenge::Step step = challenge_.movePassed();
    MainQueue::shared().async([weak = weakSelf(), setup, end] {
        auto self = weak.lock();
        if (self && self->isCurrent(setup)) self->reportMoveEnd(end);
    });
    // On completion the gate stays open, and this same frame starts the selfie step through
    // awaitAnswer.
    if (step == LivenessChallenge::Step::Complete) {
        awaitAnswer(setup);
        return;
    }
    // Otherwise the gate closes until presentNextMove or failChallenge, so no frame is judged
    // against the old move.
    isOut_ = false;
    afterMoveChange(step, setup);
}

void OrvIdFaceRecScreen::moveTimedOut(std::uint64_t setup) {
    toast(QString::fromUtf8(" ✖ "), setup);
    const SelfieMoveEnd end{challenge_.randomMove(), challenge_.antispoofingIter(), false};
    const LivenessChallenge::Step step = challenge_.moveTimedOut();
    MainQueue::shared().async([weak = weakSelf(), setup, end] {
        auto self = weak.lock();
        if (self && self->isCurrent(setup)) self->reportMoveEnd(end);
    });
    afterMoveChange(step, setup);
}

void OrvIdFaceRecScreen::afterMoveChange(LivenessChallenge::Step step, std::uint64_t setup) {
    // Processing stops until the next presentation: both queues are suspended and waiting frames
    // are dropped.
    suspendQueues();
    MainQueue::shared().async([weak = weakSelf(), setup] {
        auto self = weak.lock();
        if (self && self->isCurrent(setup)) self->setBarColor(Qt::red);
    });
    const bool failed = step == LivenessChallenge::Step::Failed;
    // The reason is read after the challenge has chosen: an empty list names that cause, and
    // otherwise the tolerated number.
    const std::string reason = challenge_.moveList().empty() ? "no move is left to present"
                                                             : "the tolerated number of moves was presented";
    // The colour task was posted first, so the bar turns red before the next move or the failure
    // is shown.
    MainQueue::shared().async([weak = weakSelf(), setup, failed, reason] {
        auto self = weak.lock();
        if (!self) return;
        if (failed) self->failChallenge(setup, reason);
        else self->presentNextMove(setup);
    });
}

void OrvIdFaceRecScreen::presentNextMove(std::uint64_t setup) {
    if (!isCurrent(setup)) return;
    const MovePresentation shown = challenge_.presentNextMove();
    showMovePicture(shown.gifName);
    speak(shown.text);
    {
        std::lock_guard lock(machineMutex_);
        // The state machine forgets what frames gathered for the previous move, so the new move
        // starts from nothing.
        checkAntispoofing_.flush();
    }
    mrequest_.flushResponse();
    if (timeOutProgress_) timeOutProgress_->setProgress(1.0f);
    // Both queues suspended by afterMoveChange are resumed before the gate reopens.
    serialQueue_->resume();
    operationQueue_->resume();
    reportProgress(false);
    // Last: the next frame is judged against the new move only.
    reopenGate();
}

void OrvIdFaceRecScreen::failChallenge(std::uint64_t setup, const std::string& reason) {
    if (!isCurrent(setup)) return;
    // The gate stays closed and the camera stops, so no frame is judged after a failure.
    isOut_ = false;
    suspendQueues();
    stopCamera();
    // The observer hears the reason before the delegate hears of the failure.
    if (auto failed = observer().challengeFailed) failed(reason);
    if (auto receiver = delegate()) receiver->didFaceFailed();
}

void OrvIdFaceRecScreen::suspendQueues() {
    serialQueue_->suspend();
    operationQueue_->suspend();
    operationQueue_->cancelAllOperations();
}

void OrvIdFaceRecScreen::resumeProcessingOnce() {
    // At most one suspension is lifted, and only when there is one, so it can be called whether or
    // not a move change suspended the queue.
    if (serialQueue_->suspendCount() > 0) serialQueue_->resume();
}

// ---------------------------------------------------------------------------------------------
// Face matching and delivery

void OrvIdFaceRecScreen::awaitAnswer(std::uint64_t setup) {
    // The gate reopens on every completed frame, so frames keep coming to look for the answer.
    reopenGate();
    // ismatchingSent_ true means the request is not sent yet; the exchange lets only the first
    // completed frame of a set-up start the selfie step.
    if (ismatchingSent_.exchange(false)) {
        if (auto result = faceRecData()) result->setAntispoofingStatus(true);
        operationQueue_->cancelAllOperations();
        // The selfie step and the loading view are posted in this order, so showLoading sees
        // whether selfieStep already delivered a kept-back result.
        MainQueue::shared().async([weak = weakSelf(), setup] {
            if (auto self = weak.lock()) self->selfieStep(setup);
        });
        MainQueue::shared().async([weak = weakSelf(), setup] {
            if (auto self = weak.lock()) self->showLoading(setup);
        });
        return;  // the request is not sent yet: nothing to look for
    }
    pollAnswer(setup);
}

void OrvIdFaceRecScreen::selfieStep(std::uint64_t setup) {
    if (!isCurrent(setup)) return;
    Image best, crop;
    {
        std::lock_guard lock(machineMutex_);
        best = checkAntispoofing_.bestFaceImage();
        crop = checkAntispoofing_.bestFaceImageCropped();
    }
    // The buffer holds the scene turned a quarter counter-clockwise: a quarter clockwise is upright.
    constexpr float quarterTurn = std::numbers::pi_v<float> / 2;
    const Image selfie = rotate(best, quarterTurn);
    const Image cropped = rotate(crop, quarterTurn);
    {
        std::lock_guard lock(mutex_);
        selfiImage_ = selfie;
        croppedSelfiImage_ = cropped;
    }
    const auto result = faceRecData();
    if (result) {
        result->setSelfieImage(selfie);
        result->setCroppedSelfieImage(cropped);
    }
    if (!hostLetsMatchingGo(result)) {
        deliverUnsent(setup, result);
        return;
    }
    makeMatching();
    // The observer is told after the request starts, and then the main queue begins polling in
    // case no frame comes.
    if (auto started = observer().matchingStarted) started();
    pollOnMainQueue(setup);
}

// The host keeps the selfie (writes it) before it leaves; a host that could not keeps the request
// back, and still receives the result.
bool OrvIdFaceRecScreen::hostLetsMatchingGo(const std::shared_ptr<OrvIdFaceRecResult>& result) const {
    // Without a result there is nothing for the host to keep, and the request goes.
    if (!result) return true;
    const auto receiver = delegate();
    // With no delegate, the request goes as well.
    return !receiver || receiver->shouldSendFaceMatching(result);
}

// Delivered at once, in the step that kept the request back: nothing is awaited, and no program
// watching the screen sees a moment with neither an answer to wait for nor a result.
void OrvIdFaceRecScreen::deliverUnsent(std::uint64_t setup,
                                       const std::shared_ptr<OrvIdFaceRecResult>& result) {
    // Clearing isresponseSent_ also makes pollAnswer, pollOnMainQueue and showLoading stand down
    // for this set-up.
    if (!isresponseSent_.exchange(false)) return;
    // The gate closes, so no later frame runs awaitAnswer again.
    isOut_ = false;
    deliver(setup, result);
}

void OrvIdFaceRecScreen::makeMatching() {
    std::string url, token;
    {
        std::lock_guard lock(mutex_);
        // The values are copied under the lock; croppedSelfiImage and croppedDocFace take the same
        // lock themselves, so they are called only after it is released.
        url = matchingApiUrl_;
        token = matchingToken_;
    }
    FaceMatchingRequest::send(mrequest_, url, token, croppedSelfiImage(), croppedDocFace());
}

void OrvIdFaceRecScreen::showLoading(std::uint64_t setup) {
    // Nothing to wait for once the result is delivered (a request the host kept back).
    if (!isCurrent(setup) || !imageView_ || !isresponseSent_) return;
    loadingView_ = new AnimatedImageView;
    const QRect bounds = imageView_->rect();
    loadingView_->setGeometry(toQRect(selfiescreen::loadingFrame(bounds.width(), bounds.height())));
    loadingView_->setAnimatedImage(UIImageGif::gifImageWithName("loading"));
    addSubview(imageView_, loadingView_);
}

// Frames look for the answer as they come; the main queue looks too, so that the answer is
// delivered when the frames have stopped (a clip that ended, a camera that went away).
void OrvIdFaceRecScreen::pollOnMainQueue(std::uint64_t setup) {
    // Polling stops once the set-up changes or the answer has been delivered; otherwise it checks
    // again every 20 ms.
    if (!isCurrent(setup) || !isresponseSent_) return;
    pollAnswer(setup);
    if (!isCurrent(setup) || !isresponseSent_) return;
    MainQueue::shared().asyncAfter(kAnswerPollInterval, [weak = weakSelf(), setup] {
        if (auto self = weak.lock()) self->pollOnMainQueue(setup);
    });
}

void OrvIdFaceRecScreen::pollAnswer(std::uint64_t setup) {
    // Nothing is looked for before the request is sent.
    if (!isCurrent(setup) || ismatchingSent_) return;
    nlohmann::json answer = mrequest_.getResponse();
    // An empty JSON value means no answer yet; the client's error map is not empty and is
    // delivered like an answer.
    if (answer.empty()) return;
    // One delivery per set-up, whichever queue sees the answer first.
    if (!isresponseSent_.exchange(false)) return;
    // The set-up is checked again after winning the flag, in case setParams ran between the two
    // checks.
    if (!isCurrent(setup)) return;
    isOut_ = false;
    auto result = faceRecData();
    // The answer is stored as its JSON text.
    if (result) result->setMatchingResult(answer.dump());
    MainQueue::shared().async([weak = weakSelf(), setup, result] {
        if (auto self = weak.lock()) self->deliver(setup, result);
    });
}

void OrvIdFaceRecScreen::deliver(std::uint64_t setup, const std::shared_ptr<OrvIdFaceRecResult>& result) {
    // The camera stops even for a stale set-up; only the delegate call depends on the set-up being
    // current.
    stopCamera();
    if (!isCurrent(setup)) return;
    if (auto receiver = delegate()) receiver->didFaceRecEnd(result);
}

// ---------------------------------------------------------------------------------------------
// Views, speech and reports

void OrvIdFaceRecScreen::showMovePicture(const std::string& gifName) {
    if (imgGifView_) imgGifView_->setAnimatedImage(UIImageGif::gifImageWithName(gifName));
}

void OrvIdFaceRecScreen::speak(const std::optional<std::string>& text) {
    if (!text) return;
    VoiceUtils::shared().infoSpeech(*text, OrvIdConstants::voiceFor(txt_language()));
}

void OrvIdFaceRecScreen::setBarColor(const QColor& color) {
    if (!animatedBar_) return;
    QPalette palette = animatedBar_->palette();
    palette.setColor(QPalette::Window, color);
    animatedBar_->setPalette(palette);
    // The glow added by makeAnimatedBar takes the same colour.
    if (auto* glow = dynamic_cast<QGraphicsDropShadowEffect*>(animatedBar_->graphicsEffect()))
        glow->setColor(color);
}

void OrvIdFaceRecScreen::toast(const QString& message, std::uint64_t setup) {
    MainQueue::shared().async([weak = weakSelf(), message, setup] {
        auto self = weak.lock();
        if (!self || !self->isCurrent(setup) || !self->imageView_) return;
        self->showToast(message, settingColor(SdkSetting::shared().detected_face_color.get()),
                        toastTextColor(), 60, 50);
    });
}

void OrvIdFaceRecScreen::reportProgress(bool faceWellPlaced) {
    const auto progress = observer().progress;
    if (!progress) return;
    SelfieProgress state;
    state.move = challenge_.randomMove();
    state.presentation = challenge_.antispoofingIter();
    const float width = challenge_.progressWidth();
    // Frames left is the bar divided by the width, rounded up: 0.37 at width 0.01 gives ceil(37 -
    // 0.001) = 37, and the 0.001 keeps a float residue such as 37.00001 from counting as 38.
    state.framesLeft =
        width > 0 ? std::max(0, static_cast<int>(std::ceil(challenge_.progress() / width - 0.001))) : 0;
    const auto tries = challenge_.cheksParams();
    const auto found = tries.find(state.move);
    // Tries left leave out the try under way: a move with 3 tries reports 2, and a move missing
    // from the map reports 0.
    state.triesLeft = found != tries.end() ? std::max(0, found->second - 1) : 0;
    state.movesToPass = challenge_.nbrAntispoofingChecks();
    state.presentationsLeft = std::max(0, challenge_.maxAttempt() - state.presentation);
    state.faceWellPlaced = faceWellPlaced;
    progress(state);
}

void OrvIdFaceRecScreen::reportMoveEnd(const SelfieMoveEnd& end) {
    if (auto moveEnded = observer().moveEnded) moveEnded(end);
}

}  // namespace orvid
