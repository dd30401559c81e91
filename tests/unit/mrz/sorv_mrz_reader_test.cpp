/*
 * Drives SOrvMRZReader through whole frames with a FakeRecognizer that returns preset lines and
 * boxes, checking the path from recognized text to named fields. The reader recognizes the lower
 * half of the frame, keeps lines that look like zone lines, cleans them, pads them on the passport
 * side, orders them top-down, picks the lines of one block, parses them and writes fields under
 * keys such as document_number and birth_date. The outcome of readFrame reports the sign sets
 * found and an estimation of 2 for a zone of the wanted side, 0 otherwise. Further tests check the
 * drawn and document rectangles, time-zone independence and each side's settings.
 */
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeRecognizer.h"
#include "ZoneSamples.h"
#include "mrz/SOrvMRZReader.h"

namespace orvid {
namespace {

using Fields = std::map<std::string, std::string>;
using zones::Lines;

// The recognizer sees only the lower 1280×360 half, so a box's y gains 360 when placed back in the
// whole frame.
constexpr int kFrameWidth = 1280, kFrameHeight = 720;

// Zone lines stacked from y = 150 in the lower half of the frame, 45 pixels apart.
Rect lineBox(std::size_t index, double left = 200) { return Rect{left, 150 + 45.0 * index, 880, 30}; }

// Gives the i-th line the i-th stacked box, so list order and page order agree.
std::vector<RecognizedLine> stacked(const Lines& lines) {
    std::vector<RecognizedLine> recognized;
    for (std::size_t i = 0; i < lines.size(); ++i) recognized.push_back({lines[i], lineBox(i)});
    return recognized;
}

class SOrvMRZReaderTest : public ZoneTest {
protected:
    // Each call replaces the stored recognizer, so lastImageSize reports the latest read; the
    // frame can be blank because the text comes from the preset lines.
    FrameOutcome read(SOrvMRZReader& reader, std::vector<RecognizedLine> lines) {
        recognizer = std::make_shared<FakeRecognizer>(std::move(lines));
        return readFrame(reader, recognizer, blankFrame(kFrameWidth, kFrameHeight));
    }
    std::shared_ptr<FakeRecognizer> recognizer;
};

// Argument order is not key order: the personal number goes to cin_id, given names to first_name,
// surnames to last_name and expiry to validity_date; dates are DD.MM.YYYY.
Fields zoneFields(std::string type, std::string number, std::string personalNumber, std::string given,
                  std::string surname, std::string country, std::string nationality, std::string birth,
                  std::string sex, std::string validity) {
    return {{"mrz_type", type},           {"document_number", number}, {"cin_id", personalNumber},
            {"first_name", given},        {"last_name", surname},      {"country_code", country},
            {"nationality", nationality}, {"birth_date", birth},       {"sex", sex},
            {"validity_date", validity}};
}

TEST_F(SOrvMRZReaderTest, ReadsTheFieldsOfEachZoneReadSide) {
    struct Case {
        const char* name;
        std::string docType;
        Lines lines;
        Fields expected;
    } cases[] = {
        {"ICAO specimen passport", "P", zones::icaoPassport,
         zoneFields("P", "L898902C3", "ZE184226B", "ANNA MARIA", "ERIKSSON", "UTO", "UTO", "12.08.1974",
                    "FEMALE", "15.04.2012")},
        {"Estonian passport", "P", zones::estonianPassport,
         zoneFields("P", "KB0000000", "47501220010", "MARI LIIS", "MAENNIK", "EST", "EST", "22.01.1975",
                    "FEMALE", "22.05.2012")},
        {"German passport", "P", zones::germanPassport,
         zoneFields("P", "C01X00T47", "", "ERIKA", "MUSTERMANN", "D", "D", "12.08.1964", "FEMALE",
                    "28.02.2027")},
        {"passport with a wrong composite check digit",
         "P",
         {zones::moroccanPassport[0], "UZ12345673MAR8705116M3509124BE123456<<<<<<01"},
         zoneFields("P", "UZ1234567", "BE123456", "MOHAMED AMINE", "ALAMI", "MAR", "MAR", "11.05.1987",
                    "MALE", "12.09.2035")},
        {"passport without expiry date",
         "P",
         {zones::icaoPassport[0], "L898902C36UTO7408122F<<<<<<<ZE184226B<<<<<10"},
         zoneFields("P", "L898902C3", "ZE184226B", "ANNA MARIA", "ERIKSSON", "UTO", "UTO", "12.08.1974",
                    "FEMALE", "")},
        {"German identity card, three lines", "ID", zones::germanCard,
         zoneFields("ID", "T22000129", "", "ERIKA", "MUSTERMANN", "D", "D", "12.08.1964", "FEMALE",
                    "31.07.2031")},
        {"identity card with a long document number",
         "ID",
         {"IDUTOD23145890<7349<<<<<<<<<<<", zones::cardLongNumber[1], zones::cardLongNumber[2]},
         zoneFields("ID", "D23145890734", "", "PETER JOHN", "STEVENSON", "UTO", "UTO", "12.07.1934", "MALE",
                    "12.07.1995")},
        {"residence permit", "IR", zones::residencePermit,
         zoneFields("IR", "AB1234567", "", "CLAIRE", "MARTIN", "FRA", "MAR", "15.01.1990", "FEMALE",
                    "30.06.2033")},
        {"French identity card",
         "ID",
         zones::frenchCard,
         {{"mrz_type", "ID"},
          {"document_number", "880675012345"},
          {"cin_id", ""},
          {"first_name", "JEAN  PIERRE"},
          {"last_name", "DUPONT"},
          {"country_code", "FRA"},
          {"nationality", "FRA"},
          {"birth_date", "15.03.1985"},
          {"sex", "M"}}},
        {"French identity card, photographed specimen",
         "ID",
         zones::frenchCardBerthier,
         {{"mrz_type", "ID"},
          {"document_number", "940992310285"},
          {"cin_id", ""},
          {"first_name", "CORINNE"},
          {"last_name", "BERTHIER"},
          {"country_code", "FRA"},
          {"nationality", "FRA"},
          {"birth_date", "06.12.1965"},
          {"sex", "F"}}},
    };
    // Each reader meets a zone of its own side's type: one sign set and an estimation of 2, above
    // the threshold of 1. A failed composite or an expiry of fillers still gives all fields, the
    // latter an empty validity_date; the French card rows have no validity_date key.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SOrvMRZReader reader(true, c.docType);
        const FrameOutcome outcome = read(reader, stacked(c.lines));
        EXPECT_EQ(outcome.signsFound, 1);
        EXPECT_EQ(outcome.estimation, 2);
        EXPECT_GT(outcome.estimation, reader.estimationThreshold);
        EXPECT_EQ(reader.fieldsResult->fieldsInformation, c.expected);
    }
}

TEST_F(SOrvMRZReaderTest, ZoneOfAnotherTypeIsReadButNotCounted) {
    struct Case {
        const char* name;
        std::string docType;
        Lines lines;
        std::optional<std::string> mrzType;  // what the reader wrote; nothing when no zone was read
    } cases[] = {
        {"passport on an identity card side", "ID", zones::icaoPassport, "P"},
        {"TD2 document typed I<", "ID", zones::icaoTravelDocument, "I"},
        {"TD1 card typed I<", "ID", zones::icaoCard, "I"},
        {"identity card on a residence permit side", "IR", zones::germanCard, "ID"},
        {"French card on a passport side: its lines are padded out of shape", "P", zones::frenchCard,
         std::nullopt},
        {"card on a passport side", "P", zones::germanCard, std::nullopt},
        {"passport with a wrong document number check digit",
         "P",
         {zones::icaoPassport[0], "L898902C37UTO7408122F1204159ZE184226B<<<<<10"},
         std::nullopt},
    };
    // A zone of another type is parsed and its mrz_type written, with estimation 0. When the lines
    // do not parse, as with a card's 30-character lines padded to 44 on the passport side, or a
    // passport whose number check fails, no field is written.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SOrvMRZReader reader(true, c.docType);
        const FrameOutcome outcome = read(reader, stacked(c.lines));
        EXPECT_EQ(outcome.signsFound, 1);
        EXPECT_EQ(outcome.estimation, 0);
        EXPECT_EQ(reader.fieldsResult->getFieldInfoByKey("mrz_type"), c.mrzType);
        if (!c.mrzType) {
            EXPECT_EQ(reader.fieldsResult->getFieldsSize(), 0);
        }
    }
}

