#include <gtest/gtest.h>

#include <algorithm>

#include "DocScreenTestSupport.h"
#include "core/OcrResultRequest.h"
#include "platform/net/HttpClient.h"
#include "ui/Label.h"
#include "unit/core/LoopbackServer.h"

namespace orvid::docscreen_test {
namespace {

const std::vector<std::string> kCardTexts = {"Show the front", "Hold the card still", "Show the back"};

class DocScreenSideEnd : public DocScreenTest {
protected:
    // Front and back readers of the card, each with `quota` readings to give.
    void prepareCard(int quota) {
        front = readers->add(true);
        front->add(SideReader::read({{"cin_id", "AB123456"}, {"first_name", "SARA"}}), quota);
        back = readers->add(false);
        back->add(SideReader::read({{"cin_id_back", "AB123456"}, {"address", "12 RUE DES FLEURS"}}), quota);
        detector->answer({uprightFace(kFaceBounds)});
    }
    int readsSoFar() const { return front->reads() + back->reads(); }

    std::shared_ptr<SideReader> front, back;
};

TEST_F(DocScreenSideEnd, TwoSidedCardTurnsOnceAndDeliversBothSidesInOneResult) {
    storeService(kCard, "", 2, kCardTexts);
    prepareCard(2);
    setUpScan(kCard);
    screen->presentScreen();
    EXPECT_EQ(screen->headerTextLabel()->text(), "Show the front");
    EXPECT_FALSE(screen->isDocFaceDetected());

    feed(2);
    EXPECT_TRUE(sidesStarted().empty());
    feed(frame);  // the front is complete: the frame turns the card instead of being read
    EXPECT_EQ(front->reads(), 2);
    EXPECT_EQ(back->reads(), 0);
    EXPECT_EQ(sidesStarted(), std::vector<std::int64_t>{2});
    EXPECT_EQ(screen->ocrContext().currentDoc(), "02");
    EXPECT_TRUE(screen->isOut());
    EXPECT_TRUE(screen->isDocFaceDetected());  // the back has no photo to wait for
    EXPECT_EQ(screen->headerTextLabel()->text(), "Show the back");
    ASSERT_TRUE(processEventsUntil([&] {
        const auto texts = speech->texts();
        return !texts.empty() && texts.back() == "Show the back";
    }));

    // The back needs its own quota: a reading from the front does not count for it.
    feed(frame);
    EXPECT_EQ(progress().back().sideNumber, 2);
    EXPECT_EQ(progress().back().readingsKept, 1);
    feed(frame);
    EXPECT_EQ(receiver->count(), 0u);
    feed(frame);
    ASSERT_EQ(receiver->count(), 1u);
    EXPECT_TRUE(receiver->allOnMainThread());

    const auto result = receiver->last();
    EXPECT_EQ(result, screen->documentData());
    EXPECT_EQ(result->documentType(), kCard);
    const std::map<std::string, std::string> fields = {{"cin_id", "AB123456"},
                                                       {"first_name", "SARA"},
                                                       {"cin_id_back", "AB123456"},
                                                       {"address", "12 RUE DES FLEURS"}};
    EXPECT_EQ(result->documentFields(), fields);
    EXPECT_EQ(result->documentImages().at("01").size(), 2u);  // one per frame with the photo
    EXPECT_EQ(result->documentImages().at("02").size(), 1u);  // the first reading's
    EXPECT_EQ(result->documentPhoto().size(), 2u);
    EXPECT_EQ(screen->finalResult()->getFieldInfoByKey("address"), "12 RUE DES FLEURS");

    // After the finish no frame is read and nothing more is delivered.
    const int reads = readsSoFar();
    feed(5);
    processEventsFor(20);
    EXPECT_EQ(readsSoFar(), reads);
    EXPECT_EQ(receiver->count(), 1u);
    EXPECT_EQ(sidesStarted().size(), 1u);
}

// A back whose number is another card's is refused as the front/back check refuses it, configured
// or not: nothing is delivered, the warning names both numbers, the back's images are dropped and
// the back is read on until this card's own is shown.
TEST_F(DocScreenSideEnd, TheBackOfAnotherCardIsRefusedAndReadAnew) {
    storeService(kCard, "", 2, kCardTexts);
    storeCheckText("04", "The back does not match the front you showed");
    front = readers->add(true);
    front->add(SideReader::read({{"cin_id", "AB123456"}, {"first_name", "SARA"}}), 2);
    back = readers->add(false);
    back->add(SideReader::read({{"cin_id_back", "XY999999"}, {"address", "7 RUE DU PORT"}}), 2);
    back->add(SideReader::read({{"cin_id_back", "AB123456"}, {"address", "12 RUE DES FLEURS"}}), 2);
    detector->answer({uprightFace(kFaceBounds)});
    setUpScan(kCard);

    feed(3);  // the front, then the turn
    ASSERT_EQ(screen->ocrContext().currentDoc(), "02");
    feed(3);  // the other card's back, then its end
    EXPECT_EQ(receiver->count(), 0u);
    EXPECT_EQ(screen->ocrContext().currentDoc(), "02");
    EXPECT_EQ(progress().back().readingsKept, 0);
    EXPECT_EQ(progress().back().refusal,
              "the back's number \"XY999999\" differs from the front's \"AB123456\"");
    EXPECT_TRUE(screen->documentData()->documentImages().at("02").empty());
    ASSERT_TRUE(processEventsUntil([&] {
        const auto texts = speech->texts();
        return std::find(texts.begin(), texts.end(),
                         "The back does not match the front you showed (AB123456 \u2260 XY999999)") !=
               texts.end();
    }));

    feed(3);
    ASSERT_EQ(receiver->count(), 1u);
    const auto fields = receiver->last()->documentFields();
    EXPECT_EQ(fields.at("cin_id_back"), "AB123456");
    EXPECT_EQ(fields.at("address"), "12 RUE DES FLEURS");
    EXPECT_EQ(receiver->last()->documentImages().at("02").size(), 1u);
}

TEST_F(DocScreenSideEnd, OneSidedDocumentFinishesWithoutTurning) {
    storeService(kPassport, "", 2, {"Show the photo page", "Turn the page"});
    auto page = readers->add(true);
    page->add(SideReader::read({{"document_number", "X123"}}), 2);
    auto never = readers->add(true);
    detector->answer({uprightFace(kFaceBounds)});
    setUpScan(kPassport);

    feed(3);
    ASSERT_EQ(receiver->count(), 1u);
    EXPECT_TRUE(sidesStarted().empty());
    EXPECT_EQ(screen->ocrContext().process_id(), 1);
    EXPECT_EQ(never->reads(), 0);
    EXPECT_EQ(receiver->last()->documentFields().at("document_number"), "X123");
    processEventsFor(20);
    for (const auto& text : speech->texts()) EXPECT_NE(text, "Turn the page");
}

TEST_F(DocScreenSideEnd, WithoutPromptTextsTheTurnShowsAndSaysNothing) {
    storeService(kCard, "", 1);
    prepareCard(1);
    setUpScan(kCard);
    screen->presentScreen();
    EXPECT_EQ(screen->headerTextLabel()->text(), "");

    feed(2);
    ASSERT_EQ(sidesStarted(), std::vector<std::int64_t>{2});
    EXPECT_EQ(screen->headerTextLabel()->text(), "");
    processEventsFor(50);
    EXPECT_TRUE(speech->spoken().empty());
}

// The end of a side runs on the capture queue; the frame that completed the side still has steps
// on the main queue (marks, warnings) that read the reader and the checks the turn replaces.
TEST_F(DocScreenSideEnd, TheEndOfASideWaitsForTheLastFrameToBeHandled) {
    storeService(kCard, "11-13", 2, kCardTexts);
    prepareCard(2);
    setUpScan(kCard);

    std::atomic<bool> sideTurnedEarly{false};
    std::atomic<bool> checked{false};
    whileHandlingOutcome([&](const ScanProgress& progress) {
        if (progress.sideNumber != 1 || progress.readingsKept != 2) return;
        // Frames keep coming meanwhile; none may end the side before this frame is done with.
        std::this_thread::sleep_for(100ms);
        sideTurnedEarly = screen->ocrContext().process_id() != 1 || !sidesStarted().empty();
        checked = true;
    });
    camera.startStream(frame);
    ASSERT_TRUE(processEventsUntil([&] { return receiver->count() > 0; }));
    EXPECT_TRUE(checked);
    EXPECT_FALSE(sideTurnedEarly);
    EXPECT_EQ(sidesStarted(), std::vector<std::int64_t>{2});
    EXPECT_GE(back->reads(), 2);
}

TEST_F(DocScreenSideEnd, OneDeliveryAndOneUploadWhateverComesAfterTheFinish) {
    loopback::LoopbackServer server;
    orvIdDataFile::shared().InsertIntoProduct("01", "", "", server.url("/log"), kPassport, "eng");
    storeService(kPassport, "11-13", 2, {"Show the photo page"});
    auto page = readers->add(false);
    page->add(SideReader::read({{"document_number", "X123"}}), 2);
    setUpScan(kPassport);
    screen->presentScreen();

    camera.startStream(frame);
    ASSERT_TRUE(processEventsUntil([&] { return receiver->count() > 0; }));
    const int reads = page->reads();
    processEventsFor(100);
    // Shown again without a new set-up, the screen still takes no frame.
    screen->dismissScreen();
    processEventsFor(10);
    screen->presentScreen();
    processEventsFor(100);
    camera.stopStream();
    drainMainQueue();

    EXPECT_EQ(receiver->count(), 1u);
    EXPECT_EQ(page->reads(), reads);
    http::waitForAll();
    EXPECT_EQ(server.received().size(), 1u);
}

// A host that must keep the result before any of it leaves (writes its images) is asked once the
// result is complete, before the upload starts; when it could not keep it, nothing is uploaded and
// the result still reaches it, once.
TEST_F(DocScreenSideEnd, TheHostIsAskedBeforeTheUploadAndMayKeepItBack) {
    loopback::LoopbackServer server;
    orvIdDataFile::shared().InsertIntoProduct("01", "", "", server.url("/log"), kPassport, "eng");
    storeService(kPassport, "", 2);
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "kept" : "not kept");
        auto page = readers->add(false);
        page->add(SideReader::read({{"document_number", "X123"}}), 2);
        http::waitForAll();
        const std::size_t uploadsBefore = server.received().size();
        int asked = 0;
        std::size_t uploadsWhenAsked = 0;
        std::map<std::string, std::string> fieldsWhenAsked;
        std::shared_ptr<OrvIdDocAnalysisResult> resultAsked;
        receiver->beforeUpload = [&](const std::shared_ptr<OrvIdDocAnalysisResult>& result) {
            ++asked;
            resultAsked = result;
            fieldsWhenAsked = result->documentFields();
            http::waitForAll();  // an upload started before this would be received now
            uploadsWhenAsked = server.received().size();
            return kept;
        };
        setUpScan(kPassport);
        const std::size_t delivered = receiver->count();
        feed(3);
        ASSERT_EQ(receiver->count(), delivered + 1);
        http::waitForAll();

