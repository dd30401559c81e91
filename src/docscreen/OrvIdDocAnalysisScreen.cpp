#include "docscreen/OrvIdDocAnalysisScreen.h"

#include <QAbstractAnimation>
#include <QGraphicsDropShadowEffect>
#include <typeinfo>

#include "catalog/ReaderCatalog.h"
#include "core/OcrResultRequest.h"
#include "core/OrvIdConstants.h"
#include "core/OrvIdSession.h"
#include "core/SdkSetting.h"
#include "core/orvIdParams.h"
#include "docscreen/DocScreenGeometry.h"
#include "platform/base/Console.h"
#include "platform/queue/MainQueue.h"
#include "platform/text/TextRecognizer.h"
#include "recognition/checkFrontBack.h"
#include "ui/FlipAnimation.h"
#include "ui/GraphicUtils.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/OverlayGeometry.h"
#include "ui/OverlayView.h"
#include "ui/UIColor.h"
#include "ui/ViewTransitions.h"
#include "ui/VoiceUtils.h"
#include "ui/flipView.h"

namespace orvid {

namespace {

using dispatch::MainQueue;

std::string digitsOf(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    return digits;
}

QColor settingColor(const std::string& hex, double alpha = 1.0) { return UIColor(hex, alpha).toQColor(); }

QColor toastTextColor() {
    const SdkColor c = SdkSetting::shared().toast_text_color.get();
    return QColor(c.red, c.green, c.blue, c.alpha);
}

void setBarColor(QWidget* bar, const QColor& color) {
    if (!bar) return;
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, color);
    bar->setPalette(palette);
    if (auto* glow = dynamic_cast<QGraphicsDropShadowEffect*>(bar->graphicsEffect())) glow->setColor(color);
}

QWidget* makeAnimatedBar() {
    auto* bar = new QWidget;
    bar->setAutoFillBackground(true);
    auto* glow = new QGraphicsDropShadowEffect(bar);
    glow->setOffset(0, 0);
    glow->setBlurRadius(10);
    bar->setGraphicsEffect(glow);
    setBarColor(bar, Qt::red);
    return bar;
}

QRect toQRect(const Rect& r) {
    return QRect(static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
                 static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height)));
}

// The side's picture kept for the result: the document found by the side's reader, with its
// margins; the whole frame when there is no reader.
Image sideImageOf(const Image& frame, const IdentityOcrizerPtr& reader) {
    if (!reader) return frame;
    return frame.crop(docscreen::sideImageRect(reader->docRect));
}

bool faceQualifies(const std::vector<FaceFeature>& faces) {
    if (faces.empty()) return false;
    const FaceFeature& face = faces.front();
    return face.hasLeftEyePosition && face.hasRightEyePosition && face.hasMouthPosition &&
           !face.rightEyeClosed && !face.leftEyeClosed && face.hasFaceAngle;
}

}  // namespace

// One read frame as the main queue handles it.
struct OrvIdDocAnalysisScreen::FrameOutcome {
    std::uint64_t scan = 0;
    Image frame;
    std::vector<FaceFeature> faces;
    bool isOcr = false;
    bool isDocDetected = false;
    FieldsInformationPtr fields;
    Rect documentArea;          // where the side's reader found the document, in the frame's pixels
    bool outOfTime = false;     // the recognizer ran out of time on the frame: it was not read
    bool twoDocuments = false;  // the frame showed two documents: it was not read
};

OrvIdDocAnalysisScreen::OrvIdDocAnalysisScreen()
    : ocrContext_(std::make_shared<OcrContext>(&ReaderCatalog::makeReader)),
      faceDetector_(std::make_shared<orvFaceDetector>()) {}

OrvIdDocAnalysisScreen::~OrvIdDocAnalysisScreen() {
    ++scan_;
    session_.reset();
}

// ---------------------------------------------------------------------------------------------
// Set-up