TEST_F(SOrvMRZReaderTest, KeepsLinesLongEnoughWithEnoughFillers) {
    struct Case {
        const char* name;
        std::string line;
        bool candidate;
    } cases[] = {
        {"28 characters", "ABCDEFGHIJKLMNOPQRSTUVWXY<<<", false},
        {"28 characters, all fillers", std::string(28, '<'), false},
        {"29 characters, three fillers", "ABCDEFGHIJKLMNOPQRSTUVWXYZ<<<", true},
        {"30 characters, two fillers", "ABCDEFGHIJKLMNOPQRSTUVWXYZ12<<", false},
        {"counted after dropping blanks and punctuation", "ABCDEFGHIJ KLMNOPQRST, UVWXY.<<<", false},
        {"lower case counts once upper-cased", "abcdefghijklmnopqrstuvwxyz<<<", true},
        {"accents are dropped by the recognizer: base letters count",
         "\xC3\x89\xC3\x89\xC3\x89"
         "DEFGHIJKLMNOPQRSTUVWXYZ<<<",
         true},
        {"letters of other scripts do not count",
         "\xCE\xA9\xCE\xA9\xCE\xA9"
         "DEFGHIJKLMNOPQRSTUVWXYZ<<<",
         false},
        // Lines whose optional data took every filler.
        {"full TD1 second line", "8501013M3001018BEL85010112345", false},
        {"full TD1 second line, 30 characters", "8501013M3001018BEL850101123457", true},
        {"full TD2 second line",
         "AB12345675ROU8501013M30010181234567"
         "4",
         true},
        {"full TD3 second line, read with blanks", "L898902C36 UTO7408122F1204159 ZE184226B1234510", true},
        {"full line with too few digits", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", false},
        {"exact length but punctuation read", "8501013M3001018BEL8501011234.57", false},
    };
    // The table expects a candidate, once blanks and punctuation are dropped and letters
    // upper-cased, to have at least 29 characters with three fillers, or else an exact zone
    // length, enough digits and no punctuation read. Accented letters count by their base letter,
    // other scripts not at all. The first line always qualifies, so one more candidate gives one
    // sign set and two kept lines.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SOrvMRZReader reader(true, "ID");
        const FrameOutcome outcome = read(reader, {{zones::germanCard[0], lineBox(0)}, {c.line, lineBox(1)}});
        EXPECT_EQ(outcome.signsFound, c.candidate ? 1 : 0);
        EXPECT_EQ(reader.valideLines.size(), c.candidate ? 2u : 1u);
    }
}

