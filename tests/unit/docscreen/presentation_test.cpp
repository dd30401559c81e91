#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "DocScreenTestSupport.h"
#include "support/FileBytes.h"
#include "support/TemporaryFolder.h"
#include "ui/Label.h"
#include "ui/OverlayView.h"
#include "ui/flipView.h"

namespace orvid::docscreen_test {
namespace {

struct ViewCounts {
    int overlays = 0, labels = 0, pictograms = 0, bars = 0, features = 0, others = 0;
};

ViewCounts viewsOf(const OrvIdDocAnalysisScreen& screen) {
    ViewCounts counts;
    for (QObject* child : screen.imageView()->children()) {
        auto* widget = dynamic_cast<QWidget*>(child);
        if (!widget) continue;
        if (dynamic_cast<OverlayView*>(widget)) ++counts.overlays;
        else if (dynamic_cast<Label*>(widget)) ++counts.labels;
        else if (dynamic_cast<flipView*>(widget)) ++counts.pictograms;
        else if (widget == screen.animatedBar()) ++counts.bars;
        else if (widget == screen.featuresView()) ++counts.features;
        else ++counts.others;
    }
    return counts;
}

using DocScreenPresentation = DocScreenTest;

TEST_F(DocScreenPresentation, EachPresentationBuildsEveryViewOnceWithTheFirstPrompt) {
    storeService(kPassport, "", 3, {"Show the photo page", "Turn the page"});
    PictureSource picture;
    screen->setCaptureSource(picture.source());
    setUpScan(kPassport);

    for (int presentation = 1; presentation <= 2; ++presentation) {
        SCOPED_TRACE(presentation);
        screen->presentScreen();
        ASSERT_TRUE(screen->isPresented());
        EXPECT_EQ(screen->captureError(), "");
        const ViewCounts counts = viewsOf(*screen);
        EXPECT_EQ(counts.overlays, 1);
        EXPECT_EQ(counts.labels, 1);
        EXPECT_EQ(counts.pictograms, 1);
        EXPECT_EQ(counts.bars, 1);
        EXPECT_EQ(counts.features, 1);
        EXPECT_EQ(counts.others, 0);
        EXPECT_EQ(screen->headerTextLabel()->text(), "Show the photo page");
        EXPECT_TRUE(screen->flipImage()->isHidden());
        ASSERT_TRUE(processEventsUntil([&] { return speech->texts().size() == std::size_t(presentation); }));
        EXPECT_EQ(speech->texts().back(), "Show the photo page");
        screen->dismissScreen();
        processEventsFor(10);
    }
}

TEST_F(DocScreenPresentation, TheCameraStopsWhenTheScreenDisappears) {
    storeService(kPassport, "", 3);
    auto reader = readers->add(true);
    PictureSource picture;
    screen->setCaptureSource(picture.source());
    setUpScan(kPassport);

    screen->presentScreen();
    ASSERT_TRUE(processEventsUntil([&] { return reader->reads() >= 3; }));
    screen->dismissScreen();
    drainMainQueue();
    const int reads = reader->reads();
    processEventsFor(150);
    EXPECT_LE(reader->reads(), reads + 1);  // at most the frame already handed over
    const int settled = reader->reads();
    processEventsFor(150);
    EXPECT_EQ(reader->reads(), settled);
}

// A screen that had closed kept its video open, and the decoder's frames with it (hundreds of
// megabytes for a 4K clip): `verify` held the document's decoder beside the selfie's. The input is
// let go as the screen disappears.
TEST_F(DocScreenPresentation, TheVideoIsLetGoWhenTheScreenDisappears) {
    storeService(kPassport, "", 3);
    auto reader = readers->add(true);
    const std::string clip = std::string(ORVID_SOURCE_DIR) + "/data/samples/passport-mar.mp4";
    CaptureSource source = CaptureSource::fromFiles({clip});
    source.speed = 0;
    screen->setCaptureSource(source);
    setUpScan(kPassport);

    screen->presentScreen();
    ASSERT_TRUE(processEventsUntil([&] { return reader->reads() >= 1; }));
    EXPECT_TRUE(orvid::testing::isOpenHere(clip));
    screen->dismissScreen();
    drainMainQueue();
    EXPECT_FALSE(orvid::testing::isOpenHere(clip));
}

// A picture read at the screen's pace: each of its frames is read, none dropped at the gate
// though each takes three of the picture's frame intervals, and the end of the input comes after
// the last one.
TEST_F(DocScreenPresentation, AFileReadAtTheScreensPaceHasEveryFrameReadThenItsEnd) {
    storeService(kPassport, "", 3);
    auto reader = readers->add(true);  // never shows a document: the side goes on
    PictureSource picture;
    CaptureSource source = picture.source();
    source.framesPerStill = 12;
    source.speed = 0;
    screen->setCaptureSource(source);
    screen->setProcessingDelay(30ms);
    std::atomic<int> readsAtEnd{-1};
    ScanObserver observer;
    observer.inputEnded = [&] { readsAtEnd = reader->reads(); };
    screen->setObserver(observer);
    setUpScan(kPassport);

    screen->presentScreen();
    ASSERT_TRUE(processEventsUntil([&] { return readsAtEnd >= 0; }, 10000));
    EXPECT_EQ(readsAtEnd, 12);
    processEventsFor(100);
    EXPECT_EQ(reader->reads(), 12);
    EXPECT_TRUE(screen->isOut());
}

// A file that ends while its side's readings do not agree on every field: the side ends on what
// they agree on, the field read differently left out, rather than the scan failing at the end.
TEST_F(DocScreenPresentation, AFileEndingBeforeItsReadingsAgreeDeliversWhatTheyAgreeOn) {
    storeService(kPassport, "", 3);
    auto reader = readers->add(true);
    reader->add(SideReader::read({{"document_number", "UZ4821736"}, {"sex", "MALE"}}));
    reader->add(SideReader::read({{"document_number", "UZ4821736"}, {"sex", "FEMALE"}}));
    reader->add(SideReader::read({{"document_number", "UZ4821736"}, {"sex", "UNSPECIFIED"}}));
    reader->add(SideReader::read({{"document_number", "UZ4821736"}, {"sex", "MALE"}}));
    detector->answer({uprightFace(kFaceBounds)});
    PictureSource picture;
    CaptureSource source = picture.source();
    source.framesPerStill = 4;
    source.speed = 0;
    screen->setCaptureSource(source);
    std::atomic<bool> ended{false};
    ScanObserver observer;
    observer.inputEnded = [&] { ended = true; };
    screen->setObserver(observer);
    setUpScan(kPassport);

    screen->presentScreen();
    ASSERT_TRUE(processEventsUntil([&] { return receiver->count() == 1; }, 10000));
    EXPECT_EQ(reader->reads(), 4);
    EXPECT_EQ(receiver->last()->documentFields(),
              (std::map<std::string, std::string>{{"document_number", "UZ4821736"}}));
    EXPECT_EQ(screen->ocrContext().fieldsLeftOut(), std::vector<std::string>{"sex"});
    EXPECT_FALSE(ended);  // the end of the input is no failure here
}

}  // namespace
}  // namespace orvid::docscreen_test