void OrvIdDocAnalysisScreen::setParams(const std::string& docType, const std::string& lang,
                                       const std::string& guide) {
    // No frame is taken until the new side's reader and checks are in place: one taken meanwhile
    // would be read by the previous scan's reader, or dropped by the flushes below with the gate
    // left shut. The gate's lock keeps a frame being taken from straddling the set-up.
    std::lock_guard gate(gateMutex_);
    const bool frameInHand = !isOut_;
    isOut_ = false;
    ++scan_;  // steps of the previous scan still queued do nothing from here on
    finished_ = false;
    inputEnded_ = false;
    ocrContext_->setDelegate(weakSelf());
    {
        std::lock_guard lock(mutex_);
        apiDocumentType_ = docType;
        textLanguage_ = lang;
    }
    SdkSetting::shared().guid.set(guide);
    operationQueue_.resume();
    operationQueue_.cancelAllOperations();
    ocrContext_->ocrManager->flush();
    auto result = std::make_shared<OrvIdDocAnalysisResult>();
    result->setDocumentType(docType);
    OrvIdSession::shared().SelectedDcouments.set(docType);
    OrvIdSession::shared().appLanguage.set(lang);
    SdkSetting::shared().product_id.set(productId);
    SdkSetting::shared().service_id.set(docType);
    auto texts = orvIdParams::shared().getServiceHmis(productId, digitsOf(docType), lang);
    auto configuration = LoadedConfiguration::forSession();
    {
        std::lock_guard lock(mutex_);
        finalResult_ = std::make_shared<FieldsInformation>();
        documentData_ = result;
        refusal_.clear();
        configuration_ = std::move(configuration);
        audioLanguage_ = OrvIdConstants::voiceFor(lang);
        listTxt_ = texts ? *texts : std::vector<std::string>{"", ""};
    }
    // The side image of a side without a photo is taken while imageId differs from the side
    // number: a number left from the previous scan would withhold the new scan's first image.
    imageId_ = 0;
    ocrContext_->createContext(docType);
    isDocFaceDetected_ = ocrContext_->ocrManager->isFaceNotIn.load();
    ocrContext_->createChecks(orvIdParams::shared().getActiveChecks(productId, docType));
    MainQueue::shared().async([weak = weakSelf()] {
        if (auto self = weak.lock())
            self->framesProcessed_ = self->framesOutOfTime_ = self->framesWithTwoDocuments_ = 0;
    });
    // A frame of the previous scan still in hand is dropped: the next one may come.
    // Otherwise the session is not told: a word that answers no frame would let a frame in while
    // the next one is being read, to be dropped at the flag.
    if (frameInHand) reopenGate();
    else isOut_ = true;
}

void OrvIdDocAnalysisScreen::presentScreen() { present(QSize(1280, 720)); }

void OrvIdDocAnalysisScreen::dismissScreen() { dismiss(); }

void OrvIdDocAnalysisScreen::setCaptureSource(CaptureSource source) {
    std::lock_guard lock(mutex_);
    captureSource_ = std::move(source);
}

void OrvIdDocAnalysisScreen::switchCaptureSource(CaptureSource source) {
    setCaptureSource(std::move(source));
    if (!isViewLoaded()) return;
    stopCamera();
    startLiveVideo();
    if (isPresented() && session_) session_->startRunning();
}

