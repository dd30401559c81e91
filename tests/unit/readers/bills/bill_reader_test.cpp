/*
 * Tests SOrvBillOcrizer, which names a bill's biller from recognised text blocks and then finds
 * the addressee's address with that biller's analyser. Each test builds a frame from `Block`s,
 * runs it through `readFrame` and reads `signsFound` and `estimation` from the outcome, and the
 * "bill" and "address" fields through `fieldsOf`. Naming a biller gives one sign and one point of
 * estimation, and finding its address adds a second point. The last test runs the same reader
 * through ocrizationManager, where a known biller marks the frame as a document and a found
 * address marks it as read.
 */
#include <typeinfo>

#include <gtest/gtest.h>

#include "BillTestSupport.h"
#include "readers/bill/BillLydec.h"
#include "readers/bill/BillOnee.h"
#include "readers/bill/BillRedal.h"
#include "readers/bill/SOrvBillOcrizer.h"
#include "readers/bill/billIAM.h"
#include "recognition/ocrizationManager.h"

namespace orvid {
namespace {

using billtest::Block;
using billtest::fieldsOf;
using billtest::readFrame;
using Fields = std::map<std::string, std::string>;

const Rect kWholePage{0, 0, 1240, 1754};

// Every biller table must be present and every biller key must map to its own analyser class,
// since the address search is handed to `factures[detected_key]`.
TEST(BillReader, SettingsTablesAndAnalysers) {
    SOrvBillOcrizer reader;
    EXPECT_EQ(reader.estimationThreshold, 1);
    EXPECT_EQ(reader.fieldsCount, 1);
    EXPECT_TRUE(reader.faceNotIn);
    EXPECT_EQ(reader.detected_key, "");
    EXPECT_EQ(reader.temp_rect, Rect{});
    EXPECT_EQ(reader.iKeyValue.at("IAM"), (std::vector<std::string>{"TELECOM", "MAROC", "MANZIL"}));
    EXPECT_EQ(reader.iKeyValue.at("LYDEC").front(), "LYDEC");
    EXPECT_EQ(reader.iKeyValue.at("REDAL").size(), 3u);
    EXPECT_EQ(reader.iKeyValue.at("ONEE").size(), 2u);
    for (const auto& [biller, words] : reader.iKeyValue) {
        for (const auto& word : words) {
            // A keyword that starts with a digit is a telephone number and must have ten digits,
            // so that it can equal the digits of a printed number read together, as in "05 22 31
            // 20 20" read as 0522312020.
            const bool telephone = std::isdigit(static_cast<unsigned char>(word[0]));
            EXPECT_TRUE(!telephone || word.size() == 10u) << biller << " " << word;
        }
    }
    const auto& f = reader.factures;
    ASSERT_EQ(f.size(), 4u);
    // `typeid` on the dereferenced pointer gives the dynamic type, so this fails if the entry
    // holds a different analyser class, even one sharing the same base.
    EXPECT_EQ(typeid(*f.at("LYDEC")), typeid(BillLydec));
    EXPECT_EQ(typeid(*f.at("REDAL")), typeid(BillRedal));
    EXPECT_EQ(typeid(*f.at("ONEE")), typeid(BillOnee));
    EXPECT_EQ(typeid(*f.at("IAM")), typeid(billIAM));
}

TEST(BillReader, EachBillYieldsItsBillerAndAddress) {
    struct Case {
        std::vector<Block> page;
        const char* biller;
        const char* address;
        Rect addressBox;
    };
    const Case cases[] = {
        {billtest::lydecBill(), "LYDEC", billtest::kLydecAddress, {600, 260, 500, 90}},
        {billtest::redalBill(), "REDAL", billtest::kRedalAddress, {500, 300, 450, 80}},
        {billtest::oneeBill(), "ONEE", billtest::kOneeAddress, {650, 235, 450, 80}},
        {billtest::iamBill(), "IAM", billtest::kIamAddress, {300, 150, 350, 45}},
    };
    for (const auto& c : cases) {
        SOrvBillOcrizer reader;
        const auto outcome = readFrame(reader, c.page);
        EXPECT_EQ(outcome.signsFound, 1) << c.biller;
        // An estimation of 2 counts the biller plus the address, and the address box drawn is the
        // block the biller's analyser located.
        EXPECT_EQ(outcome.estimation, 2) << c.biller;
        EXPECT_EQ(fieldsOf(reader), (Fields{{"bill", c.biller}, {"address", c.address}}));
        // Once an address is read, docRect covers the whole frame.
        EXPECT_EQ(reader.docRect, kWholePage) << c.biller;
        EXPECT_EQ(reader.drawingRect, std::vector<Rect>{c.addressBox}) << c.biller;
    }
}

// A biller's own name or number decides over "MAROC", which nearly every Moroccan address holds,
// wherever the blocks stand; among own words the later block decides.
TEST(BillReader, BillerOwnWordsOutrankTheCountryName) {
    struct Case {
        std::vector<std::string> blocks;
        const char* biller;
    };
    const Case cases[] = {
        {{"Casablanca, MAROC"}, "IAM"},
        {{"LYDEC", "20000 Casablanca, MAROC"}, "LYDEC"},
        {{"20000 Casablanca, MAROC", "LYDEC"}, "LYDEC"},
        {{"Lydec SA, 48 rue Mohamed Diouri, Casablanca, MAROC"}, "LYDEC"},
        {{"Tel 05 22 31 20 20", "Maroc Telecom agences"}, "LYDEC"},  // the number printed in groups
        {{"Allo : 05-37-20-20-80, Rabat, Maroc"}, "REDAL"},
        {{"ONEE", "Kenitra, Maroc"}, "ONEE"},
        {{"MAROC TELECOM", "Facture Manzil"}, "IAM"},
        {{"Facture Manzil", "REDAL"}, "REDAL"},
    };
    for (const auto& c : cases) {
        std::vector<Block> page;
        double y = 40;
        // Each block is placed 60 px below the one before, starting at y 100, so every page has
        // the same layout and only the words differ.
        for (const auto& text : c.blocks) page.push_back({text, 80, y += 60, 600, 30});
        SOrvBillOcrizer reader;
        const auto outcome = readFrame(reader, page);
        EXPECT_EQ(outcome.signsFound, 1) << c.blocks.front();
        EXPECT_EQ(reader.detected_key, c.biller) << c.blocks.front();
        EXPECT_EQ(fieldsOf(reader).at("bill"), c.biller);
        // None of these blocks is a biller's keyword line, so no address can be bounded and only
        // the biller is counted.
        EXPECT_EQ(outcome.estimation, 1) << c.blocks.front();  // no keyword blocks, no address
        EXPECT_EQ(reader.docRect, Rect{});
        // With a biller but no address, docRect stays empty while temp_rect still takes the whole
        // frame.
        EXPECT_EQ(reader.temp_rect, kWholePage);
    }
}

// Both an empty frame and a bill heading with no biller word give no sign, no fields and a zero
// temp_rect.
TEST(BillReader, FrameWithoutBillerShowsNoDocument) {
    for (const auto& page :
         {std::vector<Block>{}, std::vector<Block>{{"FACTURE D'ELECTRICITE", 80, 60, 400, 30}}}) {
        SOrvBillOcrizer reader;
        const auto outcome = readFrame(reader, page);
        EXPECT_EQ(outcome.signsFound, 0);
        EXPECT_EQ(reader.detected_key, "");
        EXPECT_TRUE(fieldsOf(reader).empty());
        EXPECT_EQ(reader.temp_rect, Rect{});
    }
}

TEST(BillReader, KeepsBlocksWithTwoCharactersOrMore) {
    SOrvBillOcrizer reader;
    readFrame(reader, {{"LYDEC", 0, 0, 100, 20},
                       {"A", 0, 30, 10, 20},
                       {"7", 0, 60, 10, 20},
                       {"AB", 0, 90, 20, 20},
                       {"42", 0, 120, 20, 20},
                       {"--", 0, 150, 20, 20},
                       {"é.", 0, 180, 20, 20}});
    std::vector<std::string> kept;
    for (const auto& line : reader.valideLines) kept.push_back(line->value);
    // "A" and "7" are single characters and "--" is dropped as well; "é." is kept with its accent
    // removed.
    EXPECT_EQ(kept, (std::vector<std::string>{"LYDEC", "AB", "42", "e."}));
}

// The Lydec bill with its address block (and the shorter candidate) replaced.
std::vector<Block> lydecWithAddress(const std::string& address) {
    // The client number block is removed too, so the replacement printed at the usual address
    // place (600, 260) is the only candidate the Lydec table can pick.
    auto page = billtest::without(billtest::without(billtest::lydecBill(), "Client N° 1234567"),
                                  "M. ALAMI MOHAMED / 12 RUE IBN BATOUTA / 20000 CASABLANCA");
    page.push_back({address, 600, 260, 500, 90});
    return page;
}

TEST(BillReader, StoredAddressKeepsCapitalsDigitsAndAddressPunctuation) {
    struct Case {
        const char* printed;
        const char* stored;  // nullptr: no address
    };
    // Stored text is upper-cased with accents removed, and slashes become spaces. Quotes, '#',
    // '_', ':' and apostrophes are dropped, while commas, periods, parentheses and '@' stay. "12
    // R" has four characters and is kept, while "N°3" has only three and gives no address.
    const Case cases[] = {
        {"Résidence «Les Fleurs» / Appt #4, Bd d'Anfa (Casa) / contact: x_y@mail.ma",
         "RESIDENCE LES FLEURS APPT 4, BD DANFA (CASA) CONTACT XY@MAIL.MA"},
        {"12 R", "12 R"},
        // A capital I read as "l", "|" or "!" in a word of capitals; words in small letters keep theirs.
        {"MME BENNANI SAIDA / 7 AV HASSAN Il APT 3 / 10000 RABAT",
         "MME BENNANI SAIDA 7 AV HASSAN II APT 3 10000 RABAT"},
        {"M. MOHAMED ALAM! / RES. AL| / Villa Lamia, allee 2!",
         "M. MOHAMED ALAMI RES. ALI VILLA LAMIA, ALLEE 2"},
        // A title's period read as a comma; a comma after any other word is kept.
        {"M, ALAMI MOHAMED / 12 RUE IBN BATOUTA / 20000 CASABLANCA",
         "M. ALAMI MOHAMED 12 RUE IBN BATOUTA 20000 CASABLANCA"},
        {"Mme, Alami / Rue Ibnou Rochd", "MME. ALAMI RUE IBNOU ROCHD"},
        {"ALAMI, 4 RUE KIBNA", "ALAMI, 4 RUE KIBNA"},
        {"N°3", nullptr},          // three characters
        {"- - - - - -", nullptr},  // long enough, but nothing of it is kept
    };
    for (const auto& c : cases) {
        SOrvBillOcrizer reader;
        const auto outcome = readFrame(reader, lydecWithAddress(c.printed));
        EXPECT_EQ(outcome.signsFound, 1) << c.printed;
        if (c.stored) {
            EXPECT_EQ(outcome.estimation, 2) << c.printed;
            EXPECT_EQ(fieldsOf(reader), (Fields{{"bill", "LYDEC"}, {"address", c.stored}}));
        } else {
            // Without an address, estimation drops to the biller alone, nothing is drawn and
            // docRect stays empty.
            EXPECT_EQ(outcome.estimation, 1) << c.printed;
            EXPECT_EQ(fieldsOf(reader), (Fields{{"bill", "LYDEC"}})) << c.printed;
            EXPECT_TRUE(reader.drawingRect.empty());
            EXPECT_EQ(reader.docRect, Rect{});
        }
    }
}

TEST(BillReader, LydecBillWithoutBillingNoticeHasNoAddress) {
    // With both bottom keyword lines gone, the Lydec table has no "bottom" keyword block, so no
    // address can be bounded even though "LYDEC" still names the biller.
    auto page = billtest::without(billtest::without(billtest::lydecBill(), "AVIS DE FACTURATION"),
                                  "Période de consommation : 01/2025 - 02/2025");
    SOrvBillOcrizer reader;
    const auto outcome = readFrame(reader, page);
    EXPECT_EQ(outcome.estimation, 1);
    EXPECT_EQ(fieldsOf(reader), (Fields{{"bill", "LYDEC"}}));
}

TEST(BillReader, FlushForgetsTheBillerNotTheFrameRectangle) {
    SOrvBillOcrizer reader;
    readFrame(reader, billtest::lydecBill());
    // flush clears the biller, the kept lines, the fields and docRect, but keeps temp_rect from
    // the last frame.
    reader.flush();
    EXPECT_EQ(reader.detected_key, "");
    EXPECT_EQ(reader.temp_rect, kWholePage);
    EXPECT_EQ(reader.docRect, Rect{});
    EXPECT_TRUE(reader.valideLines.empty());
    EXPECT_TRUE(fieldsOf(reader).empty());
    // The next frame with blocks but no biller starts from the zero rectangle.
    readFrame(reader, {{"Quittance", 0, 0, 100, 20}});
    EXPECT_EQ(reader.temp_rect, Rect{});
}

// The pipeline's view: a frame shows a bill once the biller is known, is read once the address is.
TEST(BillReader, ManagerCountsBillerAsSeenAndAddressAsRead) {
    struct Case {
        std::vector<Block> page;
        bool readable, detected;
        std::size_t fields;
    };
    // The ONEE bill without its "Destinataire" heading still names the biller but has no address,
    // so it is detected but not readable and has a single field.
    const Case cases[] = {
        {billtest::redalBill(), true, true, 2},
        {billtest::lydecBill(), true, true, 2},
        {billtest::without(billtest::oneeBill(), "Destinataire"), false, true, 1},
        {{{"Quittance", 0, 0, 100, 20}}, false, false, 0},
    };
    for (const auto& c : cases) {
        auto manager = std::make_shared<ocrizationManager>(3);
        auto reader = std::make_shared<SOrvBillOcrizer>();
        // The reader's engine is set to return this page's blocks, so the blank image passed below
        // is read as that page.
        reader->ocrEngine = billtest::engineReading(c.page);
        manager->configureEngine(reader);
        // configureEngine copies the reader's faceNotIn, which is true for bills.
        EXPECT_TRUE(manager->isFaceNotIn);
        bool done = false, readable = false, detected = false;
        FieldsInformationPtr fields;
        manager->imageDidReady(billtest::blankPage(1240, 1754),
                               [&](bool isOcr, bool isDoc, FieldsInformationPtr f) {
                                   readable = isOcr;
                                   detected = isDoc;
                                   fields = std::move(f);
                                   done = true;
                               });
        // The callback is delivered on the main queue; runUntil pumps that queue until `done` is
        // set or ten seconds pass, so a callback that never arrives fails the test instead of
        // hanging it.
        ASSERT_TRUE(dispatch::MainQueue::shared().runUntil([&] { return done; }, std::chrono::seconds(10)));
        EXPECT_EQ(readable, c.readable);
        EXPECT_EQ(detected, c.detected);
        ASSERT_TRUE(fields);
        EXPECT_EQ(fields->fieldsInformation.size(), c.fields);
    }
}

}  // namespace
}  // namespace orvid
