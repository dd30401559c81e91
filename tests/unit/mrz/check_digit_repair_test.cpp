#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeRecognizer.h"
#include "ZoneSamples.h"
#include "mrz/CheckDigitRepair.h"
#include "mrz/MRZReading.h"
#include "mrz/SOrvMRZReader.h"
#include "orvid/OrvMRZParser.h"
#include "platform/queue/MainQueue.h"
#include "recognition/ocrizationManager.h"

namespace orvid {
namespace {

using zones::Lines;

// The sample clip's passport with one stretch of its second line read otherwise.
Lines clipPassportReading(const std::string& from, const std::string& to) {
    Lines lines = zones::sampleClipPassport;
    lines[1].replace(lines[1].find(from), from.size(), to);
    return lines;
}

Lines withSecondLine(const Lines& zone, std::string secondLine) { return {zone[0], std::move(secondLine)}; }

// The zone's lines as the recognizer gives them: stacked in the lower half of a 1280x720 frame.
std::shared_ptr<FakeRecognizer> recognizerOf(const Lines& zone) {
    std::vector<RecognizedLine> lines;
    for (std::size_t i = 0; i < zone.size(); ++i)
        lines.push_back({zone[i], Rect{200, 150 + 45.0 * i, 880, 30}});
    return std::make_shared<FakeRecognizer>(lines);
}

class CheckDigitRepairTest : public ZoneTest {};

TEST_F(CheckDigitRepairTest, RepairsACharacterOnlyWhenTheCheckDigitsPickOneReading) {
    struct Case {
        const char* name;
        Lines lines;
        std::string documentNumber, personalNumber;
        bool documentNumberValid, allCheckDigitsValid;
        // Settling prefers another frame's confirmed reading over one whose personal number is not.
        bool personalNumberConfirmed;
    } cases[] = {
        // One candidate: repaired, and every check digit holds.
        {"personal number: 1 read as I",
         withSecondLine(zones::moroccanPassport, "UZ12345673MAR8705116M3509124BEI23456<<<<<<00"), "UZ1234567",
         "BE123456", true, true, true},
        {"personal number's check digit: 0 read as O",
         withSecondLine(zones::moroccanPassport, "UZ12345673MAR8705116M3509124BE123456<<<<<<O0"), "UZ1234567",
         "BE123456", true, true, true},
        // The document number is never repaired: its reading is refused instead. Here Z was read
        // as I, outside the confusions, and changing its 8 into a B would satisfy both check digits.
        {"document number: Z read as I", clipPassportReading("UZ4821736", "UI4821736"), "UI4821736",
         "BK382716", false, false, false},
        {"document number: 1 read as I", clipPassportReading("UZ4821736", "UZ482I736"), "UZ482I736",
         "BK382716", false, false, false},
        {"TD2 document number: 0 read as O",
         withSecondLine(zones::icaoTravelDocument, "D2314589O7UTO7408122F1204159<<<<<<<6"), "D2314589O", "",
         false, false, false},
        // Two candidates: B read as 8 where either 8 of "8K382716" could be a B.
        {"personal number: B read as 8, two candidates", clipPassportReading("BK382716", "8K382716"),
         "UZ4821736", "8K382716", true, false, false},
        {"personal number: B read as 8, three candidates",
         withSecondLine(zones::moroccanPassport, "UZ12345673MAR8705116M35091248E123456<<<<<<00"), "UZ1234567",
         "8E123456", true, false, false},
        // B read as E, which no usual confusion turns back: a Z for the 2 or an I for the 1 would
        // each make every check digit hold, two wrong readings, so neither is taken.
        {"personal number: B read as E, two wrong candidates", clipPassportReading("BK382716", "EK382716"),
         "UZ4821736", "EK382716", true, false, false},
        // No candidate: the composite digit is wrong as well, or the misread is outside the
        // confusions and no confused character makes up for it.
        {"personal number and composite both misread",
         withSecondLine(zones::moroccanPassport, "UZ12345673MAR8705116M3509124BEI23456<<<<<<01"), "UZ1234567",
         "BEI23456", true, false, false},
        {"personal number: 6 read as 4", clipPassportReading("BK382716", "BK382714"), "UZ4821736", "BK382714",
         true, false, false},
        // A G for a 6 weighs 10 more: no check digit sees it, so nothing is repaired.
        {"6 read as G passes every check digit", clipPassportReading("BK382716", "BK38271G"), "UZ4821736",
         "BK38271G", true, true, true},
    };
    const OrvMRZParser parser(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto zone = parser.parse(c.lines);
        ASSERT_TRUE(zone.has_value());
        EXPECT_EQ(zone->documentNumber, c.documentNumber);
        EXPECT_EQ(zone->personalNumber, c.personalNumber);
        EXPECT_EQ(zone->allCheckDigitsValid, c.allCheckDigitsValid);
        EXPECT_EQ(zone->isDocumentNumberValid, c.documentNumberValid);
        FieldsInformation fields;
        mrz::writeZoneFields(fields, *zone);
        EXPECT_EQ(fields.isConfirmed("cin_id"), c.personalNumberConfirmed);
    }
}

TEST_F(CheckDigitRepairTest, RepairsNothingWithoutCorrection) {
    const auto asRead = OrvMRZParser(false).parse(
        withSecondLine(zones::moroccanPassport, "UZ12345673MAR8705116M3509124BEI23456<<<<<<00"));
    ASSERT_TRUE(asRead.has_value());
    EXPECT_EQ(asRead->personalNumber, "BEI23456");
    EXPECT_EQ(asRead->isPersonalNumberValid, false);
}

TEST(ZoneConfusions, EachCharacterIsConfusedWithTheOthersOfItsGroup) {
    EXPECT_EQ(mrz::confusedWith(U'8'), U"B");
    EXPECT_EQ(mrz::confusedWith(U'B'), U"8");
    EXPECT_EQ(mrz::confusedWith(U'O'), U"0DQ");
    EXPECT_EQ(mrz::confusedWith(U'G'), U"6");
    EXPECT_EQ(mrz::confusedWith(U'K'), U"");
    EXPECT_EQ(mrz::confusedWith(U'<'), U"");
}

// Frames of one passport side through the zone reader, accepted and settled by agreement as the
// document read road does.
class SettlingTest : public ZoneTest {
protected:
    std::string settledPersonalNumber(const std::vector<Lines>& frames) { return settled(frames, "cin_id"); }