void OrvIdDocAnalysisScreen::setObserver(ScanObserver observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

void OrvIdDocAnalysisScreen::setFaceDetector(std::shared_ptr<orvFaceDetector> detector) {
    std::lock_guard lock(mutex_);
    faceDetector_ = std::move(detector);
}

void OrvIdDocAnalysisScreen::setModelLoader(ModelPreload::Load load) { modelLoader_ = std::move(load); }

void OrvIdDocAnalysisScreen::setProcessingDelay(std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    processingDelay_ = delay;
}

std::shared_ptr<OrvIdDocAnalysisResult> OrvIdDocAnalysisScreen::documentData() const {
    std::lock_guard lock(mutex_);
    return documentData_;
}

FieldsInformationPtr OrvIdDocAnalysisScreen::finalResult() const {
    std::lock_guard lock(mutex_);
    return finalResult_;
}

std::vector<std::string> OrvIdDocAnalysisScreen::listTxt() const {
    std::lock_guard lock(mutex_);
    return listTxt_;
}

std::string OrvIdDocAnalysisScreen::audioLanguage() const {
    std::lock_guard lock(mutex_);
    return audioLanguage_;
}

std::string OrvIdDocAnalysisScreen::apiDocumentType() const {
    std::lock_guard lock(mutex_);
    return apiDocumentType_;
}

std::shared_ptr<ImageView::Feed> OrvIdDocAnalysisScreen::previewFeed() const {
    std::lock_guard lock(mutex_);
    return previewFeed_;
}

std::string OrvIdDocAnalysisScreen::captureError() const {
    std::lock_guard lock(mutex_);
    return captureError_;
}

// ---------------------------------------------------------------------------------------------
// Camera

std::optional<std::string> OrvIdDocAnalysisScreen::bestDevice() const {
    std::lock_guard lock(mutex_);
    if (!captureSource_.isCamera())
        return captureSource_.files.empty() ? std::nullopt : std::optional(captureSource_.files.front());
    return captureSource_.discovery.bestDevice(captureSource_.device);
}

void OrvIdDocAnalysisScreen::startLiveVideo() {
    CaptureSource source;
    {
        std::lock_guard lock(mutex_);
        source = captureSource_;
        captureError_.clear();
    }
    session_ = std::make_unique<CaptureSession>(source);
    inputEnded_ = false;
    framesWaitForScreen_ = !source.isCamera() && source.speed == 0;
    CaptureConfiguration configuration;
    configuration.queueLabel = "ocr.serial.queue";
    configuration.preset = documentCapturePreset(apiDocumentType());
    configuration.layout = FrameLayout::Upright;
    // A file is read at the screen's pace: each frame waits until the gate opens again.
    configuration.consumerSaysWhenReady = true;
    configuration.onFrame = [weak = weakSelf()](const Image& frame) {
        if (auto self = weak.lock()) self->captureOutput(frame);
    };
    configuration.onInputEnd = [weak = weakSelf()] {
        if (auto self = weak.lock()) self->inputEnded();
    };
    const CaptureSetup setup = session_->configure(std::move(configuration));
    if (setup.ok()) return;
    consoleLog(setup.error);
    std::function<void(const std::string&)> failed;
    {
        std::lock_guard lock(mutex_);
        captureError_ = setup.error;
        failed = observer_.captureFailed;
    }
    if (failed) MainQueue::shared().async([failed, error = setup.error] { failed(error); });
}

void OrvIdDocAnalysisScreen::stopCamera() {
    if (session_) session_->stopRunning();
}

void OrvIdDocAnalysisScreen::reopenGate() {
    isOut_ = true;
    // Through the main queue, which owns the session, even from there: after a turn, the word
    // follows the switch to the next side's file that the turn posted, and never makes the
    // previous side's file hand one more frame.
    MainQueue::shared().async([weak = weakSelf()] {
        auto self = weak.lock();
        if (self && self->session_) self->session_->readyForNextFrame();
    });
}

// ---------------------------------------------------------------------------------------------
// View life cycle

QWidget* OrvIdDocAnalysisScreen::loadView() {
    auto* root = new ImageView;
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, Qt::black);
    root->setPalette(palette);
    imageView_ = root;
    std::lock_guard lock(mutex_);
    previewFeed_ = root->feed();
    return root;
}

void OrvIdDocAnalysisScreen::viewDidLoad() {
    VoiceUtils::shared().cancelVoice();
    operationQueue_.resume();
    isOut_ = true;
    stopCamera();  // a session left from an earlier presentation never runs beside the new one
    startLiveVideo();
    preloadModels();
}

void OrvIdDocAnalysisScreen::preloadModels() {
    if (!modelLoader_) {
        bool ownDetector;
        {
            std::lock_guard lock(mutex_);
            ownDetector = faceDetector_ && typeid(*faceDetector_) == typeid(orvFaceDetector);
        }
        // The first text recognizer made is kept for the first side's reader.
        modelLoader_ = ownDetector ? ModelPreload::Load([] {
            orvFaceDetector::modelsReady();
            if (const auto& make = textRecognizerFactory()) make();
        })
                                   : nullptr;
    }
    // The models load while the screen opens; the preview shows the frames meanwhile.
    models_.start(*modelLoader_);
    models_.whenReady([weak = weakSelf()] {
        if (auto self = weak.lock()) self->readHeldFrame();
    });
}

void OrvIdDocAnalysisScreen::viewDidAppear() {
    if (!imageView_) return;

    featuresView_ = new QWidget;
    featuresView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    addSubview(imageView_, featuresView_);

    overlay_ = new OverlayView(
        Rect{0, 0, static_cast<double>(imageView_->width()), static_cast<double>(imageView_->height())});
    insertSubview(imageView_, overlay_, featuresView_);

    const std::vector<std::string> texts = listTxt();
    const std::string firstText = texts.empty() ? std::string() : texts.front();
    headerTextLabel_ = new Label;
    headerTextLabel_->setText(QString::fromStdString(firstText));
    headerTextLabel_->setTextColor(settingColor(SdkSetting::shared().text_color.get()));
    headerTextLabel_->setTextAlignment(Qt::AlignHCenter);
    headerTextLabel_->setFontShare(docscreen::kPromptFontShare);
    headerTextLabel_->setOutlined(true);  // legible over a light document
    insertSubview(imageView_, headerTextLabel_, overlay_);

    animatedBar_ = makeAnimatedBar();
    insertSubview(imageView_, animatedBar_, overlay_);

    if (session_) session_->startRunning();
    VoiceUtils::shared().infoSpeech(firstText, audioLanguage());

    flipImage_ = new flipView(Rect{50, 50, 200, 160});
    flipImage_->hide();
    addSubview(imageView_, flipImage_);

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
}

