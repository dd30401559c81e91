#include <gtest/gtest.h>

#include <QPalette>
#include <thread>

#include "selfie/OrvIdFaceRecScreen.h"
#include "support/FileBytes.h"
#include "ui/OverlayViewCam.h"
#include "unit/selfie_screen/SelfieScreenTestSupport.h"

namespace orvid::selfietest {
namespace {

using Checks = std::map<std::string, bool>;

QColor barColor(const OrvIdFaceRecScreen& screen) {
    return screen.animatedBar() ? screen.animatedBar()->palette().color(QPalette::Window) : QColor();
}

template <typename T>
int childrenOf(QWidget* parent) {
    int count = 0;
    for (QObject* child : parent->children())
        if (dynamic_cast<T*>(child)) ++count;
    return count;
}

TEST_F(SelfieScreenTest, FirstMoveIsShownSpokenAndRecordedAndAMissingCameraIsSaid) {
    TemporaryStore::selfieService("05-03");
    setUpAndPresent();

    ASSERT_EQ(screen->challenge().randomMove(), "05");
    EXPECT_EQ(screen->faceRecData()->antispoofingCheck(), (Checks{{"05_1", false}}));
    ASSERT_TRUE(screen->imgGifView());
    EXPECT_TRUE(screen->imgGifView()->animatedImage().has_value());  // "right_rotation"
    // The label shows the service text; the move's text is only spoken.
    EXPECT_EQ(screen->infoTextLabel()->text().toStdString(), "Face the camera");
    EXPECT_FLOAT_EQ(screen->timeOutProgress()->progress(), 1.0f);
    ASSERT_TRUE(processEventsUntil([&] { return !speech->spoken().empty(); }));
    EXPECT_EQ(speech->spoken().front(), (std::pair<std::string, std::string>{"Move 05", "en-EN"}));

    EXPECT_EQ(screen->captureError(), "Missing capture devices.");
    EXPECT_EQ(captureErrors(), std::vector<std::string>{"Missing capture devices."});
    bool shown = false;
    for (QObject* child : screen->imageView()->children())
        if (auto* label = dynamic_cast<Label*>(child))
            shown = shown || label->text() == "Missing capture devices.";
    EXPECT_TRUE(shown);
}

TEST_F(SelfieScreenTest, BlinkPassesOnTheSecondClosedThenOpenRunOfWellPlacedFrames) {
    TemporaryStore::selfieService("01", "", "http://127.0.0.1:9/compare_multi_doc_vs_selfie");
    setUpAndPresent();
    ASSERT_EQ(screen->challenge().randomMove(), "01");

    // One blink, then a frame with two faces: the run is broken and the count starts again.
    perform({openEyes(), closedEyes(), openEyes(), twoFaces(), closedEyes(), openEyes()});
    feed();
    EXPECT_FALSE(screen->challenge().isComplete());

    perform({closedEyes(), openEyes()});
    feed();  // the move is asked for before the next frame is taken
    EXPECT_TRUE(screen->challenge().isComplete());
    const auto result = screen->faceRecData();
    EXPECT_EQ(result->antispoofingCheck(), (Checks{{"01_1", true}}));
    EXPECT_TRUE(result->antispoofingStatus());
    ASSERT_EQ(moveEnds().size(), 1u);
    EXPECT_TRUE(moveEnds()[0].passed);
    EXPECT_EQ(receiver->failures(), 0);
}

TEST_F(SelfieScreenTest, BadlyPlacedFrameShowsTheServiceTextInRedAndStillCountsDown) {
    TemporaryStore::selfieService("03");
    setUpAndPresent();

    perform({openEyes()});
    EXPECT_EQ(screen->infoTextLabel()->text().toStdString(), "Move 03");
    EXPECT_EQ(barColor(*screen), QColor(Qt::green));
    EXPECT_FALSE(screen->featuresView()->children().isEmpty());  // the landmarks

    for (const Faces& bad : {twoFaces(), Faces{}}) {
        perform({bad});
        EXPECT_EQ(screen->infoTextLabel()->text().toStdString(), "Face the camera");
        EXPECT_EQ(barColor(*screen), QColor(Qt::red));
        EXPECT_TRUE(screen->featuresView()->children().isEmpty());
    }
    EXPECT_NEAR(screen->timeOutProgress()->progress(), 0.97f, 1e-5);
    EXPECT_EQ(progress().back().framesLeft, 97);
}

// Defaults: one move to pass, one try each, three presentations tolerated.
TEST_F(SelfieScreenTest, IdleUserSeesThreeMovesTimeOutAfterAHundredFramesEachThenFails) {
    TemporaryStore::selfieService("01-03-05-04");
    setUpAndPresent();

    const std::vector<std::string> expected{"01", "03", "05"};
    for (int presentation = 1; presentation <= 3; ++presentation) {
        ASSERT_EQ(screen->challenge().randomMove(), expected[presentation - 1]);
        feed(100);
        EXPECT_EQ(screen->challenge().antispoofingIter(), presentation) << "still on after 100 frames";
        EXPECT_EQ(progress().back().framesLeft, 0);
        feed();  // the 101st frame finds the bar run out
        if (presentation < 3) {
            EXPECT_EQ(screen->challenge().antispoofingIter(), presentation + 1);
            EXPECT_FLOAT_EQ(screen->timeOutProgress()->progress(), 1.0f);
        }
    }
    ASSERT_TRUE(processEventsUntil([&] { return receiver->failures() > 0; }));
    feed(5);
    EXPECT_EQ(receiver->failures(), 1);
    EXPECT_EQ(receiver->results(), 0u);
    EXPECT_TRUE(receiver->allOnMainThread());
    EXPECT_EQ(screen->faceRecData()->antispoofingCheck(),
              (Checks{{"01_1", false}, {"03_2", false}, {"05_3", false}}));
    ASSERT_EQ(moveEnds().size(), 3u);
    for (const auto& end : moveEnds()) EXPECT_FALSE(end.passed);
    EXPECT_EQ(failureReasons(), std::vector<std::string>{"the tolerated number of moves was presented"});
    EXPECT_FALSE(screen->isOut());
}

// A picture file read at the screen's pace: each of its frames is judged, however much faster
// its rate is than the screen's judging, and the end of the input comes after the last one.
TEST_F(SelfieScreenTest, AFileReadAtTheScreensPaceHasEveryFrameJudgedThenItsEnd) {
    TemporaryStore::selfieService("01");
    const std::string picture = store.directory() + "/face.png";
    ASSERT_TRUE(frame.writeFile(picture));
    CaptureSource source = CaptureSource::fromFiles({picture});
    source.framesPerStill = 40;
    source.stillRate = 1000;
    source.speed = 0;
    screen->setCaptureSource(source);
    setUpAndPresent();

    ASSERT_TRUE(processEventsUntil([&] { return inputEnds() > 0; }, 20000));
    drainMainQueue();
    EXPECT_EQ(detector->calls(), 40);
    ASSERT_FALSE(progress().empty());
    EXPECT_EQ(progress().back().framesLeft, 60);  // open eyes all along: the blink's 100 frames run down
    EXPECT_EQ(inputEnds(), 1);
}

// A screen that had closed kept its video open, and the decoder's frames with it (hundreds of
// megabytes for a 4K clip). The input is let go as the screen disappears.
TEST_F(SelfieScreenTest, TheVideoIsLetGoWhenTheScreenDisappears) {
    TemporaryStore::selfieService("01");
    const std::string clip = std::string(ORVID_SOURCE_DIR) + "/data/samples/selfie.mp4";
    CaptureSource source = CaptureSource::fromFiles({clip});
    source.speed = 0;
    screen->setCaptureSource(source);
    setUpAndPresent();

    ASSERT_TRUE(processEventsUntil([&] { return detector->calls() >= 1; }));
    EXPECT_TRUE(orvid::testing::isOpenHere(clip));
    screen->dismissScreen();
    drainMainQueue();
    EXPECT_FALSE(orvid::testing::isOpenHere(clip));
}

TEST_F(SelfieScreenTest, TwoMovesRunOutOfMovesAfterTheSecondTimeOut) {
    TemporaryStore::selfieService("03-05");
    setUpAndPresent();
    feed(202);
    ASSERT_TRUE(processEventsUntil([&] { return receiver->failures() > 0; }));
    EXPECT_EQ(screen->faceRecData()->antispoofingCheck(), (Checks{{"03_1", false}, {"05_2", false}}));
    EXPECT_EQ(failureReasons(), std::vector<std::string>{"no move is left to present"});
}

TEST_F(SelfieScreenTest, NoMoveConfiguredFailsAtOnceWithoutACamera) {
    TemporaryStore::selfieService("11-13");
    setUpAndPresent();
    ASSERT_TRUE(processEventsUntil([&] { return receiver->failures() > 0; }));
    EXPECT_TRUE(screen->faceRecData()->antispoofingCheck().empty());
    EXPECT_FALSE(screen->isCameraRunning());
    EXPECT_TRUE(speech->spoken().empty());
}

TEST_F(SelfieScreenTest, PresentingAgainBuildsOneOfEachViewAndANewFirstEntry) {
    TemporaryStore::selfieService("04-02");
    setUpAndPresent();
    feed(3);
    screen->dismissScreen();
    drainMainQueue();

    // Frames after the screen left reach nothing.
    const int calls = detector->calls();
    camera.deliver(frame);
    drainMainQueue();
    EXPECT_EQ(detector->calls(), calls);

    setUpAndPresent();
    EXPECT_EQ(screen->faceRecData()->antispoofingCheck(), (Checks{{"04_1", false}}));
    QWidget* view = screen->imageView();
    EXPECT_EQ(childrenOf<OverlayViewCam>(view), 1);
    EXPECT_EQ(childrenOf<AnimatedImageView>(view), 1);
    EXPECT_EQ(childrenOf<Label>(view), 2);  // the instruction and the missing camera
    EXPECT_EQ(view->children().size(), 6);  // and the marks view and the bar
    feed();
    EXPECT_EQ(detector->calls(), calls + 1);
}

// The host lets go of the screen while a frame is being judged: the frame's step then holds the
// screen last, on the processing queue, and the screen must not end that queue from its own thread.
TEST_F(SelfieScreenTest, ScreenLetGoDuringAFrameEndsCleanly) {
    TemporaryStore::selfieService("03");
    setUpAndPresent();
    detector->holdNext();
    camera.deliver(frame);
    ASSERT_TRUE(processEventsUntil([&] { return detector->isHolding(); }));
    screen->dismissScreen();
    drainMainQueue();
    std::weak_ptr<OrvIdFaceRecScreen> left = screen;
    ScriptedSelfieDetector* const held = detector;
    detector = nullptr;
    screen.reset();
    EXPECT_FALSE(left.expired());
    held->release();
    // The main queue waits, so the frame's step on the processing queue lets go last.
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(left.expired());
    processEventsFor(50);  // the queues end on the main queue
}

}  // namespace
}  // namespace orvid::selfietest
