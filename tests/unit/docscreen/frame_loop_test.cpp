#include <gtest/gtest.h>

#include "DocScreenTestSupport.h"
#include "ui/Label.h"
#include "ui/MarkView.h"
#include "ui/ViewGeometry.h"

namespace orvid::docscreen_test {
namespace {

// "03fra" is one-sided: a side complete ends the scan.

std::vector<QWidget*> toasts(QWidget* root) {
    std::vector<QWidget*> found;
    for (QObject* child : root->children())
        if (child->objectName() == "toast") found.push_back(static_cast<QWidget*>(child));
    return found;
}

using DocScreenFrameLoop = DocScreenTest;

TEST_F(DocScreenFrameLoop, FramesArrivingWhileOneIsReadAreDroppedAndTheGateStaysShut) {
    storeService(kPassport, "", 3);
    auto reader = readers->add(true);
    reader->add(SideReader::seenNotRead(), 2);
    reader->holdNext();
    setUpScan(kPassport);

    camera.deliver(frame);
    ASSERT_TRUE(processEventsUntil([&] { return reader->isHolding(); }));
    for (int i = 0; i < 5; ++i) {
        bool openAfter = true;
        camera.deliver(frame, [&] { openAfter = screen->isOut(); });
        EXPECT_FALSE(openAfter);
    }
    processEventsFor(20);
    EXPECT_EQ(reader->reads(), 1);
    EXPECT_EQ(detector->searches(), 1);
    EXPECT_TRUE(progress().empty());

    // The reader completes on a thread of its own: the outcome is still handled on the main queue.
    std::thread([&] { reader->release(); }).join();
    ASSERT_TRUE(processEventsUntil([&] { return screen->isOut(); }));
    EXPECT_EQ(progress().size(), 1u);
    EXPECT_TRUE(progressOnMainThread());

    feed(frame);
    EXPECT_EQ(reader->reads(), 2);
    EXPECT_EQ(progress().size(), 2u);
}

// A frame the recognizer runs out of time on is not read: it is counted apart, no check hears of
// it (ten such frames raise no "no document" warning), and the next frame is read as ever.
TEST_F(DocScreenFrameLoop, AFrameThatRunsOutOfTimeIsCountedAndTheNextIsRead) {
    storeService(kPassport, "11", 1);
    storeCheckText("11", "No document");
    auto reader = readers->add(false);
    reader->add(SideReader::runsOutOfTime(), 10);
    reader->add(SideReader::read({{"document_number", "X123"}}));
    setUpScan(kPassport);
    screen->presentScreen();

    for (int i = 0; i < 10; ++i) {
        feed(frame);
        clock.advance(1);
    }
    ASSERT_EQ(progress().size(), 10u);
    EXPECT_EQ(progress().back().framesOutOfTime, 10);
    EXPECT_EQ(progress().back().framesProcessed, 0);
    EXPECT_TRUE(toasts(screen->imageView()).empty());
    EXPECT_EQ(receiver->count(), 0u);

    feed(frame);
    EXPECT_EQ(reader->reads(), 11);
    EXPECT_EQ(progress().back().framesProcessed, 1);
    feed(frame);  // the side is complete: the scan ends
    ASSERT_EQ(receiver->count(), 1u);
    EXPECT_EQ(receiver->last()->documentFields().at("document_number"), "X123");
}

TEST_F(DocScreenFrameLoop, SideWithoutPhotoIsNeverSearchedAndKeepsOneSideImage) {
    storeService(kPassport, "", 3);
    auto reader = readers->add(false);
    reader->add(SideReader::seenNotRead());
    reader->add(SideReader::read({{"document_number", "X123"}}), 3);
    setUpScan(kPassport);
    EXPECT_TRUE(screen->isDocFaceDetected());

    feed(4);
    EXPECT_EQ(receiver->count(), 0u);
    feed(frame);  // the side is complete: the scan ends
    ASSERT_EQ(receiver->count(), 1u);

    const auto result = receiver->last();
    const auto images = result->documentImages();
    ASSERT_EQ(images.at("03").size(), 1u);
    EXPECT_EQ(images.at("03")[0].width(), kSideImageRect.width);
    EXPECT_EQ(images.at("03")[0].height(), kSideImageRect.height);
    EXPECT_EQ(originOf(images.at("03")[0]), std::make_pair(5, 21));
    EXPECT_TRUE(result->documentPhoto().empty());
    EXPECT_EQ(result->documentFields().at("document_number"), "X123");
    EXPECT_EQ(detector->searches(), 0);
    EXPECT_EQ(detector->skips(), 4);
    EXPECT_EQ(detector->closerSearches(), 0);
}

// A document filmed small (a card across half of a portrait frame) shows a holder's face below
// the smallest the whole frame's search finds: the document's area, once read, is searched again.
TEST_F(DocScreenFrameLoop, AHoldersFaceFoundOnlyCloserOnASmallDocumentIsThePhoto) {
    storeService(kPassport, "", 3);
    auto reader = readers->add(true);
    reader->add(SideReader::seenNotRead());
    reader->add(SideReader::read({{"document_number", "X123"}}), 3);
    detector->answerCloser({uprightFace(kFaceBounds)});
    setUpScan(kPassport);

    feed(frame);  // nothing read: nothing searched again
    EXPECT_EQ(detector->closerSearches(), 0);
    feed(frame);
    EXPECT_EQ(detector->closerSearches(), 1);
    EXPECT_EQ(progress().back().readingsKept, 1);
    EXPECT_TRUE(screen->isDocFaceDetected());
    EXPECT_EQ(screen->documentData()->documentPhoto().size(), 1u);

    // A face the whole frame's search found is not looked for again.
    detector->answer({uprightFace(kFaceBounds)});
    feed(frame);
    EXPECT_EQ(detector->closerSearches(), 1);
    EXPECT_EQ(progress().back().readingsKept, 2);
}

// Only where a document's area is known and small (orvFaceDetector::documentAreaScale).
TEST_F(DocScreenFrameLoop, ADocumentWithoutAnAreaIsNotSearchedAgain) {
    storeService(kPassport, "", 3);
    auto reader = readers->add(true);
    reader->add(SideReader::read({{"document_number", "X123"}}));
    reader->findDocumentAt({});
    detector->answerCloser({uprightFace(kFaceBounds)});
    setUpScan(kPassport);

    feed(frame);
    EXPECT_EQ(detector->closerSearches(), 0);
    EXPECT_EQ(progress().back().readingsKept, 0);
    EXPECT_FALSE(screen->isDocFaceDetected());
}

TEST_F(DocScreenFrameLoop, AFaceFailingAnyTestGivesNoReadingNorPhoto) {
    storeService(kPassport, "", 3);
    const auto with = [](auto change) {
        FaceFeature face = uprightFace(kFaceBounds);
        change(face);
        return std::vector<FaceFeature>{face};
    };
    const struct {
        const char* name;
        std::vector<FaceFeature> faces;
        bool qualifies;
    } cases[] = {
        {"no face", {}, false},
        {"no left eye", with([](FaceFeature& f) { f.hasLeftEyePosition = false; }), false},
        {"no right eye", with([](FaceFeature& f) { f.hasRightEyePosition = false; }), false},
        {"no mouth", with([](FaceFeature& f) { f.hasMouthPosition = false; }), false},
        {"right eye closed", with([](FaceFeature& f) { f.rightEyeClosed = true; }), false},
        {"left eye closed", with([](FaceFeature& f) { f.leftEyeClosed = true; }), false},
        {"no angle", with([](FaceFeature& f) { f.hasFaceAngle = false; }), false},
        {"only the first face counts",
         {with([](FaceFeature& f) { f.leftEyeClosed = true; })[0], uprightFace(kFaceBounds)},
         false},
        {"upright face", {uprightFace(kFaceBounds)}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto reader = readers->add(true);
        reader->add(SideReader::read({{"document_number", "X123"}}));
        detector->answer(c.faces);
        setUpScan(kPassport);
        feed(frame);

        ASSERT_FALSE(progress().empty());
        EXPECT_EQ(progress().back().readingsKept, c.qualifies ? 1 : 0);
        const auto result = screen->documentData();
        EXPECT_EQ(result->documentPhoto().size(), c.qualifies ? 1u : 0u);
        EXPECT_EQ(result->documentImages().at("03").size(), c.qualifies ? 1u : 0u);
        EXPECT_EQ(screen->isDocFaceDetected(), c.qualifies);
    }
}

TEST_F(DocScreenFrameLoop, ACheckRejectingAReadingStillKeepsPhotoAndSideImage) {
    storeService(kPassport, "06", 3);
    auto reader = readers->add(true);
    reader->add(SideReader::read({{"validity_date", "01.01.2000"}}));
    reader->add(SideReader::read({{"validity_date", "01.01.2099"}}), 3);
    detector->answer({uprightFace(kFaceBounds)});
    setUpScan(kPassport);

    feed(frame);
    EXPECT_EQ(progress().back().readingsKept, 0);
    EXPECT_TRUE(screen->isDocFaceDetected());
    EXPECT_EQ(screen->documentData()->documentPhoto().size(), 1u);
    EXPECT_EQ(screen->documentData()->documentImages().at("03").size(), 1u);

    // Every frame with a qualifying face adds a photo and a side image; the three readings end
    // the side.
    feed(3);
    EXPECT_EQ(progress().back().readingsKept, 3);
    feed(frame);
    ASSERT_EQ(receiver->count(), 1u);
    EXPECT_EQ(receiver->last()->documentPhoto().size(), 4u);
    EXPECT_EQ(receiver->last()->documentImages().at("03").size(), 4u);
    EXPECT_EQ(receiver->last()->documentFields().at("validity_date"), "01.01.2099");
}

// A service may ask for any number of readings: a side still ends at the most a side is asked for,
// and the result keeps no more photos and side images for the frames it read.
TEST_F(DocScreenFrameLoop, AServiceQuotaBeyondWhatASideNeedsEndsTheSideAtTheMostReadings) {
    storeService(kPassport, "", 100000);
    auto reader = readers->add(true);
    reader->add(SideReader::read({{"document_number", "X123"}}), OcrContext::kMostReadings);
    detector->answer({uprightFace(kFaceBounds)});
    setUpScan(kPassport);

    feed(static_cast<int>(OcrContext::kMostReadings));
    EXPECT_EQ(progress().back().quota, OcrContext::kMostReadings);
    feed(frame);
    ASSERT_EQ(receiver->count(), 1u);
    EXPECT_EQ(receiver->last()->documentPhoto().size(), OrvIdDocAnalysisResult::kMostFacePhotos);
    EXPECT_EQ(receiver->last()->documentImages().at("03").size(), OrvIdDocAnalysisResult::kMostSideImages);
    EXPECT_EQ(receiver->last()->documentFields().at("document_number"), "X123");
}

TEST_F(DocScreenFrameLoop, PhotoIsCutAroundTheFaceAndClippedToTheFrame) {
    storeService(kPassport, "", 3);
    const struct {
        const char* name;
        Rect bounds;  // origin at the bottom left
        int width, height;
        std::pair<int, int> origin;  // top left, in frame pixels
    } cases[] = {
        {"inside the frame", kFaceBounds, 56, 82, {92, 70}},
        {"at the top edge", {100, 170, 40, 30}, 56, 39, {92, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        readers->add(true)->add(SideReader::read({{"document_number", "X123"}}));
        detector->answer({uprightFace(c.bounds)});
        setUpScan(kPassport);
        feed(frame);

        const auto photos = screen->documentData()->documentPhoto();
        ASSERT_EQ(photos.size(), 1u);
        EXPECT_EQ(photos[0].img.width(), c.width);
        EXPECT_EQ(photos[0].img.height(), c.height);
        EXPECT_EQ(originOf(photos[0].img), c.origin);
        EXPECT_DOUBLE_EQ(photos[0].rate, 92);  // upright, eyes open, no smile, every landmark
        const auto sideImages = screen->documentData()->documentImages().at("03");
        ASSERT_EQ(sideImages.size(), 1u);
        EXPECT_EQ(originOf(sideImages[0]), std::make_pair(5, 21));
    }
}

TEST_F(DocScreenFrameLoop, ClosedEyeFaceIsMarkedWhereItIsThoughNotKept) {
    storeService(kPassport, "", 3);
    readers->add(true)->add(SideReader::read({{"document_number", "X123"}}));
    FaceFeature face = uprightFace(kFaceBounds);
    face.leftEyeClosed = true;
    detector->answer({face});
    setUpScan(kPassport);
    screen->presentScreen();
    feed(frame);

    EXPECT_EQ(progress().back().readingsKept, 0);
    QWidget* features = screen->featuresView();
    ASSERT_NE(features, nullptr);
    // Where the preview draws the frame: the marks take its one scale and its offset.
    const Rect view{0, 0, double(features->width()), double(features->height())};
    const Rect shown = ViewGeometry::aspectFillFrame(kFrameWidth, kFrameHeight, view);
    const double scale = shown.width / kFrameWidth;
    std::vector<MarkView*> textMarks;
    std::vector<MarkView*> dots;
    for (QObject* child : features->children()) {
        if (auto* mark = dynamic_cast<MarkView*>(child)) textMarks.push_back(mark);
        else if (auto* layer = dynamic_cast<QWidget*>(child))
            for (QObject* dot : layer->children())
                if (auto* mark = dynamic_cast<MarkView*>(dot)) dots.push_back(mark);
    }
    ASSERT_EQ(textMarks.size(), 1u);
    EXPECT_NEAR(textMarks[0]->frame().x, shown.x + kTextBox.x * scale, 1e-9);
    EXPECT_NEAR(textMarks[0]->frame().y, shown.y + kTextBox.y * scale, 1e-9);
    EXPECT_NEAR(textMarks[0]->frame().width, kTextBox.width * scale, 1e-9);
    // Three 8-point landmark dots, the left eye's centred on its place turned from the detector's
    // bottom-left origin.
    ASSERT_EQ(dots.size(), 3u);
    bool leftEyeFound = false;
    for (const MarkView* dot : dots) {
        const double expectedLeft = shown.x + face.leftEyePosition.x * scale - 4;
        const double expectedTop = shown.y + (kFrameHeight - face.leftEyePosition.y) * scale - 4;
        if (std::abs(dot->frame().x - expectedLeft) < 1e-6 && std::abs(dot->frame().y - expectedTop) < 1e-6)
            leftEyeFound = true;
    }
    EXPECT_TRUE(leftEyeFound);
}

TEST_F(DocScreenFrameLoop, TwoFrameChecksFiringInOneFrameGiveTwoToasts) {
    storeService(kPassport, "01-13", 3);
    storeCheckText("01", "Show the photo");
    storeCheckText("13", "Too much glare");
    readers->add(true)->add(SideReader::seenNotRead(), 3);
    detector->answer({});
    setUpScan(kPassport);
    screen->presentScreen();

    feed(frame);
    EXPECT_TRUE(toasts(screen->imageView()).empty());
    clock.advance(10);  // both conditions have now held longer than their thresholds (6 s and 8 s)
    feed(frame);

    const auto shown = toasts(screen->imageView());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(static_cast<Label*>(shown[0])->text(), "Show the photo");
    EXPECT_EQ(static_cast<Label*>(shown[1])->text(), "Too much glare");
    // The second warning's speech cuts the first one's.
    ASSERT_TRUE(processEventsUntil([&] {
        const auto texts = speech->texts();
        return !texts.empty() && texts.back() == "Too much glare";
    }));
    const auto firstWarningEnded = [&] {
        for (const auto& spoken : speech->spoken())
            if (spoken.text == "Show the photo" && !spoken.finished) return false;
        return true;
    };
    ASSERT_TRUE(processEventsUntil(firstWarningEnded));
    for (const auto& spoken : speech->spoken()) {
        if (spoken.text == "Show the photo") {
            EXPECT_TRUE(spoken.stopped);
        }
    }
}

TEST_F(DocScreenFrameLoop, AFrameShowingADocumentStopsThePrompt) {
    storeService(kPassport, "", 3, {"Show the photo page"});
    auto reader = readers->add(true);
    reader->add(SideReader::nothing());
    reader->add(SideReader::seenNotRead());
    detector->answer({});
    setUpScan(kPassport);
    screen->presentScreen();
    ASSERT_TRUE(processEventsUntil([&] { return !speech->spoken().empty(); }));
    EXPECT_EQ(speech->spoken()[0].text, "Show the photo page");

    feed(frame);  // no document in view
    EXPECT_FALSE(speech->spoken()[0].finished);
    feed(frame);  // a document in view
    ASSERT_TRUE(processEventsUntil([&] { return speech->spoken()[0].finished; }));
    EXPECT_TRUE(speech->spoken()[0].stopped);
}

}  // namespace
}  // namespace orvid::docscreen_test