void OrvIdDocAnalysisScreen::viewDidResize() { layoutViews(); }

void OrvIdDocAnalysisScreen::layoutViews() {
    if (!imageView_) return;
    const double w = imageView_->width(), h = imageView_->height();
    if (featuresView_) featuresView_->setGeometry(0, 0, imageView_->width(), imageView_->height());
    if (overlay_) overlay_->setGeometry(0, 0, imageView_->width(), imageView_->height());
    if (headerTextLabel_) headerTextLabel_->setGeometry(toQRect(docscreen::headerFrame(w, h)));
    if (animatedBar_) {
        // The sweep starts over between the new window's edges.
        delete barAnimation_.data();
        const OverlayMargins margins = OverlayGeometry::documentMargins(w, h);
        const Rect bar = docscreen::barFrame(w, margins.x, margins.y);
        animatedBar_->setGeometry(toQRect(bar));
        Rect lowest = bar;
        lowest.y += docscreen::barTravel(h, margins.y);
        barAnimation_ = animateRepeatingAutoreverse(animatedBar_, toQRect(lowest), 2.5, 0.25);
    }
    if (errorLabel_) errorLabel_->setGeometry(toQRect(Rect{w * 0.1, h * 0.45, w * 0.8, h * 0.1}));
}

void OrvIdDocAnalysisScreen::viewDidDisappear() {
    if (imageView_) {
        removeAllSubviews(imageView_);
        imageView_->setImage(Image());
    }
    isOut_ = true;
    // The camera is not left filming once the screen is gone, and the input is let go: a video's
    // decoder holds frames of its own (hundreds of megabytes for 4K ones), and the next
    // presentation opens the input anew.
    session_.reset();
    releaseView();
}

// ---------------------------------------------------------------------------------------------
// Frame loop

bool OrvIdDocAnalysisScreen::takesFrames() const { return isOut_ && !finished_; }

void OrvIdDocAnalysisScreen::captureOutput(const Image& frame) {
    if (auto feed = previewFeed()) feed->post(frame);
    if (!models_.isReady()) {
        waitForModels(frame);
        return;
    }
    std::lock_guard gate(gateMutex_);
    if (!takesFrames()) return;
    const bool sideOpen = !ocrContext_->ocrManager->isSideSettled() || !isDocFaceDetected_;
    if (sideOpen) takeFrame(frame, scan_);
    else endOfSide();
}

void OrvIdDocAnalysisScreen::inputEnded() {
    std::lock_guard gate(gateMutex_);
    inputEnded_ = true;
    // A frame in hand settles it once read.
    if (takesFrames()) settleAtInputEnd();
}

void OrvIdDocAnalysisScreen::settleAtInputEnd() {
    inputEnded_ = false;
    bool refused = false;
    if (ocrContext_->ocrManager->maxAttemptsExceeded() && isDocFaceDetected_) {
        if (endOfSide()) return;
        refused = true;
    }
    std::function<void()> ended;
    {
        std::lock_guard lock(mutex_);
        ended = observer_.inputEnded;
    }
    if (!ended) return;
    // After the progress that tells why the side was refused, which goes through the main queue.
    if (refused) MainQueue::shared().async(std::move(ended));
    else ended();
}

void OrvIdDocAnalysisScreen::waitForModels(const Image& frame) {
    // A file waiting for each frame keeps this one for the models; a camera films on, its frames
    // shown and let go as a busy screen lets them go.
    if (framesWaitForScreen_) {
        heldFrame_.keep(frame);
        return;
    }
    reopenGate();
}

void OrvIdDocAnalysisScreen::readHeldFrame() {
    if (!session_) return;
    heldFrame_.handBack(session_->captureQueue(), [weak = weakSelf()](const Image& frame) {
        if (auto self = weak.lock()) self->captureOutput(frame);
    });
}

