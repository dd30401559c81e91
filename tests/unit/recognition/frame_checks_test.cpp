/*
 * Tests the timed frame checks. An ocrChecker measures how long its condition has held across
 * successive frames: the first frame with the condition records beginDate, later frames set
 * negativeCounter to the time since then, and checkStatus reports a firing once the counter passes
 * the threshold and then restarts the run. ManualCheckClock drives the timing. The subclasses
 * differ in id, default threshold and the frame flags their isValid reads, and some pause rather
 * than end their run on frames without a document. The check message is taken from the parameter
 * store when a check is built.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include <ctime>
#include "PipelineTestSupport.h"
#include "platform/base/WallClock.h"
#include "recognition/checkDocumentDetection.h"
#include "recognition/checkFacePresence.h"
#include "recognition/checkFrontBack.h"
#include "recognition/checkLightEffect.h"
#include "recognition/checkValidityDate.h"
#include "recognition/checkerObject.h"
#include "recognition/ocrChecker.h"

namespace orvid::frame_checks_test {
namespace {

using testing::ManualCheckClock;

// A check whose condition the test sets frame by frame.
class ScriptedCheck : public ocrChecker {
public:
    using ocrChecker::ocrChecker;
    // Returned by isValid for every frame, so a test decides frame by frame whether the condition
    // holds.
    bool present = false;
    bool isValid(const checkerObject&) const override { return present; }
};

// Builds a frame from the four flags the checks read. faceDoc defaults to true to match a default
// checkerObject, so most cases describe a side that carries a photo.
checkerObject frame(bool detected, bool read, bool faceEmpty = false, bool faceDoc = true) {
    checkerObject check;
    check.isDocDetected = detected;
    check.isOcr = read;
    check.isFaceEmpty = faceEmpty;
    check.isFaceDoc = faceDoc;
    return check;
}

// With threshold 3 from clock 100, frames at 100, 101 and 102 give counters 0, 1 and 2. The frame
// at 103.5 gives 3.5, which is past 3 and fires.
TEST(ocrChecker, FiresOnceTheConditionHeldLongerThanItsThresholdThenRestarts) {
    ManualCheckClock clock(100);
    ScriptedCheck check(3);
    check.present = true;
    EXPECT_FALSE(check.checkStatus());  // a new check does not fire

    const double times[] = {100, 101, 102, 103.5};
    const bool fires[] = {false, false, false, true};
    for (int i = 0; i < 4; ++i) {
        clock.set(times[i]);
        check.checkFrame({});
        if (i == 0) {
            // The first frame of a run records its time as beginDate and measures nothing yet.
            EXPECT_EQ(check.negativeCounter, 0);
            EXPECT_EQ(check.beginDate, 100);
        }
        if (i == 3) {
            // The counter is the time since beginDate: 103.5 - 100 = 3.5.
            EXPECT_DOUBLE_EQ(check.negativeCounter, 3.5);
        }
        EXPECT_EQ(check.checkStatus(), fires[i]) << "frame at " << times[i];
    }
    // Reporting the firing through checkStatus restarted the check: both fields went back to 0,
    // the value that means no run is open.
    EXPECT_EQ(check.negativeCounter, 0);
    EXPECT_EQ(check.beginDate, 0);

    // The condition persisting: the next run starts at the first frame after the firing.
    clock.set(104);
    // A new run opens at 104, so 107 gives a counter of 3 and 107.01 one of 3.01.
    check.checkFrame({});
    clock.set(107);
    check.checkFrame({});
    EXPECT_FALSE(check.checkStatus());  // exactly the threshold does not fire
    clock.set(107.01);
    check.checkFrame({});
    EXPECT_TRUE(check.checkStatus());
}

// A single frame without the condition clears beginDate and the counter. The next frame with it
// opens a run at its own time, 13, not at the earlier 10.
TEST(ocrChecker, AFrameWithoutTheConditionEndsTheRun) {
    ManualCheckClock clock(10);
    ScriptedCheck check(3);
    for (double t : {10.0, 11.0}) {
        clock.set(t);
        check.present = true;
        check.checkFrame({});
    }
    clock.set(12);
    check.present = false;
    check.checkFrame({});
    EXPECT_EQ(check.beginDate, 0);
    EXPECT_EQ(check.negativeCounter, 0);
    clock.set(13);
    check.present = true;
    check.checkFrame({});
    EXPECT_EQ(check.negativeCounter, 0);
    EXPECT_EQ(check.beginDate, 13);
}

// A base ocrChecker with id "00" finds its condition in none of these frames, so even with 100 s
// between frames it neither counts nor fires.
TEST(ocrChecker, PlainCheckNeverFires) {
    ManualCheckClock clock(10);
    ocrChecker check;
    EXPECT_EQ(check.checkerId, "00");
    for (int i = 0; i < 5; ++i) {
        check.checkFrame(frame(false, false));
        clock.advance(100);
        EXPECT_FALSE(check.checkStatus());
    }
    EXPECT_EQ(check.negativeCounter, 0);
}

// Zero marks that no run is open, so a run opened while the clock reads 0 must still leave a
// non-zero beginDate. Otherwise the frame at 1.5 would open a fresh run with counter 0 and
// threshold 1 would not be passed.
TEST(ocrChecker, ClockAtZeroIsNotMistakenForNoRun) {
    ManualCheckClock clock(0);
    ScriptedCheck check(1);
    check.present = true;
    check.checkFrame({});
    EXPECT_NE(check.beginDate, 0);
    clock.set(1.5);
    check.checkFrame({});
    EXPECT_TRUE(check.checkStatus());
}

// Each new frame gets its own infoFields and docResult maps, compared here by pointer, while
// copying a frame shares them. A copy that needs its own map must be given a new one.
TEST(checkerObject, DefaultsAndSharing) {
    checkerObject a, b;
    EXPECT_FALSE(a.isDocDetected);
    EXPECT_FALSE(a.isOcr);
    EXPECT_FALSE(a.isFaceEmpty);
    EXPECT_TRUE(a.isFaceDoc);
    EXPECT_NE(a.infoFields, b.infoFields);
    EXPECT_NE(a.docResult, b.docResult);
    checkerObject copy = a;
    EXPECT_EQ(copy.infoFields, a.infoFields);  // a copy shares the maps
}

// Each check's id and default threshold in seconds. A constructor argument replaces the threshold,
// as the 8 for the light check shows.
TEST(FrameChecks, IdsDefaultThresholdsAndConditions) {
    testing::TemporaryParameterStore store;
    struct Case {
        std::shared_ptr<ocrChecker> check;
        const char* id;
        double threshold;
    };
    const Case cases[] = {{std::make_shared<checkDocumentDetection>(), "11", 5},
                          {std::make_shared<checkLightEffect>(), "13", 5},
                          {std::make_shared<checkFacePresence>(), "01", 7},
                          {std::make_shared<checkFrontBack>(), "04", 5},
                          {std::make_shared<checkValidityDate>(), "06", 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.check->checkerId, c.id);
        EXPECT_EQ(c.check->thresholdCounter, c.threshold) << c.id;
    }
    EXPECT_EQ(checkLightEffect(8).thresholdCounter, 8);

    // isValid over the flags: detected, read, face empty, side with photo.
    struct Flags {
        bool detected, read, faceEmpty, faceDoc;
        bool noDocument, unreadable, noFace;
    };
    // Columns are the four frame flags, then the expected isValid of the document, light and face
    // checks. The light check holds only for a detected but unread document, and the face check
    // only for a detected document with an empty face on a side that carries one.
    const Flags flags[] = {
        {false, false, false, true, true, false, false},
        {true, false, false, true, false, true, false},
        {true, true, false, true, false, false, false},
        {true, true, true, true, false, false, true},
        {true, false, true, true, false, true, true},
        {true, true, true, false, false, false, false},  // the side has no photo
        {false, false, true, true, true, false, false},  // no document: no face expected
    };
    checkDocumentDetection noDocument;
    checkLightEffect unreadable;
    checkFacePresence noFace;
    for (const Flags& f : flags) {
        const auto input = frame(f.detected, f.read, f.faceEmpty, f.faceDoc);
        EXPECT_EQ(noDocument.isValid(input), f.noDocument);
        EXPECT_EQ(unreadable.isValid(input), f.unreadable);
        EXPECT_EQ(noFace.isValid(input), f.noFace);
    }
}

// Threshold 8 from 50: frames at 50 to 57 reach 7 s, and the document at 58 ends that run. Frames
// from 59 to 67 reach exactly 8, which does not fire.
TEST(FrameChecks, DocumentDetectionRestartsOnAFrameWithADocument) {
    testing::TemporaryParameterStore store;
    ManualCheckClock clock(50);
    checkDocumentDetection check(8);
    for (int i = 0; i <= 7; ++i) {
        check.checkFrame(frame(false, false));
        EXPECT_FALSE(check.checkStatus());
        clock.advance(1);
    }
    check.checkFrame(frame(true, false));  // at 58: a document ends the run
    clock.advance(1);
    for (int i = 0; i <= 8; ++i) {
        check.checkFrame(frame(false, false));
        EXPECT_FALSE(check.checkStatus());
        clock.advance(1);
    }
    check.checkFrame(frame(false, false));  // 9 s into the new run
    EXPECT_TRUE(check.checkStatus());
}

// For this check a frame without a document opens a run if none is open but leaves the counter
// alone. The counter therefore stays 0 until a frame with a document arrives.
TEST(FrameChecks, LightEffectRunIncludesFramesWithoutADocument) {
    testing::TemporaryParameterStore store;
    ManualCheckClock clock(200);
    checkLightEffect check(8);
    // 5 s without a document: the idle check starts its clock but the run does not grow.
    for (int i = 0; i < 5; ++i) {
        check.checkFrame(frame(false, false));
        EXPECT_FALSE(check.checkStatus());
        clock.advance(1);
    }
    EXPECT_EQ(check.beginDate, 200);
    EXPECT_EQ(check.negativeCounter, 0);
    // Then a document that cannot be read, for 3.1 s.
    check.checkFrame(frame(true, false));
    clock.advance(3.1);
    // Measured from the beginDate of 200 set by the idle frames: 208.1 - 200 = 8.1, which is past
    // 8.
    check.checkFrame(frame(true, false));
    EXPECT_NEAR(check.negativeCounter, 8.1, 1e-9);
    EXPECT_TRUE(check.checkStatus());
}

// The light and face checks pause on frames without a document: the run stays open and its counter
// keeps its value. Only a document frame without the condition closes it.
TEST(FrameChecks, PausingChecksEndTheirRunOnlyOnAFrameWithADocument) {
    testing::TemporaryParameterStore store;
    ManualCheckClock clock(300);
    checkLightEffect light(5);
    checkFacePresence face(5);
    const checkerObject unreadable = frame(true, false, true, true);
    const checkerObject nothing = frame(false, false, true, true);
    // The clock is set back to 300 for the second check so both see the same timeline, giving 306
    // - 300 = 6 on the last frame.
    for (auto* check : std::initializer_list<ocrChecker*>{&light, &face}) {
        clock.set(300);
        check->checkFrame(unreadable);
        clock.set(302);
        check->checkFrame(nothing);
        EXPECT_EQ(check->negativeCounter, 0);  // paused: the counter keeps its last value
        EXPECT_EQ(check->beginDate, 300);
        clock.set(303);
        check->checkFrame(nothing);
        clock.set(306);
        check->checkFrame(unreadable);
        EXPECT_EQ(check->negativeCounter, 6);  // one run, from its first frame
    }
    // Ended by a document without the condition: well read for the light check, a face found for
    // the face check.
    light.checkFrame(frame(true, true));
    face.checkFrame(frame(true, false, false, true));
    EXPECT_EQ(light.beginDate, 0);
    EXPECT_EQ(face.beginDate, 0);
    EXPECT_EQ(light.negativeCounter, 0);
    EXPECT_EQ(face.negativeCounter, 0);
}

// A document side without a photo is not a missing face. Unlike a frame with no document, it
// closes the run instead of pausing it, so even threshold 1 is never reached.
TEST(FrameChecks, FacePresenceIgnoresSidesWithoutAPhoto) {
    testing::TemporaryParameterStore store;
    ManualCheckClock clock(10);
    checkFacePresence check(1);
    for (int i = 0; i < 5; ++i) {
        check.checkFrame(frame(true, true, true, false));
        EXPECT_EQ(check.beginDate, 0);  // every frame with a document resets it
        clock.advance(1);
        EXPECT_FALSE(check.checkStatus());
    }
}

// The condition holds when the front number (docResult, cin_id) and the back number (infoFields,
// cin_id_back) are both there and differ. Letter case and a trailing blank count as differences,
// while the two byte spellings of the canonically equal case are taken as the same number. A
// missing number, an unread frame or no document leaves the condition false.
TEST(FrameChecks, FrontBackComparesTheNumbersAsWritten) {
    testing::TemporaryParameterStore store;
    checkFrontBack check(3);
    struct Case {
        const char* what;
        bool detected, read;
        std::optional<std::string> front, back;
        bool present;
    };
    const Case cases[] = {
        {"same number", true, true, "AB123456", "AB123456", false},
        {"letter case differs", true, true, "AB123456", "ab123456", true},
        {"another number", true, true, "AB123456", "AB123457", true},
        {"blank differs", true, true, "AB123456", "AB123456 ", true},
        {"canonically equal", true, true,
         "\xC3\x89"
         "A1",
         "E\xCC\x81"
         "A1",
         false},
        {"no back number", true, true, "AB123456", std::nullopt, false},
        {"no front yet", true, true, std::nullopt, "AB123456", false},
        {"not read well enough", true, false, "AB123456", "XY999999", false},
        {"no document", false, true, "AB123456", "XY999999", false},
    };
    for (const Case& c : cases) {
        checkerObject input = frame(c.detected, c.read);
        if (c.front) input.docResult->addFieldInfo("cin_id", *c.front);
        if (c.back) input.infoFields->addFieldInfo("cin_id_back", *c.back);
        EXPECT_EQ(check.isValid(input), c.present) << c.what;
    }
    EXPECT_EQ(check.FrontFildsId, "cin_id");
    EXPECT_EQ(check.BackFildsId, "cin_id_back");
}

TEST(FrameChecks, ValidityDateIsPastFromTheFirstMomentOfItsDay) {
    testing::TemporaryParameterStore store;
    // Noon on 15 March 2024, local time.
    std::tm noon{};
    noon.tm_year = 124;
    noon.tm_mon = 2;
    noon.tm_mday = 15;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    const auto at = std::chrono::system_clock::from_time_t(std::mktime(&noon));
    // The check reads the current day from WallClock, so the dates below are judged against this
    // fixed noon.
    platform::WallClock::setSource([at] { return at; });

    checkValidityDate check(3);
    EXPECT_EQ(check.fildsId, "validity_date");
    struct Case {
        const char* what;
        bool read;
        std::optional<std::string> value;
        bool present;
    };
    // Today already counts as past, and dots, slashes or no separators are accepted. 1.3.2020 has
    // too few digits and is rejected. Month 13 is rejected even though its year 2000 would
    // otherwise be past.
    const Case cases[] = {
        {"tomorrow", true, "16.03.2024", false},     {"next year", true, "15032025", false},
        {"today", true, "15.03.2024", true},         {"yesterday", true, "14/03/2024", true},
        {"long past", true, "01.01.1999", true},     {"no digit", true, "unlimited", false},
        {"not a day", true, "32.01.2030", false},    {"month 13", true, "01.13.2000", false},
        {"too few digits", true, "1.3.2020", false}, {"empty", true, "", false},
        {"no key", true, std::nullopt, false},       {"not read well enough", false, "01.01.1999", false},
    };
    for (const Case& c : cases) {
        checkerObject input = frame(true, c.read);
        if (c.value) input.infoFields->addFieldInfo("validity_date", *c.value);
        EXPECT_EQ(check.isValid(input), c.present) << c.what;
    }
    // Puts WallClock back on its default source so later tests see real time.
    platform::WallClock::setSource(nullptr);
}

// Texts are stored per check id, language and key. The message is the text under key 1 even though
// key 2 was added first, and it is chosen when the check is built.
TEST(FrameChecks, MessageIsTheFirstTextOfTheSessionLanguageReadAtConstruction) {
    testing::TemporaryParameterStore store;
    store.addCheckText("11", "fra", "2", "Deuxieme texte");
    store.addCheckText("11", "fra", "1", "Aucun document detecte");
    store.addCheckText("11", "eng", "1", "No document detected");
    store.addCheckText("06", "eng", "1", "Expired document");

    OrvIdSession::shared().appLanguage.set("fra");
    checkDocumentDetection french(8);
    EXPECT_EQ(french.checkMessage, "Aucun document detecte");

    OrvIdSession::shared().appLanguage.set("eng");
    EXPECT_EQ(french.checkMessage, "Aucun document detecte");  // read once
    EXPECT_EQ(checkDocumentDetection().checkMessage, "No document detected");
    EXPECT_EQ(checkValidityDate(3).checkMessage, "Expired document");

    // No text in the language: an empty message, and the check still fires.
    OrvIdSession::shared().appLanguage.set("ara");
    // With no text the check still times and fires: threshold 1, frames at 1 and 3, counter 2.
    ManualCheckClock clock(1);
    checkDocumentDetection silent(1);
    EXPECT_EQ(silent.checkMessage, "");
    silent.checkFrame(frame(false, false));
    clock.advance(2);
    silent.checkFrame(frame(false, false));
    EXPECT_TRUE(silent.checkStatus());
}

}  // namespace
}  // namespace orvid::frame_checks_test
