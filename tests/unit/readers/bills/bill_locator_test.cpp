#include <set>

#include <gtest/gtest.h>

#include "BillTestSupport.h"
#include "readers/bill/BillAnalyzerInterface.h"
#include "readers/bill/BillLydec.h"
#include "readers/bill/BillOnee.h"
#include "readers/bill/BillRedal.h"
#include "readers/bill/billIAM.h"

namespace orvid {
namespace {

using billtest::asLines;
using billtest::Block;

// A small table for the placement rules: one word per position.
class MarkerAnalyzer : public BillAnalyzerInterface {
public:
    KeywordTable surround_KeyWord() const override {
        return {{"top", {{0, {"HEAD"}}}}, {"bottom", {{0, {"FOOT"}}}}, {"left", {{0, {"LABEL"}}}}};
    }
};

// The positions of the analyser's table for which the text is a keyword line.
std::set<std::string> positionsOf(const BillAnalyzerInterface& analyser, const std::string& text) {
    std::set<std::string> positions;
    for (const auto& [position, groups] : analyser.surround_KeyWord())
        for (const auto& [number, words] : groups)
            if (analyser.containsMustKeywords(BillText(text), words)) positions.insert(position);
    return positions;
}

TEST(BillLocatorRules, GroupNeedsItsOnlyWordOrAnyTwoOfItsWords) {
    const BillAnalyzerInterface analyser;
    struct Case {
        const char* text;
        std::vector<std::string> keys;
        bool match;
    };
    const Case cases[] = {
        {"FACTURE D'ELECTRICITE", {"FACTURE", "ELECTRICITE"}, true},
        {"Electricite - facture", {"FACTURE", "ELECTRICITE"}, true},
        {"FACTURE", {"FACTURE", "ELECTRICITE"}, false},
        {"FACTURE FACTURE", {"FACTURE", "MANZIL"}, false},  // one word twice is still one word
        {"CLIENT", {"CLIENT"}, true},
        {"Date limite", {"DATE", "LIMITE", "PAIEMENT"}, true},
        {"Date", {"DATE", "LIMITE", "PAIEMENT"}, false},
        {"votre agence", {"VOTRE", "AGENCE"}, true},
        {"", {"CLIENT"}, false},
        {"CLIENT", {}, false},
        // telephone numbers: the digits of the block read together
        {"Tel 05 22 31 20 20", {"0522312020"}, true},
        {"Tel 05-22-31-20-20 / fax 05 22 31 20 21", {"0522312020"}, true},
        {"Tel 05 22 31 20 21", {"0522312020"}, false},
        // web and e-mail pieces keep their own punctuation as an edge
        {"www.lydec.ma", {"WWW.", "LYDEC"}, true},
        {"contact@lydec.co.ma", {"CONTACT@", "LYDEC", "CO.MA"}, true},
        // a keyword counts only as a whole word, so an address is not taken for a heading
        {"Residence Plateau, route nationale 1",
         {"OFFICE", "NATIONAL", "ELECTRICITE", "EAU", "POTABLE"},
         false},
        {"de l'Eau Potable", {"OFFICE", "NATIONAL", "ELECTRICITE", "EAU", "POTABLE"}, true},
        {"FACTUREMANZIL", {"FACTURE", "MANZIL"}, false},
        {"Facture-Manzil", {"FACTURE", "MANZIL"}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(analyser.containsMustKeywords(BillText(c.text), c.keys), c.match) << c.text;
}

// A blurred frame misreads a letter of a long label; one letter in six is forgiven, in a whole word
// and for keywords of letters only.
TEST(BillLocatorRules, LongLetterKeywordForgivesOneMisreadLetterInSix) {
    struct Case {
        const char* text;
        const char* keyword;
        bool found;
    };
    const Case cases[] = {
        {"Destinataie", "DESTINATAIRE", true},            // lost
        {"DESTlNATAlRE", "DESTINATAIRE", true},           // two substituted in twelve letters
        {"Destinatiare", "DESTINATAIRE", true},           // swapped letters are two edits
        {"Dcstnataie", "DESTINATAIRE", false},            // three in twelve
        {"Facture d'electriciite", "ELECTRICITE", true},  // added
        {"FACTUPE", "FACTURE", true},
        {"Cliemt N 123", "CLIENT", true},
        {"Clien", "CLIENT", true},
        {"FACTUPF", "FACTURE", false},
        {"Cleint", "CLIENT", false},
        {"Clientele", "CLIENT", false},
        // under six letters only the exact word
        {"Lundl au samedi", "LUNDI", false},
        {"L'EAX", "EAU", false},
        {"Votre agense", "AGENCE", true},
        {"Votrf agence", "VOTRE", false},
        // still a whole word: a near match inside a longer word is no keyword
        {"PREFACTUPE", "FACTURE", false},
        {"NOCLIENT", "CLIENT", false},
        {"Refacture 12", "FACTURE", false},
        // digits and punctuated keywords stay exact
        {"Tel 05 22 31 20 2", "0522312020", false},
        {"Tel 05 22 31 20 21", "0522312020", false},
        {"Contact : Lydec", "CONTACT@", false},
    };
    for (const auto& c : cases) EXPECT_EQ(BillText(c.text).containsWord(c.keyword), c.found) << c.text;
}

TEST(BillLocatorRules, PositionTestsAreStrictAndNeedAKeywordBox) {
    const BillAnalyzerInterface analyser;
    const Rect keyword{100, 100, 100, 20};  // x 100..200, y 100..120
    struct Case {
        const char* position;
        Rect candidate;
        std::vector<Rect> boxes;
        bool placed;
    };
    const Case cases[] = {
        {"top", {300, 121, 50, 10}, {keyword}, true},
        {"top", {300, 120, 50, 10}, {keyword}, false},  // touching the keyword's bottom edge
        {"top", {300, 130, 50, 10}, {keyword, {0, 125, 10, 10}}, false},
        {"top", {300, 130, 50, 10}, {}, false},
        {"bottom", {300, 80, 50, 19.5}, {keyword}, true},
        {"bottom", {300, 80, 50, 20}, {keyword}, false},
        {"bottom", {300, 80, 50, 10}, {}, false},
        {"left", {201, 100, 50, 20}, {keyword}, true},
        {"left", {190, 100, 50, 20}, {keyword}, false},  // same row, starts before the label ends
        {"left", {200, 100, 50, 20}, {keyword}, false},
        {"left", {300, 100, 50, 20}, {}, false},
        {"right", {300, 300, 50, 20}, {keyword}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(analyser.checkPosition(c.position, c.candidate, c.boxes), c.placed)
            << c.position << " " << c.candidate.x << "," << c.candidate.y;
}

TEST(BillLocatorRules, AddressIsTheLongestBlockInsideEveryKeywordBound) {
    const MarkerAnalyzer analyser;
    const std::vector<Block> page = {
        {"HEAD", 300, 0, 200, 20},
        {"LABEL", 0, 50, 100, 20},
        {"SHORT ONE", 150, 50, 200, 20},
        {"THE LONGER BLOCK", 150, 80, 200, 20},
        {"SAME LENGTH BLCK", 150, 110, 200, 20},
        {"A MUCH LONGER BLOCK ON THE LEFT SIDE", 0, 80, 90, 20},
        {"FOOT", 0, 200, 100, 20},
    };
    const OrvTextLines lines = asLines(page);
    auto answer = analyser.didAddressFound(lines);
    EXPECT_EQ(answer, lines[3]) << answer->value;  // the block itself; the earlier of two equal lengths

    // Every position needs a keyword block in the frame.
    auto noFoot = asLines(billtest::without(page, "FOOT"));
    EXPECT_EQ(analyser.didAddressFound(noFoot)->value, "");
    EXPECT_EQ(analyser.didAddressFound(noFoot)->bounds, Rect{});

    EXPECT_EQ(analyser.didAddressFound({})->value, "");
    EXPECT_EQ(BillAnalyzerInterface().didAddressFound(lines)->value, "");  // no table, no keyword block
}

TEST(BillLocatorRules, KeywordBlockInTheAddressAreaIsNeverTheAnswerAndStillBounds) {
    const MarkerAnalyzer analyser;
    const std::vector<Block> page = {
        {"HEAD", 300, 0, 200, 20},
        {"LABEL", 0, 50, 100, 20},
        {"12 RUE DES ECOLES", 150, 50, 200, 20},
        {"A LONG HEAD LINE IN THE MIDDLE", 150, 80, 300, 20},
        {"20000 CASABLANCA", 150, 110, 200, 20},
        {"FOOT", 0, 200, 100, 20},
    };
    const OrvTextLines lines = asLines(page);
    // The middle "HEAD" block is a top keyword block: only blocks below it remain.
    EXPECT_EQ(analyser.didAddressFound(lines), lines[4]);
    // Lower case is matched after upper-casing.
    auto lower = page;
    lower[3].text = "a long head line in the middle";
    EXPECT_EQ(analyser.didAddressFound(asLines(lower))->value, "20000 CASABLANCA");
}

// A printed address the recognizer cut into one block per line is read whole; a field printed
// under it a wider gap away, a block starting elsewhere or one outside the area stays apart.
TEST(BillLocatorRules, AddressRejoinsItsLinesCutIntoBlocks) {
    const MarkerAnalyzer analyser;
    const std::vector<Block> frame = {
        {"HEAD", 300, 0, 200, 20},
        {"LABEL", 0, 50, 100, 20},
        {"12 RUE DES ECOLES 20000 CASABLANCA", 150, 100, 300, 40},  // two lines, 20 high each
        {"FOOT", 0, 300, 100, 20},
    };
    struct Case {
        std::vector<Block> extra;
        std::string address;
        Rect box;
    };
    const Case cases[] = {
        {{{"M. ALAMI", 150, 75, 120, 20}}, "M. ALAMI 12 RUE DES ECOLES 20000 CASABLANCA", {150, 75, 300, 65}},
        {{{"APPT 3", 152, 144, 80, 20}}, "12 RUE DES ECOLES 20000 CASABLANCA APPT 3", {150, 100, 300, 64}},
        {{{"M. ALAMI", 150, 56, 120, 20}, {"RES. NOUR", 150, 78, 120, 20}},  // a chain of lines
         "M. ALAMI RES. NOUR 12 RUE DES ECOLES 20000 CASABLANCA",
         {150, 56, 300, 84}},
        {{{"TOURNEE 12", 150, 147, 120, 20}}, "12 RUE DES ECOLES 20000 CASABLANCA", {150, 100, 300, 40}},
        {{{"M. ALAMI", 135, 75, 140, 20}}, "M. ALAMI 12 RUE DES ECOLES 20000 CASABLANCA", {135, 75, 315, 65}},
        {{{"M. ALAMI", 120, 75, 140, 20}}, "12 RUE DES ECOLES 20000 CASABLANCA", {150, 100, 300, 40}},
        {{{"REF 4455", 400, 75, 120, 20}}, "12 RUE DES ECOLES 20000 CASABLANCA", {150, 100, 300, 40}},
        {{{"OVERLAPPING", 150, 130, 120, 20}}, "12 RUE DES ECOLES 20000 CASABLANCA", {150, 100, 300, 40}},
        {{{"OVER THE FOOT", 150, 142, 120, 170}}, "12 RUE DES ECOLES 20000 CASABLANCA", {150, 100, 300, 40}},
        {{{"HEAD OFFICE", 150, 75, 120, 20}}, "12 RUE DES ECOLES 20000 CASABLANCA", {150, 100, 300, 40}},
    };
    for (const auto& c : cases) {
        const auto answer = analyser.didAddressFound(asLines(billtest::with(frame, c.extra)));
        EXPECT_EQ(answer->value, c.address) << c.extra.front().text;
        EXPECT_EQ(answer->bounds, c.box) << c.extra.front().text;
    }
    // Nothing joined: the block itself is the answer.
    const OrvTextLines lines = asLines(frame);
    EXPECT_EQ(analyser.didAddressFound(lines), lines[2]);
}

TEST(BillerTables, KeywordLinesOfEachBiller) {
    const billIAM iam;
    const BillRedal redal;
    const BillOnee onee;
    const BillLydec lydec;
    using P = std::set<std::string>;
    struct Case {
        const BillAnalyzerInterface* analyser;
        const char* text;
        P positions;
    };
    const Case cases[] = {
        {&iam, "Facture", {}},
        {&iam, "Facture Manzil", {"top"}},
        {&iam, "Facture du mois", {"left"}},
        {&iam, "Date", {}},
        {&iam, "Date limite", {"left"}},
        {&iam, "Date debut", {"bottom"}},
        {&iam, "Montant HT", {"bottom"}},
        {&iam, "Groupement de factures", {"left"}},
        {&iam, "MAROC TELECOM", {"top"}},
        {&redal, "Allo 05 37 20 20 80", {"top"}},
        {&redal, "05-37-20-20-20", {"top"}},
        {&redal, "Index", {}},
        {&redal, "Nouvel index", {"bottom"}},
        {&redal, "Ancien index", {"bottom"}},
        {&redal, "Page 1/2", {"bottom"}},
        {&redal, "Du lundi au samedi", {"top"}},
        {&redal, "Electricite", {"left"}},
        {&redal, "Eau potable", {}},
        {&onee, "Office", {}},
        {&onee, "Office National", {"left"}},
        {&onee, "de l'eau potable", {"left"}},
        {&onee, "Electricite Eau", {"left"}},
        {&onee, "relationclient@onee.ma", {"left"}},
        {&onee, "Destinataire", {"top"}},
        {&onee, "Facture electricite", {"bottom"}},
        {&onee, "Lieu de consommation", {"bottom"}},
        {&onee, "Lot Plateau, route Nationale 4", {}},
        {&lydec, "FACTURE", {}},
        {&lydec, "FACTURE D'ELECTRICITE", {"top"}},
        {&lydec, "Centre de relation", {"top"}},
        {&lydec, "05 22 31 20 20", {}},  // one word of a four-word group
        {&lydec, "Clientele 05 22 31 20 20", {"top"}},
        {&lydec, "AVIS DE FACTURATION", {"bottom"}},
        {&lydec, "Periode de consommation", {"bottom"}},
    };
    for (const auto& c : cases) EXPECT_EQ(positionsOf(*c.analyser, c.text), c.positions) << c.text;
}

TEST(BillerTables, EachBillerFindsTheAddressOnItsBill) {
    const billIAM iam;
    const BillRedal redal;
    const BillOnee onee;
    const BillLydec lydec;
    struct Case {
        const BillAnalyzerInterface* analyser;
        std::vector<Block> page;
        std::string addressStart;  // "" when no address is found
    };
    auto addresseeless = billtest::without(billtest::oneeBill(), "Destinataire");
    auto oneeBelowHeading = billtest::oneeBill();
    oneeBelowHeading.push_back({"M. KARIMI YOUSSEF, ANCIENNE ADRESSE : 3 RUE X, KENITRA", 650, 500, 500, 25});
    auto oneePlateau = billtest::oneeBill();
    for (auto& block : oneePlateau)
        if (block.text.starts_with("M. KARIMI"))
            block.text = "RESIDENCE PLATEAU / ROUTE NATIONALE 4 / 14000 KENITRA";
    auto oneeBlurredHeading = billtest::oneeBill();
    for (auto& block : oneeBlurredHeading)
        if (block.text == "Destinataire") block.text = "Destinataie";
    auto iamServiceRight = billtest::with(billtest::iamBill(), {{"Service client 24/7", 700, 150, 200, 20}});
    auto redalPageAtTop = billtest::with(billtest::redalBill(), {{"Page 1/2", 1000, 10, 100, 25}});
    const Case cases[] = {
        {&lydec, billtest::lydecBill(), "M. ALAMI"},
        {&redal, billtest::redalBill(), "MME BENNANI"},
        {&onee, billtest::oneeBill(), "M. KARIMI"},
        {&iam, billtest::iamBill(), "M. MOHAMED ALAMI 12 RUE DES FLEURS"},
        {&onee, addresseeless, ""},
        {&onee, oneeBlurredHeading, "M. KARIMI"},
        {&onee, oneeBelowHeading,
         "M. KARIMI YOUSSEF LOT"},                  // a longer block below the bill heading is not taken
        {&onee, oneePlateau, "RESIDENCE PLATEAU"},  // its words are no office keywords
        {&iam, iamServiceRight, ""},   // a "left" label right of the address leaves nothing to its right
        {&redal, redalPageAtTop, ""},  // a page number above everything is a "bottom" word
        {&lydec, billtest::redalBill(), ""},
    };
    for (const auto& c : cases) {
        const std::string value = c.analyser->didAddressFound(asLines(c.page))->value;
        if (c.addressStart.empty()) EXPECT_EQ(value, "");
        else EXPECT_TRUE(value.starts_with(c.addressStart)) << value;
    }
}

}  // namespace
}  // namespace orvid