void OrvIdDocAnalysisScreen::takeFrame(const Image& frame, std::uint64_t scan) {
    if (frame.empty()) {
        reopenGate();
        return;
    }
    const Image image = GraphicUtils::shared().convert(frame);
    if (operationQueue_.operationCount() > 2) {
        reopenGate();
        return;
    }
    std::chrono::milliseconds delay;
    bool hasDetector;
    {
        std::lock_guard lock(mutex_);
        delay = processingDelay_;
        hasDetector = faceDetector_ != nullptr;
    }
    if (!hasDetector) {
        reopenGate();  // no frame is read: the next one may come
        return;
    }
    isOut_ = false;
    operationQueue_.addOperation([weak = weakSelf(), image, scan, delay] {
        auto self = weak.lock();
        if (!self) return;
        self->serialQueue_.asyncAfter(delay, [weak, image, scan] {
            auto screen = weak.lock();
            if (screen && screen->isCurrent(scan)) screen->readFrame(image, scan);
        });
    });
}

void OrvIdDocAnalysisScreen::doProcess(const Image& image) { readFrame(image, scan_); }

void OrvIdDocAnalysisScreen::readFrame(const Image& image, std::uint64_t scan) {
    std::shared_ptr<orvFaceDetector> detector;
    {
        std::lock_guard lock(mutex_);
        detector = faceDetector_;
    }
    if (!detector) return;
    std::vector<FaceFeature> faces;
    detector->recognize(image, ocrContext_->ocrManager->isFaceNotIn.load(),
                        [&faces](const std::vector<FaceFeature>& found) { faces = found; });
    // The real readers complete on the main queue; one that completes where it runs is brought
    // there all the same, since everything after this touches views.
    const IdentityOcrizerPtr placedReader = ocrContext_->ocrManager->ocrizerEngine();
    std::weak_ptr<IdentityOcrizer> reader = placedReader;
    // The reader's recognizer tells whether it ran out of time on the frame.
    std::weak_ptr<orvOcrEngine> recognizer = placedReader->ocrEngine;
    const std::uint64_t outOfTimeBefore =
        placedReader->ocrEngine ? placedReader->ocrEngine->recognitionsOutOfTime() : 0;
    ocrContext_->ocrManager->imageDidReady(
        image, [weak = weakSelf(), reader, recognizer, outOfTimeBefore, scan, image, faces](
                   bool isOcr, bool isDocDetected, FieldsInformationPtr fields) {
            const auto placed = reader.lock();
            const auto recognized = recognizer.lock();
            FrameOutcome outcome{scan,
                                 image,
                                 faces,
                                 isOcr,
                                 isDocDetected,
                                 std::move(fields),
                                 placed ? placed->docRect : Rect{},
                                 recognized && recognized->recognitionsOutOfTime() != outOfTimeBefore,
                                 placed && placed->twoDocumentsSeen};
            auto handle = [weak, outcome = std::move(outcome)] {
                if (auto self = weak.lock()) self->lookCloserOrHandle(outcome);
            };
            if (MainQueue::shared().isMainThread()) handle();
            else MainQueue::shared().async(std::move(handle));
        });
}

// A document filmed small (a card across half a portrait frame) shows a holder's face below the
// smallest one the whole frame's search finds: once its reader has placed it, its area is
// searched again, closer, on the processing queue (idle until this frame is handled).
void OrvIdDocAnalysisScreen::lookCloserOrHandle(const FrameOutcome& outcome) {
    const bool photoMissing = outcome.faces.empty() && outcome.isOcr && !ocrContext_->ocrManager->isFaceNotIn;
    if (!photoMissing || !isCurrent(outcome.scan) || finished_ ||
        orvFaceDetector::documentAreaScale(outcome.frame.width(), outcome.frame.height(),
                                           outcome.documentArea) == 0) {
        handleOutcome(outcome);
        return;
    }
    serialQueue_.async([weak = weakSelf(), outcome = FrameOutcome(outcome)]() mutable {
        auto self = weak.lock();
        if (!self) return;
        std::shared_ptr<orvFaceDetector> detector;
        {
            std::lock_guard lock(self->mutex_);
            detector = self->faceDetector_;
        }
        if (detector)
            detector->recognizeOnDocument(
                outcome.frame, outcome.documentArea,
                [&outcome](const std::vector<FaceFeature>& found) { outcome.faces = found; });
        MainQueue::shared().async([weak, outcome = std::move(outcome)] {
            if (auto screen = weak.lock()) screen->handleOutcome(outcome);
        });
    });
}