// Only the P reader pads short lines with fillers to 44 characters: the 41-character line gains
// three fillers there, stays as read on the ID side, and a 51-character line keeps its length.
TEST_F(SOrvMRZReaderTest, PadsPassportLinesOnly) {
    const std::string line41 = "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<";
    SOrvMRZReader passport(false, "P");
    read(passport, {{line41, lineBox(0)}, {line41, lineBox(1)}});
    ASSERT_EQ(passport.valideLines.size(), 2u);
    EXPECT_EQ(passport.valideLines[0]->value, line41 + "<<<");

    SOrvMRZReader card(true, "ID");
    read(card, {{line41, lineBox(0)}, {line41, lineBox(1)}});
    ASSERT_EQ(card.valideLines.size(), 2u);
    EXPECT_EQ(card.valideLines[0]->value, line41);

    // Longer lines are never cut.
    SOrvMRZReader longLines(false, "P");
    read(longLines, {{line41 + std::string(10, '<'), lineBox(0)}, {line41, lineBox(1)}});
    EXPECT_EQ(longLines.valideLines[0]->value.size(), 51u);
}

TEST_F(SOrvMRZReaderTest, CleansRecognisedTextBeforeParsing) {
    // Both lines are upper-cased and stripped of blanks and the trailing dot before parsing, so
    // they read as the clean sample.
    SOrvMRZReader reader(false, "P");
    const FrameOutcome outcome =
        read(reader, {{"p<uto eriksson<<anna<maria<<<<<<<<<<<<<<<<<<<.", lineBox(0)},
                      {"L898902C3 6UTO 7408122 F 1204159 ZE184226B<<<<<10", lineBox(1)}});
    EXPECT_EQ(outcome.estimation, 2);
    EXPECT_EQ(reader.fieldsResult->getFieldInfoByKey("document_number"), "L898902C3");
    EXPECT_EQ(reader.fieldsResult->getFieldInfoByKey("last_name"), "ERIKSSON");
}

TEST_F(SOrvMRZReaderTest, ParsesTheLinesFromTheTopDown) {
    // Recognised bottom line first.
    SOrvMRZReader reader(true, "ID");
    // The lines come in any order; the reader sorts them by the tops of their boxes, so the third
    // line listed first still ends last.
    const FrameOutcome outcome = read(reader, {{zones::germanCard[2], lineBox(2)},
                                               {zones::germanCard[0], lineBox(0)},
                                               {zones::germanCard[1], lineBox(1)}});
    EXPECT_EQ(outcome.estimation, 2);
    EXPECT_EQ(reader.fieldsResult->getFieldInfoByKey("document_number"), "T22000129");
}