    std::string settled(const std::vector<Lines>& frames, const std::string& field) {
        auto manager = std::make_shared<ocrizationManager>(std::int64_t(frames.size()));
        auto reader = std::make_shared<SOrvMRZReader>(false, "P");
        manager->configureEngine(reader);
        for (const Lines& frame : frames) {
            reader->ocrEngine = std::make_shared<orvOcrEngine>(recognizerOf(frame));
            bool done = false;
            manager->imageDidReady(blankFrame(1280, 720),
                                   [&](bool readable, bool, FieldsInformationPtr fields) {
                                       if (readable) manager->addResult(fields);
                                       done = true;
                                   });
            EXPECT_TRUE(
                dispatch::MainQueue::shared().runUntil([&] { return done; }, std::chrono::seconds(10)));
        }
        EXPECT_EQ(manager->stepCounter(), std::int64_t(frames.size()));
        manager->inferValidInfo();
        return manager->validInfo()->getFieldInfoByKey(field).value_or("<none>");
    }
};

TEST_F(SettlingTest, AConfirmedReadingWinsOverReadingsWhoseCheckDigitsFail) {
    const Lines right = zones::sampleClipPassport;
    const Lines misread = clipPassportReading("BK382716", "8K382716");  // personal and composite digits fail
    const Lines otherMisread = clipPassportReading("BK382716", "5K332716");
    EXPECT_EQ(settledPersonalNumber({misread, right}), "BK382716");
    EXPECT_EQ(settledPersonalNumber({right, misread}), "BK382716");
    EXPECT_EQ(settledPersonalNumber({misread, otherMisread, right}), "BK382716");
    EXPECT_EQ(settledPersonalNumber({misread, misread, right}), "BK382716");
    EXPECT_EQ(settledPersonalNumber({misread, right, misread}), "BK382716");
}

// Names carry no check digit: frames that each misread a different letter of them settle only
// once three frames agree on every letter (the bundled passport clip cropped to 4:3 read the first
// three); until then the name is left out, not guessed.
TEST_F(SettlingTest, NamesSettleOnTheLettersThreeFramesAgreeOn) {
    const auto namesRead = [](const std::string& names) {
        Lines lines = zones::sampleClipPassport;
        lines[0].replace(lines[0].find("MOHAMMED<AMINE"), names.size(), names);
        return lines;
    };
    std::vector<Lines> frames = {namesRead("MOHAMMED<AMTNE"), namesRead("MOHAMRED<AMINE"),
                                 namesRead("MO<AMMES<AMINE")};
    EXPECT_EQ(settled(frames, "first_name"), "<none>");
    frames.push_back(namesRead("MOHAMMED<AMINE"));
    EXPECT_EQ(settled(frames, "first_name"), "MOHAMMED AMINE");
    // The clip scaled to 480p: two of its first three frames lose the H and read the D as S.
    EXPECT_EQ(settled({namesRead("MO<AMMES<AMINE"), namesRead("MOHAMMED<AMINE"), namesRead("RO<AMMES<AHINE")},
                      "first_name"),
              "<none>");
    const auto surnameRead = [](const std::string& surname) {
        Lines lines = zones::sampleClipPassport;
        lines[0].replace(lines[0].find("EL<AMRANI"), surname.size(), surname);
        return lines;
    };
    EXPECT_EQ(settled({surnameRead("EL<AMRAHI"), surnameRead("EI<AMRANI"), surnameRead("EL<ANRANI"),
                       surnameRead("EL<AMRANI")},
                      "last_name"),
              "EL AMRANI");
}

TEST_F(SettlingTest, ReadingsThatAllFailTheirCompositeStillSettle) {
    // A document printed with a wrong composite digit still reads, by agreement among its frames.
    const Lines wrongComposite =
        withSecondLine(zones::moroccanPassport, "UZ12345673MAR8705116M3509124BE123456<<<<<<01");
    const Lines wrongCompositeMisread =
        withSecondLine(zones::moroccanPassport, "UZ12345673MAR8705116M3509124BE123466<<<<<<01");
    EXPECT_EQ(settledPersonalNumber({wrongComposite, wrongCompositeMisread, wrongComposite}), "BE123456");
}

TEST_F(SettlingTest, TheReaderMarksWhatFailingCheckDigitsLeaveInDoubt) {
    const std::set<std::string> numberAndDates = {"birth_date", "document_number", "validity_date"};
    std::set<std::string> withPersonalNumber = numberAndDates;
    withPersonalNumber.insert("cin_id");
    struct Case {
        const char* name;
        Lines lines;
        std::set<std::string> unconfirmed;
        std::set<std::string> checked;
    } cases[] = {
        {"every check digit holds", zones::sampleClipPassport, {}, withPersonalNumber},
        {"personal number and composite fail: the personal number explains both",
         clipPassportReading("BK382716", "8K382716"),
         {"cin_id"},
         withPersonalNumber},
        {"only the personal number fails, with no repair",
         withSecondLine(zones::moroccanPassport, "UZ12345673MAR8705116M3509124BEI23456<<<<<<07"),
         {"cin_id"},
         withPersonalNumber},
        {"only the composite fails",
         withSecondLine(zones::moroccanPassport, "UZ12345673MAR8705116M3509124BE123456<<<<<<01"),
         {"birth_date", "cin_id", "document_number", "validity_date"},
         withPersonalNumber},
        // Its optional data has no check digit: its readings must agree on it.
        {"a visa has no composite", zones::passportVisa, {}, numberAndDates},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SOrvMRZReader reader(false, "P");
        readFrame(reader, recognizerOf(c.lines), blankFrame(1280, 720));
        ASSERT_GT(reader.fieldsResult->getFieldsSize(), 0);
        EXPECT_EQ(reader.fieldsResult->unconfirmedFields, c.unconfirmed);
        EXPECT_EQ(reader.fieldsResult->checkedFields, c.checked);
    }
}

}  // namespace
}  // namespace orvid