void OrvIdDocAnalysisScreen::handleOutcome(const FrameOutcome& outcome) {
    if (!isCurrent(outcome.scan) || finished_) return;
    // A frame not read tells nothing of the document: it is counted, no check hears of it, the
    // marks stay, and the next frame may come.
    if (outcome.outOfTime) {
        ++framesOutOfTime_;
        reportProgress();
        warnAndReopen(outcome.scan);
        return;
    }
    const auto& manager = ocrContext_->ocrManager;
    checkerObject checks;
    checks.isDocDetected = outcome.isDocDetected;
    checks.isOcr = outcome.isOcr;
    checks.isFaceEmpty = outcome.faces.empty();
    checks.isFaceDoc = !manager->isFaceNotIn;
    if (outcome.fields) checks.infoFields = outcome.fields;
    checks.docResult = ocrContext_->finalResult();
    ocrContext_->processChecks(checks);
    ++framesProcessed_;
    if (outcome.twoDocuments) ++framesWithTwoDocuments_;

    if (!outcome.isDocDetected) {
        showNoDocument();
    } else {
        const bool qualifies = faceQualifies(outcome.faces);
        bool valid = false;
        auto keeping = ocrizationManager::Keeping::kept;
        if (outcome.isOcr && (manager->isFaceNotIn || qualifies)) {
            ocrContext_->InProcessChecks(checks);
            valid = ocrContext_->valideInfoCheck(checks);
            if (valid) keeping = manager->addResult(checks.infoFields);
            else noteRejection(checks);
        }
        if (keeping == ocrizationManager::Keeping::startedOver) forgetSide();
        // A frame of another document than the side's gives it neither photo nor image.
        if (keeping != ocrizationManager::Keeping::setAside) keepPhotoAndSideImage(outcome, valid, qualifies);
        clearMarks();
        drawTextMarks(outcome.frame);
        drawFaceMarks(outcome);
    }
    reportProgress();
    warnAndReopen(outcome.scan);
}

void OrvIdDocAnalysisScreen::keepPhotoAndSideImage(const FrameOutcome& outcome, bool valid,
                                                   bool faceQualifies) {
    const auto& manager = ocrContext_->ocrManager;
    const auto reader = manager->ocrizerEngine();
    const auto result = documentData();
    const std::int64_t side = ocrContext_->process_id();
    if (outcome.isOcr && faceQualifies) {
        const FaceFeature& face = outcome.faces.front();
        const double rate = GraphicUtils::shared().faceRate(face);
        const Rect photoRect = docscreen::facePhotoRect(face.bounds, outcome.frame.height());
        const Image photo = GraphicUtils::shared().cropImage(outcome.frame, photoRect);
        const Image sideImage = sideImageOf(outcome.frame, reader);
        if (result) {
            result->pushDocumentImages(ocrContext_->currentDoc(), sideImage);
            result->pushDocumentPhoto(orvIdFacePhoto(photo, rate));
        }
        isDocFaceDetected_ = true;
        if (valid && imageId_ != side) imageId_ = side;
        return;
    }
    if (manager->isFaceNotIn && outcome.isOcr && valid && imageId_ != side) {
        const Image sideImage = sideImageOf(outcome.frame, reader);
        if (result) result->pushDocumentImages(ocrContext_->currentDoc(), sideImage);
        imageId_ = side;
    }
}

void OrvIdDocAnalysisScreen::clearMarks() {
    if (featuresView_) removeAllSubviews(featuresView_);
}

Rect OrvIdDocAnalysisScreen::featuresBounds() const {
    // The marks' view sits at the preview's origin; the preview fills its own bounds.
    const QWidget* preview = imageView_ ? imageView_.data() : featuresView_.data();
    return {0, 0, static_cast<double>(preview->width()), static_cast<double>(preview->height())};
}

void OrvIdDocAnalysisScreen::drawTextMarks(const Image& frame) {
    // A frame showing a document silences the prompt or warning being spoken.
    VoiceUtils::shared().cancelVoice();
    setBarColor(animatedBar_, Qt::green);
    if (!featuresView_ || frame.empty()) return;
    const Rect bounds = featuresBounds();
    const auto reader = ocrContext_->ocrManager->ocrizerEngine();
    if (!reader) return;
    const UIColor color(SdkSetting::shared().detected_text_color.get());
    for (const Rect& rect : reader->drawingRect)
        GraphicUtils::shared().addRectangle(docscreen::markRect(rect, frame.width(), frame.height(), bounds),
                                            featuresView_, color);
}

