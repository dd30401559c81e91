/*
 * Drives DocumentReadSession frame by frame against scripted recognizers and readers, then checks
 * each frame's outcome, the result's settled fields and images, the fields left out, the per-side
 * reports and the collected warnings. Each test opens a TemporaryParameterStore for service
 * settings and check texts. It fills a ScriptedRecognizer with pages in the order frames will use
 * them and gives the session a reader factory; keyValueCard's readers for both sides draw on one
 * shared recognizer. A side turns only once its readings settle or are given up, so each script
 * lists front pages before back pages.
 */
#include <gtest/gtest.h>

#include "PipelineTestSupport.h"
#include "catalog/ReaderCatalog.h"
#include "recognition/DocumentReadSession.h"

namespace orvid::document_read_session_test {
namespace {

using Outcome = DocumentReadSession::FrameOutcome;
using testing::KeyValueReader;
using testing::ScriptedReader;
using testing::ScriptedRecognizer;
using testing::TemporaryParameterStore;

// Readers of "key=value" lines for a two-sided card: the front carries the photo and needs more
// than two fields, the back has no photo and needs more than one.
OcrContext::ReaderFactory keyValueCard(std::shared_ptr<ScriptedRecognizer> recognizer) {
    // The lambda holds one shared recognizer, so the front and back readers it builds use a single
    // page script in order. The side after the front therefore starts on the page right after the
    // front's last one.
    return [recognizer](const ReaderChoice& choice) -> IdentityOcrizerPtr {
        if (choice.kind == ReaderChoice::Kind::moroccanIdFront)
            return std::make_shared<KeyValueReader>(recognizer, 2, false);
        if (choice.kind == ReaderChoice::Kind::moroccanIdBack)
            return std::make_shared<KeyValueReader>(recognizer, 1, true);
        // Any other reader choice gets a plain IdentityOcrizer, so these tests only cover the two
        // card sides.
        return std::make_shared<IdentityOcrizer>();
    };
}

TEST(DocumentReadSession, TwoSidedCardIsReadSideBySideIntoOneResult) {
    TemporaryParameterStore store;
    store.addService("0102mar", "04-11", R"({"maxProcessedDocs":"2"})");
    store.addCheckText("04", "eng", "1", "The back does not belong to this card");
    auto recognizer = std::make_shared<ScriptedRecognizer>();
    using Page = ScriptedRecognizer::Page;
    // One page is used per frame that reaches the recognizer. The ninth page is only there to
    // prove the session stops before using it.
    const std::vector<Page> pages = {
        std::vector<std::string>{"nothing here"},
        std::vector<std::string>{"cin_id=AB123456"},
        std::vector<std::string>{"cin_id=AB123456", "name=ALAMI", "validity_date=01.01.2999"},
        std::vector<std::string>{"cin_id=AB123456", "name=ALAM1", "validity_date=01.01.2999"},
        // The quota's two readings differ on the name: one more frame is read.
        std::vector<std::string>{"cin_id=AB123456", "name=ALAMI", "validity_date=01.01.2999"},
        // back side
        std::vector<std::string>{"cin_id_back=XY999999", "address=12 RUE X"},  // another card's back
        std::vector<std::string>{"cin_id_back=AB123456", "address=12 RUE DES FLEURS"},
        std::vector<std::string>{"cin_id_back=AB123456", "address=12 RUE DES FLEURS"},
        std::vector<std::string>{"cin_id_back=AB123456", "address=NEVER READ"},
    };
    for (const auto& page : pages) recognizer->add(page);

    DocumentReadSession::Options options;
    options.documentType = "0102mar";
    options.readerFactory = keyValueCard(recognizer);
    DocumentReadSession session(options);
    // The side codes come from the document type, two characters each: "0102mar" gives "01" then
    // "02".
    EXPECT_EQ(session.sides(), (std::vector<std::string>{"01", "02"}));
    EXPECT_EQ(session.quota(), 2);
    EXPECT_EQ(session.activeChecks(), (std::vector<std::string>{"04", "11"}));

    const Image frame = testing::blankImage(320, 240);
    std::vector<Outcome> outcomes;
    // The loop allows nine frames, one per page, but stops at finished. That is why eight outcomes
    // are expected and the last page is left unused.
    for (int i = 0; i < 9 && !session.finished(); ++i) outcomes.push_back(session.offerFrame(frame));
    // Trace: blank page gives noDocument, a lone cin_id gives detected, then three front readings
    // are accepted. The third is needed because ALAMI and ALAM1 split with a quota of two. Then
    // the other card's back is read but refused (read), and two agreeing backs settle it.
    const std::vector<Outcome> expected{Outcome::noDocument, Outcome::detected, Outcome::accepted,
                                        Outcome::accepted,   Outcome::accepted, Outcome::read,
                                        Outcome::accepted,   Outcome::accepted};
    EXPECT_EQ(outcomes, expected);
    ASSERT_TRUE(session.finished());
    // A frame offered after the session has finished returns finished without calling the
    // recognizer; the count below stays 8.
    EXPECT_EQ(session.offerFrame(frame), Outcome::finished);
    EXPECT_EQ(recognizer->calls(), 8);

    const auto fields = session.result()->documentFields();
    EXPECT_EQ(fields.at("cin_id"), "AB123456");
    EXPECT_EQ(fields.at("name"), "ALAMI");
    EXPECT_EQ(fields.at("cin_id_back"), "AB123456");
    EXPECT_EQ(fields.at("address"), "12 RUE DES FLEURS");
    EXPECT_EQ(session.result()->documentType(), "0102mar");

    // The photo side keeps an image per read frame, the other side one.
    const auto images = session.result()->documentImages();
    // Three images for the front match its three accepted readings. The back keeps one image even
    // though it had two accepted readings.
    EXPECT_EQ(images.at("01").size(), 3u);
    EXPECT_EQ(images.at("02").size(), 1u);
    EXPECT_FALSE(images.at("01").front().empty());
    EXPECT_TRUE(session.fieldsLeftOut().empty());

    const auto reports = session.reports();
    ASSERT_EQ(reports.size(), 2u);
    // framesOffered counts the noDocument frame too: five offered, four detected (one detected
    // plus three accepted), three accepted.
    EXPECT_EQ(reports[0].framesOffered, 5);
    EXPECT_EQ(reports[0].framesDetected, 4);
    EXPECT_EQ(reports[0].readingsAccepted, 3);
    EXPECT_TRUE(reports[0].complete);
    // The refused back is counted under check 04, the check whose text was stored above. A side
    // that completed reports an empty failure reason.
    EXPECT_EQ(reports[1].rejectedBy, (std::map<std::string, int>{{"04", 1}}));
    EXPECT_EQ(reports[1].failure(2), "");
}

// A field its readings never agree on is left out of the result with a warning, never guessed:
// when the side's budget is spent, or when its input ends first.
TEST(DocumentReadSession, AFieldTheReadingsNeverAgreeOnIsLeftOut) {
    TemporaryParameterStore store;
    // Each back reading agrees on cin_id_back while the address cycles through three spellings. No
    // spelling ever reaches agreement, and the card number settles.
    const auto backReadings = [](int count) {
        auto recognizer = std::make_shared<ScriptedRecognizer>();
        const char* addresses[] = {"address=45 AVENUE HASSAN II", "address=45 AVENUE HASSAN IL",
                                   "address=45 AVENUE HASSAN I"};
        for (int i = 0; i < count; ++i)
            recognizer->add(std::vector<std::string>{"cin_id_back=JA765432", addresses[i % 3]});
        return recognizer;
    };
    DocumentReadSession::Options options;
    options.documentType = "02mar";
    // Setting activeChecks explicitly overrides the service; with no service stored here, the
    // default quota of three readings applies.
    options.activeChecks = std::vector<std::string>{};

    // Budget: four times the quota's readings.
    auto recognizer = backReadings(20);
    options.readerFactory = keyValueCard(recognizer);
    DocumentReadSession budget(options);
    int offered = 0;
    while (!budget.finished() && offered < 20) {
        budget.offerFrame(testing::blankImage());
        ++offered;
    }
    // Twelve frames is four times the default quota of three. By then each address spelling has
    // appeared four times, none in agreement, so the budget ends the side.
    EXPECT_EQ(offered, 12);
    ASSERT_TRUE(budget.finished());
    EXPECT_EQ(budget.result()->documentFields(),
              (std::map<std::string, std::string>{{"cin_id_back", "JA765432"}}));
    EXPECT_EQ(budget.fieldsLeftOut(), std::vector<std::string>{"address"});

    // The input ends: before the quota the side is not read; after it, it ends on what agrees.
    options.readerFactory = keyValueCard(backReadings(4));
    DocumentReadSession ended(options);
    // Only two readings of the required three exist, so endOfInput returns false and leaves the
    // session unfinished.
    ended.offerFrame(testing::blankImage());
    ended.offerFrame(testing::blankImage());
    EXPECT_FALSE(ended.endOfInput());
    EXPECT_FALSE(ended.finished());
    // With four readings past the quota, the endOfInput call below returns true and finishes the
    // session. The address readings (II, IL, I, II) still do not agree, so the address is left
    // out.
    ended.offerFrame(testing::blankImage());
    ended.offerFrame(testing::blankImage());
    EXPECT_FALSE(ended.finished());
    EXPECT_TRUE(ended.endOfInput());
    ASSERT_TRUE(ended.finished());
    EXPECT_FALSE(ended.result()->documentFields().contains("address"));
    EXPECT_EQ(ended.fieldsLeftOut(), std::vector<std::string>{"address"});
}

// The back is checked against the front's number only when the front's readings agreed on one: a
// front misread is not blamed on the back. When they do differ, the reason names both numbers.
TEST(DocumentReadSession, TheBackIsRefusedOnlyForANumberTheFrontAgreedOn) {
    TemporaryParameterStore store;
    // Only check 04 is active here, and the quota is two, so the front's budget is eight readings.
    store.addService("0102mar", "04", R"({"maxProcessedDocs":"2"})");
    const auto card = [](std::vector<std::string> frontNumbers, std::vector<std::string> backNumbers) {
        auto recognizer = std::make_shared<ScriptedRecognizer>();
        for (const auto& number : frontNumbers)
            recognizer->add(std::vector<std::string>{"cin_id=" + number, "name=BENNANI", "sex=F"});
        for (const auto& number : backNumbers)
            recognizer->add(std::vector<std::string>{"cin_id_back=" + number, "father_name=MOHAMED"});
        return recognizer;
    };
    DocumentReadSession::Options options;
    options.documentType = "0102mar";

    // The cropped front clip read the J as ")" on some frames: the front never agrees on its number.
    const std::vector<std::string> inDoubt = {")A765432", "JA765432", "1A765432", ")A765432",
                                              "JA765432", "1A765432", ")A765432", "JA765432"};
    // The eight front readings cycle through three first letters, so cin_id never settles and the
    // budget ends the front. The two back readings are then not compared with any front number.
    options.readerFactory = keyValueCard(card(inDoubt, {"JA765432", "JA765432"}));
    DocumentReadSession doubtful(options);
    // Ten frames cover exactly eight front pages plus two back pages.
    for (int i = 0; i < 10 && !doubtful.finished(); ++i) doubtful.offerFrame(testing::blankImage());
    ASSERT_TRUE(doubtful.finished());
    const auto fields = doubtful.result()->documentFields();
    EXPECT_FALSE(fields.contains("cin_id"));
    EXPECT_EQ(fields.at("cin_id_back"), "JA765432");
    EXPECT_EQ(fields.at("name"), "BENNANI");
    EXPECT_EQ(doubtful.fieldsLeftOut(), std::vector<std::string>{"cin_id"});

    // The front settles JA765432 on two agreeing readings. The single back reading JB123456 is
    // refused by check 04, leaving the back unread after three frames.
    options.readerFactory = keyValueCard(card({"JA765432", "JA765432"}, {"JB123456"}));
    DocumentReadSession mismatch(options);
    for (int i = 0; i < 3; ++i) mismatch.offerFrame(testing::blankImage());
    EXPECT_FALSE(mismatch.finished());
    // The failure reason puts the read counts first and the rejection after, quoting both numbers.
    EXPECT_EQ(
        mismatch.reports().back().failure(2),
        "it was read in 1 of 1 frame and 0 of the 2 readings needed were kept; 1 frame rejected because "
        "the back's number \"JB123456\" differs from the front's \"JA765432\"");
}

// Without the front/back check, a front whose frames agreed on a slip (a blurred J read Y on two
// of its first three) and a back that reads the number right give two numbers for one card: both
// are left out with a warning, the rest delivered; two sides that agree deliver both.
TEST(DocumentReadSession, ACardNumberTheTwoSidesReadDifferentlyIsLeftOut) {
    TemporaryParameterStore store;
    // Three front pages, then three identical back pages, all on the default quota of three.
    const auto card = [](std::vector<std::string> frontNumbers, const std::string& backNumber) {
        auto recognizer = std::make_shared<ScriptedRecognizer>();
        for (const auto& number : frontNumbers)
            recognizer->add(
                std::vector<std::string>{"cin_id=" + number, "validity_date=07.02.2031", "name=BENNANI"});
        for (int i = 0; i < 3; ++i)
            recognizer->add(std::vector<std::string>{"cin_id_back=" + backNumber,
                                                     "validity_date_back=07.02.2031", "father_name=MOHAMED"});
        return recognizer;
    };
    DocumentReadSession::Options options;
    options.documentType = "0102mar";
    options.activeChecks = std::vector<std::string>{};
    // The session is built afresh for each card, and up to twelve frames cover the six pages with
    // room to spare.
    const auto read = [&](std::shared_ptr<ScriptedRecognizer> recognizer) {
        options.readerFactory = keyValueCard(recognizer);
        auto session = std::make_unique<DocumentReadSession>(options);
        for (int i = 0; i < 12 && !session->finished(); ++i) session->offerFrame(testing::blankImage());
        return session;
    };

    // Two of three front readings settle YA765432 while the back settles JA765432. With no check
    // active, the session still finishes, but both numbers are left out and the remaining fields
    // are delivered.
    const auto differing = read(card({"JA765432", "YA765432", "YA765432"}, "JA765432"));
    ASSERT_TRUE(differing->finished());
    EXPECT_EQ(differing->result()->documentFields(),
              (std::map<std::string, std::string>{{"father_name", "MOHAMED"},
                                                  {"name", "BENNANI"},
                                                  {"validity_date", "07.02.2031"},
                                                  {"validity_date_back", "07.02.2031"}}));
    EXPECT_EQ(differing->fieldsLeftOut(), (std::vector<std::string>{"cin_id", "cin_id_back"}));

    // Here JA765432 wins two of three on the front and matches the back, so both numbers are
    // delivered.
    const auto agreeing = read(card({"JA765432", "YA765432", "JA765432"}, "JA765432"));
    ASSERT_TRUE(agreeing->finished());
    EXPECT_EQ(agreeing->result()->documentFields().at("cin_id"), "JA765432");
    EXPECT_EQ(agreeing->result()->documentFields().at("cin_id_back"), "JA765432");
    EXPECT_TRUE(agreeing->fieldsLeftOut().empty());
}

// Whatever is configured, the sides of two cards are never one result: a back whose settled number
// differs from the front's beyond a misread is refused, nothing of it kept, and read anew, so that
// the card's own back can still be shown. A front that turns from another card to this one after
// two frames starts over on this one, its images of the other card dropped.
TEST(DocumentReadSession, TheSidesOfTwoCardsAreNeverOneResult) {
    TemporaryParameterStore store;
    const std::vector<std::string> cardA = {"cin_id=JA765432", "name=BENNANI", "validity_date=07.02.2031"};
    const std::vector<std::string> cardB = {"cin_id=BE123456", "name=ALAMI", "validity_date=12.09.2035"};
    const std::vector<std::string> backA = {"cin_id_back=JA765432", "father_name=MOHAMED"};
    const std::vector<std::string> backB = {"cin_id_back=AB123456", "father_name=ABDELLAH"};
    auto recognizer = std::make_shared<ScriptedRecognizer>();
    // Eleven pages: two of card B's front, three of card A's front, three of another card's back,
    // then three of card A's back.
    for (const auto& page : {cardB, cardB, cardA, cardA, cardA, backB, backB, backB, backA, backA, backA})
        recognizer->add(page);
    DocumentReadSession::Options options;
    options.documentType = "0102mar";
    options.activeChecks = std::vector<std::string>{};
    options.readerFactory = keyValueCard(recognizer);
    DocumentReadSession session(options);

    std::vector<Outcome> outcomes;
    for (int i = 0; i < 8; ++i) outcomes.push_back(session.offerFrame(testing::blankImage()));
    // The third frame, the first showing card A, is reported as read rather than accepted. The
    // three backB frames are still accepted one by one, because a back is refused only once it
    // settles.
    EXPECT_EQ(outcomes, (std::vector<Outcome>{Outcome::accepted, Outcome::accepted, Outcome::read,
                                              Outcome::accepted, Outcome::accepted, Outcome::accepted,
                                              Outcome::accepted, Outcome::accepted}));
    ASSERT_FALSE(session.finished());
    ASSERT_EQ(session.currentSide(), "02");
    // The front restarted once when card A appeared, and one reading was set aside. The two front
    // images kept are of card A.
    EXPECT_EQ(session.reports()[0].startsOver, 1);
    EXPECT_EQ(session.reports()[0].readingsSetAside, 1);
    EXPECT_EQ(session.result()->documentImages().at("01").size(), 2u);  // of the card read only
    // Here the reason starts with the number mismatch, and all three back frames count as read
    // with none kept.
    EXPECT_EQ(session.reports().back().failure(3),
              "the back's number \"AB123456\" differs from the front's \"JA765432\"; it was read in 3 of 3 "
              "frames and 0 of the 3 readings needed were kept");
    // After the refusal the result holds no fields yet, and the back's image list is present but
    // empty.
    EXPECT_TRUE(session.result()->documentFields().empty());
    EXPECT_TRUE(session.result()->documentImages().at("02").empty());

    // The three backA pages settle the back on card A's number, and the session finishes with both
    // sides of card A only.
    for (int i = 0; i < 3; ++i) session.offerFrame(testing::blankImage());
    ASSERT_TRUE(session.finished());
    EXPECT_EQ(session.result()->documentFields(), (std::map<std::string, std::string>{
                                                      {"cin_id", "JA765432"},
                                                      {"cin_id_back", "JA765432"},
                                                      {"father_name", "MOHAMED"},
                                                      {"name", "BENNANI"},
                                                      {"validity_date", "07.02.2031"},
                                                  }));
    EXPECT_TRUE(session.fieldsLeftOut().empty());
}

TEST(DocumentReadSession, SideThatIsNotReadSaysWhy) {
    TemporaryParameterStore store;
    struct Case {
        const char* what;
        std::vector<ScriptedRecognizer::Page> pages;
        std::vector<std::string> checks;
        std::string failure;
        // These frames are offered after the pages and make the recognizer report running out of
        // time.
        int framesOutOfTime = 0;  // offered after the pages
    };
    // Each case expects the reasons joined by "; ", with the out-of-time count last. Counts are
    // written with frame or frames to match the number. Every case uses the default quota of
    // three.
    const std::vector<Case> cases = {
        {"no frames", {}, {}, "no frame was given for it"},
        {"every frame out of time", {}, {}, "3 frames ran out of time", 3},
        {"never seen, and out of time",
         {std::vector<std::string>{"blur"}},
         {},
         "no sign of the document was found in 1 frame; 1 frame ran out of time",
         1},
        {"expired, and out of time",
         {std::vector<std::string>{"cin_id=AB1", "name=X", "validity_date=01.01.2001"},
          std::vector<std::string>{"cin_id=AB1", "name=X", "validity_date=01.01.2999"}},
         {"06"},
         "it was read in 2 of 2 frames and 1 of the 3 readings needed were kept; 1 frame rejected because "
         "the document has expired; 2 frames ran out of time",
         2},
        {"never seen",
         {std::vector<std::string>{"blur"}, std::nullopt},
         {},
         "no sign of the document was found in 2 frames"},
        {"never read",
         {std::vector<std::string>{"cin_id=AB1"}, std::vector<std::string>{"blur"}},
         {},
         "the document was seen in 1 of 2 frames but never read well enough"},
        {"expired",
         {std::vector<std::string>{"cin_id=AB1", "name=X", "validity_date=01.01.2001"},
          std::vector<std::string>{"cin_id=AB1", "name=X", "validity_date=01.01.2999"}},
         {"06"},
         "it was read in 2 of 2 frames and 1 of the 3 readings needed were kept; 1 frame rejected because "
         "the "
         "document has expired"},
    };
    // Each case gets its own recognizer and session, so no pages or counts carry over between
    // cases.
    for (const Case& c : cases) {
        auto recognizer = std::make_shared<ScriptedRecognizer>();
        for (const auto& page : c.pages) recognizer->add(page);
        for (int i = 0; i < c.framesOutOfTime; ++i) recognizer->addOutOfTime();
        DocumentReadSession::Options options;
        options.documentType = "0102mar";
        options.activeChecks = c.checks;
        options.readerFactory = keyValueCard(recognizer);
        DocumentReadSession session(options);
        // Exactly as many frames are offered as the case scripts, so the session never sees an
        // empty recognizer.
        for (std::size_t i = 0; i < c.pages.size() + std::size_t(c.framesOutOfTime); ++i)
            session.offerFrame(testing::blankImage());
        EXPECT_FALSE(session.finished()) << c.what;
        // No case gets past the first side, and none leaves a field in the result.
        EXPECT_EQ(session.currentSideIndex(), 0u) << c.what;
        EXPECT_EQ(session.reports().back().failure(session.quota()), c.failure) << c.what;
        EXPECT_TRUE(session.result()->documentFields().empty()) << c.what;
    }
}

TEST(DocumentReadSession, ReaderThatNeverAnswersStallsTheSession) {
    TemporaryParameterStore store;
    std::shared_ptr<ScriptedReader> reader;
    DocumentReadSession::Options options;
    options.documentType = "03fra";
    // A 50 ms frame timeout keeps the stall quick.
    options.frameTimeout = std::chrono::milliseconds(50);
    // The factory captures by reference and stores the reader it builds, so the test still holds
    // it after the session is gone.
    options.readerFactory = [&](const ReaderChoice&) {
        reader = std::make_shared<ScriptedReader>(1, false);
        reader->holdCompletion = true;
        return reader;
    };
    {
        // The session lives only in this block, so it is destroyed before the held answer is
        // released below.
        DocumentReadSession session(options);
        // The reader never completes, so the first frame waits out the timeout and stalls. The
        // second frame is also stalled, and framesOffered stays at 1, showing it is not counted
        // against the side.
        EXPECT_EQ(session.offerFrame(testing::blankImage()), Outcome::stalled);
        EXPECT_EQ(session.offerFrame(testing::blankImage()), Outcome::stalled);
        EXPECT_TRUE(session.stalled());
        EXPECT_EQ(session.reports().back().failure(3), "the reader did not answer in time");
        EXPECT_EQ(session.reports().back().framesOffered, 1);
    }
    // The answer that comes after the session is gone finds nothing to write to.
    EXPECT_TRUE(reader->release());
}

// A frame the recognizer runs out of time on is not read: it is said as such, tells the checks
// nothing (ten of them raise no "no document" warning) and the session goes on with the next frame,
// where a side is read and turned as ever.
TEST(DocumentReadSession, FrameThatRunsOutOfTimeIsNotReadAndTheSessionGoesOn) {
    TemporaryParameterStore store;
    // Quota one and check 11, so a single accepted reading settles each side.
    store.addService("0102mar", "11", R"({"maxProcessedDocs":"1"})");
    store.addCheckText("11", "eng", "1", "No document");
    // The clock moves one step per frame as in the warnings test below. The only difference from
    // that test is that these frames ran out of time.
    testing::ManualCheckClock clock(10);
    auto recognizer = std::make_shared<ScriptedRecognizer>();
    // Ten out-of-time pages, then the front, one more out-of-time page, then the back. That makes
    // thirteen pages, matching the thirteen-frame loop cap.
    for (int i = 0; i < 10; ++i) recognizer->addOutOfTime();
    recognizer->add(std::vector<std::string>{"cin_id=AB123456", "name=ALAMI", "validity_date=01.01.2999"});
    recognizer->addOutOfTime();
    recognizer->add(std::vector<std::string>{"cin_id_back=AB123456", "address=12 RUE DES FLEURS"});

    DocumentReadSession::Options options;
    options.documentType = "0102mar";
    options.readerFactory = keyValueCard(recognizer);
    DocumentReadSession session(options);
    std::vector<Outcome> outcomes;
    for (int i = 0; i < 13 && !session.finished(); ++i) {
        outcomes.push_back(session.offerFrame(testing::blankImage()));
        clock.advance(1);
    }
    std::vector<Outcome> expected(10, Outcome::outOfTime);
    expected.insert(expected.end(), {Outcome::accepted, Outcome::outOfTime, Outcome::accepted});
    EXPECT_EQ(outcomes, expected);
    EXPECT_TRUE(session.finished());
    EXPECT_FALSE(session.stalled());
    // Check 11 raised nothing, because out-of-time frames tell the checks nothing.
    EXPECT_TRUE(session.warnings().empty());
    EXPECT_EQ(session.result()->documentFields().at("address"), "12 RUE DES FLEURS");
    const auto reports = session.reports();
    ASSERT_EQ(reports.size(), 2u);
    // The front's eleven offered frames are ten out of time and one read. The back's out-of-time
    // frame is counted in its own report.
    EXPECT_EQ(reports[0].framesOffered, 11);
    EXPECT_EQ(reports[0].framesOutOfTime, 10);
    EXPECT_EQ(reports[0].framesDetected, 1);
    EXPECT_EQ(reports[1].framesOutOfTime, 1);
}

// The real zone reader behind the session: a passport whose first three frames hold a recognition
// slip in the surname is read on until three frames agree on every letter.
TEST(DocumentReadSession, PassportIsReadByTheZoneReaderAndSettled) {
    TemporaryParameterStore store;
    auto recognizer = std::make_shared<ScriptedRecognizer>();
    // The text recognizer factory is swapped for the whole process, so the real zone reader built
    // by the catalog reads the scripted pages.
    setTextRecognizerFactory([recognizer] { return recognizer; });
    // The destructor restores the default factory even when an ASSERT below returns early.
    struct RestoreRecognizer {
        ~RestoreRecognizer() { setTextRecognizerFactory(nullptr); }
    } restore;
    // The second zone line is the same on every page. Only the surname line varies, with ERIKSSQN
    // on the second frame.
    const std::string line2 = "L898902C36UTO7408122F1204159ZE184226B<<<<<10";
    recognizer->add(
        std::vector<std::string>{"PASSPORT", "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<", line2});
    recognizer->add(std::vector<std::string>{"P<UTOERIKSSQN<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<", line2});
    recognizer->add(std::vector<std::string>{"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<", line2});
    recognizer->add(std::vector<std::string>{"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<", line2});

    DocumentReadSession::Options options;
    options.documentType = "03uto";
    // The catalog's own reader is used instead of a KeyValueReader, and no service is stored, so
    // there are no checks and the quota is three.
    options.readerFactory = &ReaderCatalog::makeReader;
    DocumentReadSession session(options);
    EXPECT_EQ(session.activeChecks(), std::vector<std::string>{});
    // Three readings give ERIKSSON twice and ERIKSSQN once. That is not enough for a
    // letter-by-letter surname, so the session stays open.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(session.offerFrame(testing::blankImage(640, 480)), Outcome::accepted);
    EXPECT_FALSE(session.finished());
    // The fourth reading makes three agree on every letter, and the session finishes with four
    // images on side "03".
    EXPECT_EQ(session.offerFrame(testing::blankImage(640, 480)), Outcome::accepted);

    ASSERT_TRUE(session.finished());
    const auto fields = session.result()->documentFields();
    EXPECT_EQ(fields.at("last_name"), "ERIKSSON");
    EXPECT_EQ(fields.at("first_name"), "ANNA MARIA");
    EXPECT_EQ(fields.at("document_number"), "L898902C3");
    // The birth date is taken from 740812 in the second line and given as day, month, four-digit
    // year.
    EXPECT_EQ(fields.at("birth_date"), "12.08.1974");
    EXPECT_EQ(session.result()->documentImages().at("03").size(), 4u);
}

TEST(DocumentReadSession, WarningsOfTheChecksAreCollected) {
    TemporaryParameterStore store;
    store.addCheckText("11", "fra", "1", "Aucun document");
    // The check text is stored only in French, and the session's language is set to match.
    testing::ManualCheckClock clock(10);
    auto recognizer = std::make_shared<ScriptedRecognizer>();
    DocumentReadSession::Options options;
    options.documentType = "0102mar";
    options.language = "fra";
    options.activeChecks = std::vector<std::string>{"11"};
    options.readerFactory = keyValueCard(recognizer);
    DocumentReadSession session(options);
    // The recognizer has no pages, and the clock moves one step per frame, ten times.
    for (int i = 0; i < 10; ++i) {
        session.offerFrame(testing::blankImage());
        clock.advance(1);
    }
    // The warning appears once, in the session's language, even though ten frames were offered.
    EXPECT_EQ(session.warnings(), (std::vector<std::string>{"Aucun document"}));
}

}  // namespace
}  // namespace orvid::document_read_session_test
