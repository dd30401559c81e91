// The document screen as a host runs it: offscreen, on filmed clips of the bundled sample
// documents, with the real recognizer and face detector, configured by and uploading to the
// sandbox service over loopback.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <atomic>
#include <memory>
#include <mutex>

#include "CoreFixture.h"
#include "docscreen/OrvIdDocAnalysisScreen.h"
#include "platform/queue/MainQueue.h"
#include "support/OffscreenApp.h"
#include "ui/QtMainQueue.h"

namespace orvid::testing {
namespace {

using namespace std::chrono_literals;

bool processEventsUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Saves what the screen shows into the build tree's screenshots folder, for a person to look at.
void saveGrab(QWidget* view, const std::string& name) {
    if (!view) return;
    const QString folder = QString(ORVID_BINARY_DIR) + "/screenshots";
    QDir().mkpath(folder);
    view->grab().toImage().save(folder + "/" + QString::fromStdString(name) + ".png");
}

std::string sample(const std::string& name) {
    return std::string(ORVID_SOURCE_DIR) + "/data/samples/" + name;
}

#if defined(ORVID_SANITIZE_THREAD) || defined(ORVID_SANITIZE_ADDRESS)
constexpr bool kInstrumented = true;
#else
constexpr bool kInstrumented = false;
#endif

// A clip read at the screen's own pace, each frame waiting for the screen to be ready for it: a
// busy machine reads the same frames as a quiet one (played at a pace, a starved screen missed
// most of them and never read the card). In a sanitizer build, whose instrumented recognizer takes seconds a frame, the page
// the clip was filmed from is held in front of the camera instead, for as long as the reading
// takes.
CaptureSource clip(const std::string& name) {
    if (kInstrumented) {
        CaptureSource source = CaptureSource::fromFiles({sample(name.substr(0, name.size() - 4) + ".jpg")});
        source.framesPerStill = 1000000;
        source.stillRate = 2;
        return source;
    }
    CaptureSource source = CaptureSource::fromFiles({sample(name)});
    source.speed = 0;
    return source;
}

struct Receiver : OrvDocumentsAnalyzerResultReadyDelegate {
    std::mutex mutex;
    std::vector<std::shared_ptr<OrvIdDocAnalysisResult>> results;
    bool onMainThread = true;
    void didDocumentAnalysisEnd(std::shared_ptr<OrvIdDocAnalysisResult> with) override {
        std::lock_guard lock(mutex);
        onMainThread = onMainThread && dispatch::MainQueue::shared().isMainThread();
        results.push_back(std::move(with));
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return results.size();
    }
};

class DocumentScreenEndToEnd : public CoreFixture {
protected:
    void SetUp() override {
        test::offscreenApp();
        CoreFixture::SetUp();
        QtMainQueue::bind();
        const LoadOutcome outcome = load();
        ASSERT_TRUE(outcome.success);
        sandbox_.clearReceived();
    }
    void TearDown() override {
        if (screen) {
            screen->setObserver({});
            screen->dismissScreen();
            processEventsUntil([] { return false; }, 100);
        }
        screen.reset();
        QtMainQueue::unbind();
        CoreFixture::TearDown();
    }

    // Scans the document from its clips, one per side, turning to the next clip as the screen
    // turns to the next side; true when the screen delivered within the time.
    bool scan(const std::string& type, const std::vector<std::string>& clips) {
        screen = std::make_shared<OrvIdDocAnalysisScreen>();
        screen->setDelegate(receiver);
        screen->setParams(type, "fra", "e2e-guid");
        screen->setCaptureSource(clip(clips.front()));
        ScanObserver observer;
        observer.progress = [this](const ScanProgress& progress) {
            if (receiver->count() > 0) ++framesAfterDelivery;
            // The marks of the first frame read on each side, and the card turning on the second.
            if (progress.framesProcessed == 1)
                saveGrab(screen->view(), "document-screen-" + progress.side + "-marks");
            if (progress.sideNumber == 2 && progress.framesProcessed == 1)
                saveGrab(screen->view(), "document-screen-flip");
        };
        observer.sideStarted = [this, clips](std::int64_t side) {
            ++turns;
            if (static_cast<std::size_t>(side) > clips.size()) return;
            currentClip = static_cast<std::size_t>(side - 1);
            play(clips[side - 1]);
        };
        // A machine starved by other work reads few of a clip's frames: like a user holding the
        // card up longer, the side's clip is played again until the side is read.
        observer.inputEnded = [this, clips] {
            if (receiver->count() == 0) play(clips[currentClip]);
        };
        screen->setObserver(observer);
        screen->presentScreen();
        processEventsUntil([] { return false; }, 300);
        saveGrab(screen->view(), "document-screen-start-" + type);
        return processEventsUntil([this] { return receiver->count() > 0; }, 600000);
    }