void OrvIdDocAnalysisScreen::drawFaceMarks(const FrameOutcome& outcome) {
    if (!featuresView_ || outcome.faces.empty() || outcome.frame.empty()) return;
    auto* marks = new QWidget;
    marks->setAttribute(Qt::WA_TransparentForMouseEvents);
    marks->setGeometry(0, 0, featuresView_->width(), featuresView_->height());
    const FaceFeature placed = docscreen::markedFace(outcome.faces.front(), outcome.frame.width(),
                                                     outcome.frame.height(), featuresBounds());
    GraphicUtils::shared().drawFaceLandmarks(placed, marks, 1.0, 1.0,
                                             UIColor(SdkSetting::shared().detected_face_color.get()));
    addSubview(featuresView_, marks);
}

void OrvIdDocAnalysisScreen::showNoDocument() {
    setBarColor(animatedBar_, Qt::red);
    clearMarks();
}

void OrvIdDocAnalysisScreen::warnAndReopen(std::uint64_t scan) {
    ocrContext_->InProcessCheckWarning();
    ocrContext_->checkWarning();
    // The frame's last step: only now may the capture queue take the next frame or end the side.
    std::lock_guard gate(gateMutex_);
    if (!isCurrent(scan) || finished_) return;
    reopenGate();
    if (inputEnded_) settleAtInputEnd();
}

void OrvIdDocAnalysisScreen::reportProgress() {
    std::function<void(const ScanProgress&)> progress;
    {
        std::lock_guard lock(mutex_);
        progress = observer_.progress;
    }
    if (!progress) return;
    const auto& manager = ocrContext_->ocrManager;
    ScanProgress state;
    state.side = ocrContext_->currentDoc();
    state.sideNumber = ocrContext_->process_id();
    state.readingsKept = manager->stepCounter();
    state.quota = manager->maxAttempt;
    state.photoNeeded = !manager->isFaceNotIn;
    state.photoSeen = isDocFaceDetected_ && state.photoNeeded;
    state.framesProcessed = framesProcessed_;
    state.framesOutOfTime = framesOutOfTime_;
    state.framesWithTwoDocuments = framesWithTwoDocuments_;
    {
        std::lock_guard lock(mutex_);
        state.refusal = refusal_;
    }
    progress(state);
}

void OrvIdDocAnalysisScreen::showCheckWarning(const std::string& with) {
    MainQueue::shared().async([weak = weakSelf(), message = with] {
        auto self = weak.lock();
        if (!self) return;
        VoiceUtils::shared().cancelVoice();
        if (self->imageView_)
            self->showToast(QString::fromStdString(message),
                            settingColor(SdkSetting::shared().detected_text_color.get()), toastTextColor());
        VoiceUtils::shared().infoSpeech(message, self->audioLanguage());
    });
}

// ---------------------------------------------------------------------------------------------
// End of a side

bool OrvIdDocAnalysisScreen::endOfSide() {
    const std::uint64_t scan = scan_;
    switch (ocrContext_->settleSide()) {
        case OcrContext::SideEnd::complete: finish(scan); return true;
        case OcrContext::SideEnd::nextSide: flip(scan); return true;
        case OcrContext::SideEnd::refused: break;
    }
    // As the front/back check does: the side is not delivered, and is read on for the right one.
    consoleLog("document screen: side " + ocrContext_->currentDoc() + " refused: " + ocrContext_->refusal());
    noteRefusal(ocrContext_->refusal());
    forgetSide();
    MainQueue::shared().async([weak = weakSelf()] {
        if (auto self = weak.lock()) self->reportProgress();
    });
    if (isCurrent(scan)) reopenGate();
    return false;
}

void OrvIdDocAnalysisScreen::forgetSide() {
    const auto result = documentData();
    if (result) {
        auto images = result->documentImages();
        images[ocrContext_->currentDoc()].clear();
        result->setDocumentImages(std::move(images));
        // The photo is that of the side's document: the one shown before was another's.
        if (!ocrContext_->ocrManager->isFaceNotIn) result->setDocumentPhoto({});
    }
    imageId_ = 0;
    isDocFaceDetected_ = ocrContext_->ocrManager->isFaceNotIn.load();
}