// Two pages in one frame, as two passports laid side by side on a table: a zone is read from the
// lines of one block only (stacked, starting at one left edge, of one length and spacing, nothing
// between them). A page whose zone is whole is read when the other's is not; two whole zones of two
// documents give nothing, and say so; two copies of one page are read as one.
TEST_F(SOrvMRZReaderTest, ReadsAZoneFromTheLinesOfOnePageOnly) {
    // Pages 600 pixels apart, lines 560 wide and 24 high, 36 apart.
    const auto line = [](const Lines& zone, std::size_t index, double left, double top) {
        // Lines of one page share a left edge and size and sit 36 pixels apart, the geometry of
        // one block.
        return RecognizedLine{zone[index], Rect{left, top + 36.0 * index, 560, 24}};
    };
    const auto page = [&](const Lines& zone, double left, double top) {
        return std::vector<RecognizedLine>{line(zone, 0, left, top), line(zone, 1, left, top)};
    };
    // Appends the second set after the first, so recognition order never groups lines by page.
    const auto both = [](std::vector<RecognizedLine> one, const std::vector<RecognizedLine>& other) {
        one.insert(one.end(), other.begin(), other.end());
        return one;
    };
    struct Case {
        const char* name;
        std::vector<RecognizedLine> lines;
        std::optional<std::string> number;  // the document number read; nothing when nothing is
        std::optional<std::string> surname;
        bool twoDocuments = false;
    } cases[] = {
        {"one page", page(zones::icaoPassport, 40, 100), "L898902C3", "ERIKSSON"},
        // Its second line between the other page's two by their tops.
        {"the right page's first line unread, the page half a line higher",
         both(page(zones::moroccanPassport, 40, 100), {line(zones::icaoPassport, 1, 640, 82)}), "UZ1234567",
         "ALAMI"},
        {"the left page's first line unread, the page half a line higher",
         both({line(zones::icaoPassport, 1, 40, 82)}, page(zones::moroccanPassport, 640, 100)), "UZ1234567",
         "ALAMI"},
        {"two whole pages at one height",
         both(page(zones::moroccanPassport, 40, 100), page(zones::icaoPassport, 640, 100)), std::nullopt,
         std::nullopt, true},
        {"two whole pages, the right one a line lower",
         both(page(zones::icaoPassport, 40, 100), page(zones::moroccanPassport, 640, 136)), std::nullopt,
         std::nullopt, true},
        {"two whole pages stacked",
         both(page(zones::icaoPassport, 40, 20), page(zones::moroccanPassport, 40, 200)), std::nullopt,
         std::nullopt, true},
        {"two copies of one page",
         both(page(zones::icaoPassport, 40, 100), page(zones::icaoPassport, 640, 100)), "L898902C3",
         "ERIKSSON"},
        {"a line of print between the zone's lines",
         {line(zones::icaoPassport, 0, 40, 100),
          {"PASSPORT", Rect{60, 122, 200, 10}},
          line(zones::icaoPassport, 1, 40, 106)},
         std::nullopt,
         std::nullopt},
        {"the second line starting 300 pixels further right",
         {line(zones::icaoPassport, 0, 40, 100), line(zones::icaoPassport, 1, 340, 100)},
         std::nullopt,
         std::nullopt},
    };
    // The flag is set only when two whole zones of different documents compete; identical copies
    // read once, and a broken block, with print between or a second line shifted 300 pixels, gives
    // nothing and no flag.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SOrvMRZReader reader(false, "P");
        const FrameOutcome outcome = read(reader, c.lines);
        EXPECT_EQ(outcome.estimation, c.number ? 2 : 0);
        EXPECT_EQ(reader.fieldsResult->getFieldInfoByKey("document_number"), c.number);
        EXPECT_EQ(reader.fieldsResult->getFieldInfoByKey("last_name"), c.surname);
        EXPECT_EQ(reader.twoDocumentsSeen, c.twoDocuments);
    }
}

TEST_F(SOrvMRZReaderTest, OneZoneLineIsNoDocument) {
    SOrvMRZReader reader(false, "P");
    // A lone zone line, and then no line, give no sign set; inferfieldsInfo called afterwards
    // returns 0 and writes no field.
    EXPECT_EQ(read(reader, {{zones::icaoPassport[1], lineBox(1)}}).signsFound, 0);
    EXPECT_EQ(read(reader, {}).signsFound, 0);
    // Asked to read anyway, it reads nothing rather than failing.
    EXPECT_EQ(reader.inferfieldsInfo(), 0);
    EXPECT_EQ(reader.fieldsResult->getFieldsSize(), 0);
}

