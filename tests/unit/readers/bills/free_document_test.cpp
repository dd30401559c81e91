/*
 * Tests freeDocOcrizer, which takes one of six country keyword lists by its exact constructor key
 * and counts a frame as found when a recognised line contains one of those keywords. Matching
 * ignores case, accents, spaces and apostrophes, and a keyword also matches inside a longer word,
 * but not across two lines. No fields are ever stored; only the count and a document rectangle
 * with a 5 px margin on the top and left come out. The last test runs the reader through
 * ocrizationManager, where one match makes the frame both read and detected.
 */
#include <gtest/gtest.h>

#include "BillTestSupport.h"
#include "readers/free/freeDocOcrizer.h"
#include "recognition/ocrizationManager.h"

namespace orvid {
namespace {

using billtest::Block;
using billtest::readFrame;

// Recognised lines, one block each, stacked down a card at 10 px/mm.
std::vector<Block> card(const std::vector<std::string>& lines) {
    std::vector<Block> blocks;
    // The first block lands at y 70 and each following one is 50 px lower, so recognised lines
    // never overlap.
    double y = 20;
    for (const auto& text : lines) blocks.push_back({text, 40, y += 50, 500, 30});
    return blocks;
}

TEST(FreeDocumentReader, SettingsAndKeywordLists) {
    freeDocOcrizer plain;
    EXPECT_EQ(plain.estimationThreshold, 0);
    EXPECT_EQ(plain.fieldsCount, 0);
    // faceNotIn is false for these documents, unlike for bills.
    EXPECT_FALSE(plain.faceNotIn);  // the front shows the holder's photo
    EXPECT_TRUE(plain.countryKeys.empty());
    EXPECT_EQ(plain.countryListKeys.size(), 6u);

    using Keys = std::vector<std::string>;
    EXPECT_EQ(freeDocOcrizer("id_deu").countryKeys,
              (Keys{"bundesrepublik", "deutschland", "germany", "personalausweis"}));
    EXPECT_EQ(freeDocOcrizer("rid_deu").countryKeys, (Keys{"Aufenthaltstitel"}));
    EXPECT_EQ(freeDocOcrizer("id_bel").countryKeys,
              (Keys{"belgium", "belgique", "identitycard", "cartedidentite"}));
    EXPECT_EQ(freeDocOcrizer("id_esp").countryKeys, (Keys{"espana"}));
    EXPECT_EQ(freeDocOcrizer("rid_bel").countryKeys, (Keys{"sejour"}));
    EXPECT_EQ(freeDocOcrizer("rid_esp").countryKeys, (Keys{"sejour"}));
    // A key must equal a list name exactly: "rid_fra" and "id_ita" have no list, and neither do a
    // bare prefix, an empty key or the upper-case "ID_DEU".
    for (const char* key : {"rid_fra", "id_ita", "id_", "", "ID_DEU"})
        EXPECT_TRUE(freeDocOcrizer(key).countryKeys.empty()) << key;
}

TEST(FreeDocumentReader, RecognisesFrontsByTheirCountryKeywords) {
    struct Case {
        const char* listKey;
        std::vector<std::string> lines;
        int found;
    };
    // "CARTE D'IDENTITÉ" matches "cartedidentite" once spaces, the apostrophe and the accent are
    // removed, and "AUFENTHALTSTITEL" matches "Aufenthaltstitel", so case is ignored on both
    // sides.
    const Case cases[] = {
        {"id_deu", {"BUNDESREPUBLIK DEUTSCHLAND", "PERSONALAUSWEIS", "IDENTITY CARD"}, 1},
        {"id_deu", {"Name/Surname", "MUSTERMANN", "Personalausweis"}, 1},
        {"id_deu", {"REPUBLIQUE FRANCAISE", "CARTE NATIONALE D'IDENTITE"}, 0},
        {"id_deu", {"XXGERMANYXX"}, 1},  // inside a longer word
        {"rid_deu", {"AUFENTHALTSTITEL"}, 1},
        {"rid_deu", {"PERSONALAUSWEIS"}, 0},
        {"id_bel", {"BELGIQUE BELGIE BELGIEN BELGIUM"}, 1},
        {"id_bel", {"CARTE D'IDENTITÉ", "IDENTITEITSKAART"}, 1},
        {"id_bel", {"CARTE D", "IDENTITE"}, 0},  // a keyword split over two lines
        {"id_esp", {"REINO DE ESPAÑA", "DOCUMENTO NACIONAL DE IDENTIDAD"}, 1},
        {"id_esp", {"DOCUMENTO NACIONAL DE IDENTIDAD"}, 0},
        {"rid_bel", {"TITRE DE SÉJOUR"}, 1},
        {"rid_esp", {"TITRE DE SEJOUR"}, 1},  // the same keyword as the Belgian one
        {"rid_esp", {"PERMISO DE RESIDENCIA"}, 0},
        {"id_ita", {"REPUBBLICA ITALIANA", "CARTA DI IDENTITA", "GERMANY"}, 0},
        {"rid_fra", {"TITRE DE SEJOUR"}, 0},
        {"id_deu", {}, 0},
    };
    for (const auto& c : cases) {
        freeDocOcrizer reader(c.listKey);
        const auto outcome = readFrame(reader, card(c.lines), 856, 540);
        EXPECT_EQ(outcome.signsFound, c.found)
            << c.listKey << " " << (c.lines.empty() ? "" : c.lines.front());
        EXPECT_EQ(outcome.estimation, c.found) << c.listKey;
        // A match only sets the count: signsFound and estimation are 1 or 0 together, and no field
        // is ever added.
        EXPECT_TRUE(reader.fieldsResult->fieldsInformation.empty());
    }
    freeDocOcrizer plain;
    // A reader built without a key has an empty list, so even a German heading finds nothing.
    EXPECT_EQ(readFrame(plain, card({"BUNDESREPUBLIK DEUTSCHLAND"}), 856, 540).signsFound, 0);
}

TEST(FreeDocumentReader, DocumentRectangleLeavesAMarginTopAndLeft) {
    for (const auto& lines : {std::vector<std::string>{"DEUTSCHLAND"}, std::vector<std::string>{"nothing"},
                              std::vector<std::string>{}}) {
        freeDocOcrizer reader("id_deu");
        readFrame(reader, card(lines), 1000, 600);
        // The rectangle does not depend on the text: in a 1000 x 600 frame it starts at 5,5 and
        // measures 995 x 595, whether a keyword matched, another line was read or nothing was.
        EXPECT_EQ(reader.docRect, (Rect{5, 5, 995, 595}));
        const Image side = reader.crop(billtest::blankPage(1000, 600));
        EXPECT_EQ(side.width(), 995);
        EXPECT_EQ(side.height(), 595);
    }
}

TEST(FreeDocumentReader, ManagerCountsOneKeywordAsRead) {
    struct Case {
        const char* listKey;
        std::vector<std::string> lines;
        bool read;
    };
    const Case cases[] = {
        {"id_esp", {"ESPANA", "ESPANA", "ESPANA"}, true},
        {"id_bel", {"CARTE D'IDENTITE"}, true},
        {"id_bel", {"KINGDOM"}, false},
    };
    for (const auto& c : cases) {
        auto manager = std::make_shared<ocrizationManager>(3);
        auto reader = std::make_shared<freeDocOcrizer>(c.listKey);
        reader->ocrEngine = billtest::engineReading(card(c.lines));
        manager->configureEngine(reader);
        // configureEngine copies the reader's false faceNotIn.
        EXPECT_FALSE(manager->isFaceNotIn);
        bool done = false, readable = false, detected = false;
        manager->imageDidReady(billtest::blankPage(856, 540),
                               [&](bool isOcr, bool isDoc, FieldsInformationPtr fields) {
                                   readable = isOcr;
                                   detected = isDoc;
                                   // Even a read frame hands back an empty field list.
                                   EXPECT_TRUE(fields->fieldsInformation.empty());
                                   done = true;
                               });
        ASSERT_TRUE(dispatch::MainQueue::shared().runUntil([&] { return done; }, std::chrono::seconds(10)));
        EXPECT_EQ(readable, c.read) << c.listKey;
        EXPECT_EQ(detected, c.read) << c.listKey;
    }
}

}  // namespace
}  // namespace orvid