// What the front/back check found on a frame it rejected, for the progress.
void OrvIdDocAnalysisScreen::noteRejection(const checkerObject& checks) {
    for (const auto& [id, check] : ocrContext_->InProcessChecksList()) {
        const auto* frontBack = dynamic_cast<const checkFrontBack*>(check.get());
        if (const auto difference = frontBack ? frontBack->differenceOn(checks) : std::nullopt)
            noteRefusal(*difference);
    }
}

void OrvIdDocAnalysisScreen::noteRefusal(const std::string& refusal) {
    std::lock_guard lock(mutex_);
    refusal_ = refusal;
}

void OrvIdDocAnalysisScreen::finish(std::uint64_t scan) {
    // Nothing reopens the gate from here until the next set-up: one delivery, one upload.
    if (finished_.exchange(true)) return;
    isOut_ = false;
    MainQueue::shared().async([weak = weakSelf()] {
        if (auto self = weak.lock()) self->clearMarks();
    });
    const FieldsInformationPtr settled = ocrContext_->finalResult();
    for (const auto& field : ocrContext_->fieldsLeftOut())
        consoleLog("document screen: " + field + " left out: its readings did not agree");
    const auto result = documentData();
    std::shared_ptr<const LoadedConfiguration> configuration;
    {
        std::lock_guard lock(mutex_);
        finalResult_ = settled;
        configuration = configuration_;
    }
    if (result && settled) result->pushDocumentFields(*settled);
    operationQueue_.cancelAllOperations();
    const bool upload = hostLetsUploadGo(scan, result);
    if (configuration && upload) OcrResultRequest::shared().dumpExtractedData(result, *configuration);
    ocrContext_->ocrManager->flush();
    MainQueue::shared().async([weak = weakSelf(), scan, result] {
        auto self = weak.lock();
        if (!self) return;
        self->stopCamera();
        if (!self->isCurrent(scan)) return;
        if (auto receiver = self->delegate()) receiver->didDocumentAnalysisEnd(result);
    });
}

// The host keeps the complete result (writes its images) before any of it leaves; a host that
// could not keeps the upload back, and still receives the result.
bool OrvIdDocAnalysisScreen::hostLetsUploadGo(std::uint64_t scan,
                                              const std::shared_ptr<OrvIdDocAnalysisResult>& result) const {
    if (!result || !isCurrent(scan)) return true;
    const auto receiver = delegate();
    return !receiver || receiver->shouldUploadDocumentAnalysis(result);
}

void OrvIdDocAnalysisScreen::flip(std::uint64_t scan) {
    isOut_ = false;
    serialQueue_.suspend();
    operationQueue_.suspend();
    operationQueue_.cancelAllOperations();
    const std::vector<std::string> texts = listTxt();
    // Without a configured prompt the turn shows and says nothing rather than a stale prompt.
    const std::string prompt = texts.empty() ? std::string() : texts.back();
    MainQueue::shared().async([weak = weakSelf(), prompt] {
        auto self = weak.lock();
        if (!self) return;
        VoiceUtils::shared().cancelVoice();
        if (self->headerTextLabel_) self->headerTextLabel_->setText(QString::fromStdString(prompt));
        VoiceUtils::shared().infoSpeech(prompt, self->audioLanguage());
    });
    MainQueue::shared().async([weak = weakSelf()] {
        if (auto self = weak.lock()) self->doFlipAnimation();
    });
    ocrContext_->flipDoc();
    noteRefusal("");
    isDocFaceDetected_ = ocrContext_->ocrManager->isFaceNotIn.load();
    ocrContext_->createChecks(orvIdParams::shared().getActiveChecks(productId, apiDocumentType()));
    serialQueue_.resume();
    operationQueue_.resume();
    std::function<void(std::int64_t)> sideStarted;
    {
        std::lock_guard lock(mutex_);
        sideStarted = observer_.sideStarted;
    }
    MainQueue::shared().async([weak = weakSelf()] {
        if (auto self = weak.lock())
            self->framesProcessed_ = self->framesOutOfTime_ = self->framesWithTwoDocuments_ = 0;
    });
    if (sideStarted) sideStarted(ocrContext_->process_id());
    if (isCurrent(scan)) reopenGate();
}

void OrvIdDocAnalysisScreen::doFlipAnimation() {
    if (!flipImage_ || !imageView_) return;
    orvid::doFlipAnimation(flipImage_, Rect{0, 0, static_cast<double>(imageView_->width()),
                                            static_cast<double>(imageView_->height())});
}

}  // namespace orvid