        EXPECT_EQ(asked, 1);
        EXPECT_EQ(resultAsked, receiver->last());
        EXPECT_EQ(fieldsWhenAsked, (std::map<std::string, std::string>{{"document_number", "X123"}}));
        EXPECT_EQ(uploadsWhenAsked, uploadsBefore);
        EXPECT_EQ(server.received().size(), uploadsBefore + (kept ? 1 : 0));
    }
    receiver->beforeUpload = nullptr;
}

TEST_F(DocScreenSideEnd, ASecondSetUpGivesAFreshResultAndLeavesTheDeliveredOneAlone) {
    storeService(kPassport, "", 1);
    readers->add(false)->add(SideReader::read({{"document_number", "FIRST1"}}));
    setUpScan(kPassport);
    feed(2);
    ASSERT_EQ(receiver->count(), 1u);
    const auto first = receiver->last();

    readers->add(false)->add(SideReader::read({{"document_number", "SECOND2"}}));
    setUpScan(kPassport);
    EXPECT_NE(screen->documentData(), first);
    EXPECT_EQ(screen->finalResult()->getFieldsSize(), 0);
    EXPECT_TRUE(screen->isOut());
    feed(2);
    ASSERT_EQ(receiver->count(), 2u);
    const auto second = receiver->last();

    EXPECT_NE(second, first);
    EXPECT_EQ(first->documentFields(), (std::map<std::string, std::string>{{"document_number", "FIRST1"}}));
    EXPECT_EQ(first->documentImages().at("03").size(), 1u);
    EXPECT_EQ(second->documentFields(), (std::map<std::string, std::string>{{"document_number", "SECOND2"}}));
    // The side image of a side without a photo is taken again in the new scan.
    EXPECT_EQ(second->documentImages().at("03").size(), 1u);
}