    void play(const std::string& name) {
        dispatch::MainQueue::shared().async([weak = std::weak_ptr(screen), next = clip(name)] {
            if (auto s = weak.lock()) s->switchCaptureSource(next);
        });
    }

    std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();
    std::atomic<std::size_t> currentClip{0};
    std::shared_ptr<OrvIdDocAnalysisScreen> screen;
    std::atomic<int> framesAfterDelivery{0};
    std::atomic<int> turns{0};
};

TEST_F(DocumentScreenEndToEnd, TwoSidedCardIsDeliveredOnceWithBothSidesAndUploadedOnce) {
    ASSERT_TRUE(scan("0102mar", {"mar-id-front.mp4", "mar-id-back.mp4"}));
    // The camera keeps filming for a while: nothing more may be read, delivered or uploaded.
    processEventsUntil([] { return false; }, 2000);
    ASSERT_EQ(receiver->count(), 1u);
    EXPECT_TRUE(receiver->onMainThread);
    EXPECT_EQ(turns.load(), 1);
    EXPECT_EQ(framesAfterDelivery.load(), 0);

    const auto& result = *receiver->results.front();
    const auto fields = result.documentFields();
    EXPECT_EQ(fields.at("cin_id"), "JA765432");  // front
    EXPECT_EQ(fields.at("last_name"), "BENNANI");
    EXPECT_EQ(fields.at("cin_id_back"), "JA765432");  // back
    EXPECT_EQ(fields.at("father_name"), "MOHAMED");
    const auto images = result.documentImages();
    EXPECT_GE(images.at("01").size(), 1u);
    EXPECT_EQ(images.at("02").size(), 1u) << "the back has no photo: one image, from its first reading";
    const auto photos = result.documentPhoto();
    ASSERT_GE(photos.size(), 1u) << "the holder's photo on the front";
    for (const auto& photo : photos) {
        EXPECT_FALSE(photo.img.empty());
        EXPECT_GE(photo.rate, 22);
        EXPECT_LE(photo.rate, 92);
    }

    ASSERT_TRUE(sandbox_.waitForReceived("/log_text", 1, 10s));
    processEventsUntil([] { return false; }, 500);
    const auto uploads = sandbox_.received("/log_text");
    ASSERT_EQ(uploads.size(), 1u);
    const auto data = uploads.front().field("request_data");
    ASSERT_TRUE(data.has_value());
    EXPECT_NE(data->find("\"cin_id\": \"JA765432\""), std::string::npos) << *data;
    EXPECT_NE(data->find("\"father_name\": \"MOHAMED\""), std::string::npos) << *data;
}

TEST_F(DocumentScreenEndToEnd, PassportIsDeliveredWithoutATurn) {
    ASSERT_TRUE(scan("03mar", {"passport-mar.mp4"}));
    processEventsUntil([] { return false; }, 1000);
    ASSERT_EQ(receiver->count(), 1u);
    EXPECT_EQ(turns.load(), 0);
    const auto& result = *receiver->results.front();
    const auto fields = result.documentFields();
    EXPECT_EQ(fields.at("document_number"), "UZ4821736");
    EXPECT_EQ(fields.at("last_name"), "EL AMRANI");
    EXPECT_GE(result.documentImages().at("03").size(), 1u);
    EXPECT_GE(result.documentPhoto().size(), 1u);
    ASSERT_TRUE(sandbox_.waitForReceived("/log_text", 1, 10s));
    EXPECT_EQ(sandbox_.received("/log_text").size(), 1u);
}

}  // namespace
}  // namespace orvid::testing