TEST_F(SOrvMRZReaderTest, ReaderWithoutRecognizerFindsNothing) {
    SOrvMRZReader reader(false, "P");
    // With no recognizer, recognizeImage still calls its callback and reports 0 signs instead of
    // leaving it uncalled.
    reader.ocrEngine = nullptr;
    int signs = -1;
    reader.recognizeImage(blankFrame(64, 64), [&](int found) { signs = found; });
    EXPECT_EQ(signs, 0);
}

TEST_F(SOrvMRZReaderTest, RecognisesTheLowerHalfAndPlacesBoxesInTheWholeFrame) {
    SOrvMRZReader reader(false, "P");
    read(reader, stacked(zones::icaoPassport));
    // The recognizer got the frame's lower half; the boxes come back shifted by 360, so 150
    // becomes 510 and 195 becomes 555.
    EXPECT_EQ(recognizer->lastImageSize(), std::make_pair(kFrameWidth, kFrameHeight / 2));
    EXPECT_EQ(reader.drawingRect, (std::vector<Rect>{{200, 510, 880, 30}, {200, 555, 880, 30}}));
    // One zone height (75) around the zone, from y = 10 down.
    EXPECT_EQ(reader.docRect, (Rect{125, 10, 1030, 650}));
    EXPECT_FALSE(reader.crop(blankFrame(kFrameWidth, kFrameHeight)).empty());

    // A card read on three lines spans from the first to the third.
    SOrvMRZReader card(true, "ID");
    read(card, stacked(zones::germanCard));
    // Three lines span 510 to 630, a zone height of 120: x = 200−120 = 80, width = 880+240 = 1120,
    // bottom 750, height 740 from 10.
    EXPECT_EQ(card.docRect, (Rect{80, 10, 1120, 740}));

    // Near the frame's left edge the rectangle starts outside the frame; cropping clips it.
    SOrvMRZReader nearEdge(false, "P");
    read(nearEdge, {{zones::icaoPassport[0], lineBox(0, 20)}, {zones::icaoPassport[1], lineBox(1, 20)}});
    // 20−75 = −55; cropping clips at the frame's edge and keeps 1030−55 = 975 pixels of width.
    EXPECT_EQ(nearEdge.docRect.x, -55);
    EXPECT_EQ(nearEdge.crop(blankFrame(kFrameWidth, kFrameHeight)).width(), 975);
}

// The two named zones lie on opposite sides of the date line, so a date passed through local time
// would move a day in one of them; the birth date must read alike there and in UTC. TZ is restored
// afterwards, unset if it was unset, so later tests see the original zone.
TEST_F(SOrvMRZReaderTest, DatesDoNotShiftWithTheTimeZone) {
    const char* previous = std::getenv("TZ");
    const std::string saved = previous ? previous : "";
    for (const char* zone : {"Pacific/Kiritimati", "Pacific/Pago_Pago", "UTC"}) {
        setenv("TZ", zone, 1);
        tzset();
        SOrvMRZReader reader(true, "IR");
        read(reader, stacked(zones::residencePermit));
        EXPECT_EQ(reader.fieldsResult->getFieldInfoByKey("birth_date"), "15.01.1990") << zone;
    }
    if (previous) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

TEST(SOrvMRZReaderSettings, InstalledSettingsForEachSide) {
    // A default reader serves the P side with 44-character lines and faceNotIn false; the IR
    // reader built with true has nbrChar 0 and faceNotIn true. Both use a threshold of 1, which a
    // matching zone's estimation of 2 passes.
    const SOrvMRZReader byDefault;
    EXPECT_EQ(byDefault.docID, "P");
    EXPECT_EQ(byDefault.nbrChar, 44);
    EXPECT_FALSE(byDefault.faceNotIn);
    EXPECT_EQ(byDefault.estimationThreshold, 1);
    EXPECT_EQ(byDefault.fieldsCount, 8);

    const SOrvMRZReader back(true, "IR");
    EXPECT_EQ(back.docID, "IR");
    EXPECT_EQ(back.nbrChar, 0);
    EXPECT_TRUE(back.faceNotIn);
    EXPECT_EQ(back.estimationThreshold, 1);
}

}  // namespace
}  // namespace orvid