TEST_F(DocScreenSideEnd, AFrameInFlightAtTheNextSetUpDoesNotStallTheScreen) {
    storeService(kPassport, "", 1);
    auto stale = readers->add(false);
    stale->add(SideReader::read({{"document_number", "STALE"}}));
    stale->holdNext();
    setUpScan(kPassport);
    camera.deliver(frame);
    ASSERT_TRUE(processEventsUntil([&] { return stale->isHolding(); }));

    auto fresh = readers->add(false);
    fresh->add(SideReader::read({{"document_number", "FRESH"}}));
    setUpScan(kPassport);
    feed(frame);
    EXPECT_EQ(fresh->reads(), 1);
    EXPECT_EQ(progress().back().readingsKept, 1);

    // The old frame completing late changes nothing in the new scan.
    std::thread([&] { stale->release(); }).join();
    drainMainQueue();
    EXPECT_EQ(progress().back().readingsKept, 1);
    EXPECT_TRUE(screen->isOut());

    feed(frame);
    ASSERT_EQ(receiver->count(), 1u);
    EXPECT_EQ(receiver->last()->documentFields().at("document_number"), "FRESH");
}

// The camera keeps delivering while a new scan is set up; a frame arriving before the set-up has
// installed the new side's reader would be read by the previous scan's reader.
TEST_F(DocScreenSideEnd, AFrameArrivingDuringTheNextSetUpIsNotReadByTheOldReader) {
    storeService(kPassport, "", 1);
    for (const bool oldReaderHolds : {false, true}) {
        SCOPED_TRACE(oldReaderHolds ? "the old reader holds the frame" : "the old reader answers at once");
        auto old = readers->add(false);
        old->add(SideReader::read({{"document_number", "OLD"}}));
        if (oldReaderHolds) old->holdNext();
        setUpScan(kPassport);

        auto fresh = std::make_shared<SideReader>(false);
        fresh->add(SideReader::read({{"document_number", "NEW"}}));
        std::thread arriving;
        screen->ocrContext().setReaderFactory([&](const ReaderChoice&) -> IdentityOcrizerPtr {
            // Called by the set-up, before the new reader is installed: the camera delivers now
            // and the set-up goes on without waiting for it.
            arriving = std::thread([&] { camera.deliver(frame); });
            const auto until = std::chrono::steady_clock::now() + 200ms;
            while (old->reads() == 0 && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(1ms);
            return fresh;
        });
        const std::size_t before = receiver->count();
        setUpScan(kPassport);
        arriving.join();
        screen->ocrContext().setReaderFactory(
            [shelf = readers](const ReaderChoice&) { return shelf->next(); });
        drainMainQueue();
        if (oldReaderHolds) std::thread([&] { old->release(); }).join();
        feed(2);

        EXPECT_GE(fresh->reads(), 1);
        ASSERT_EQ(receiver->count(), before + 1);
        EXPECT_EQ(receiver->last()->documentFields().at("document_number"), "NEW");
    }
}

}  // namespace
}  // namespace orvid::docscreen_test
