#pragma once
// Recognised blocks standing for real bills and card fronts, a recognizer that reports them, and
// one frame read through a reader the way the pipeline drives it.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/image/Image.h"
#include "platform/queue/MainQueue.h"
#include "platform/text/TextRecognizer.h"
#include "recognition/IdentityOcrizer.h"
#include "recognition/OrvTextLine.h"
#include "recognition/orvOcrEngine.h"

namespace orvid::billtest {

// One recognised block as the recognizer reports it: text as printed (" / " marks a line break
// inside the block) and its box in page pixels (x, y, width, height).
struct Block {
    std::string text;
    double x, y, w, h;
};

// The block as the recognizer reports it: its text split at the breaks into lines stacked
// evenly in the block's box.
inline RecognizedBlock recognizedBlock(const Block& b) {
    RecognizedBlock block{b.text, Rect{b.x, b.y, b.w, b.h}, {}};
    for (std::size_t at = block.text.find(" / "); at != std::string::npos; at = block.text.find(" / ", at))
        block.text.replace(at, 3, "\n");
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = block.text.find('\n', start)) != std::string::npos; start = end + 1)
        parts.push_back(block.text.substr(start, end - start));
    parts.push_back(block.text.substr(start));
    const double lineHeight = b.h / static_cast<double>(parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i)
        block.lines.push_back({parts[i], Rect{b.x, b.y + lineHeight * double(i), b.w, lineHeight}});
    return block;
}

// Reports the same blocks for every image.
class BlockRecognizer : public TextRecognizer {
public:
    explicit BlockRecognizer(std::vector<Block> blocks) : blocks_(std::move(blocks)) {}

    std::optional<std::vector<RecognizedBlock>> process(const Image&) override {
        std::vector<RecognizedBlock> out;
        for (const auto& b : blocks_) out.push_back(recognizedBlock(b));
        return out;
    }

private:
    std::vector<Block> blocks_;
};

inline Image blankPage(int width, int height) {
    return Image(width, height, 3,
                 std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height) * 3, 255));
}

// A recognizer wrapper that reads the given blocks from every image.
inline std::shared_ptr<orvOcrEngine> engineReading(std::vector<Block> blocks) {
    return std::make_shared<orvOcrEngine>(std::make_shared<BlockRecognizer>(std::move(blocks)));
}

// The blocks as the recognizer wrapper hands them to a bill reader (diacritics folded, line
// breaks turned into blanks).
inline OrvTextLines asLines(const std::vector<Block>& blocks) {
    return engineReading(blocks)->recognizeBlocksNow(blankPage(1, 1));
}

struct FrameOutcome {
    int signsFound = -1;  // what recognizeImage completed with
    int estimation = 0;   // what inferfieldsInfo returned (0 when it was not asked)
};

// flush, recognise through the reader's own wrapper (completing on the main queue, pumped here),
// then the field pass when the reader found a sign of its document.
inline FrameOutcome readFrame(IdentityOcrizer& reader, const std::vector<Block>& blocks, int width = 1240,
                              int height = 1754) {
    reader.ocrEngine = engineReading(blocks);
    reader.flush();
    FrameOutcome outcome;
    bool completed = false;
    reader.recognizeImage(blankPage(width, height), [&](int signs) {
        outcome.signsFound = signs;
        completed = true;
    });
    EXPECT_TRUE(dispatch::MainQueue::shared().runUntil([&] { return completed; }, std::chrono::seconds(10)));
    if (outcome.signsFound >= 1) outcome.estimation = reader.inferfieldsInfo();
    return outcome;
}

inline std::map<std::string, std::string> fieldsOf(const IdentityOcrizer& reader) {
    return reader.fieldsResult->fieldsInformation;
}

inline std::vector<Block> with(std::vector<Block> blocks, const std::vector<Block>& extra) {
    blocks.insert(blocks.end(), extra.begin(), extra.end());
    return blocks;
}

inline std::vector<Block> without(std::vector<Block> blocks, const std::string& text) {
    std::erase_if(blocks, [&](const Block& b) { return b.text == text; });
    return blocks;
}

// Bills on an A4 page at 150 dpi (1240 x 1754), one per biller, each with its biller's words, the
// keyword blocks around the address, the address and a shorter block that also lies in the
// address area.

inline std::vector<Block> lydecBill() {
    return {
        {"LYDEC", 80, 60, 200, 50},
        {"FACTURE D'ÉLECTRICITÉ ET D'EAU", 400, 70, 600, 40},
        {"www.lydec.ma / contact@lydec.co.ma", 400, 120, 600, 60},
        {"Centre de Relation Clientèle : 05 22 31 20 20", 400, 190, 600, 30},
        {"Client N° 1234567", 80, 260, 300, 30},
        {"M. ALAMI MOHAMED / 12 RUE IBN BATOUTA / 20000 CASABLANCA", 600, 260, 500, 90},
        {"AVIS DE FACTURATION", 80, 500, 400, 40},
        {"Période de consommation : 01/2025 - 02/2025", 80, 560, 700, 30},
        {"Lydec SA, 48 rue Mohamed Diouri, Casablanca, MAROC", 80, 1650, 900, 30},
    };
}
inline const char* kLydecAddress = "M. ALAMI MOHAMED 12 RUE IBN BATOUTA 20000 CASABLANCA";

inline std::vector<Block> redalBill() {
    return {
        {"REDAL", 60, 40, 200, 50},
        {"Du lundi au samedi de 8h à 16h", 700, 40, 450, 25},
        {"Dépannage 24h/24", 700, 70, 300, 25},
        {"Allo : 05 37 20 20 80", 700, 100, 350, 25},
        {"Numéro client 600123456", 60, 300, 300, 25},
        {"Date limite de paiement 15/06/2025", 60, 330, 350, 25},
        {"Total à payer 345,20 DH", 60, 360, 300, 25},
        {"Électricité", 60, 390, 150, 25},
        {"MME BENNANI SAIDA / 7 AV HASSAN II APT 3 / 10000 RABAT", 500, 300, 450, 80},
        {"Tournée 12 - 0456", 500, 390, 200, 25},
        {"Eau et assainissement", 60, 600, 400, 25},
        {"Compteur N° 123456", 60, 640, 300, 25},
        {"Consommation", 60, 680, 250, 25},
        {"Nouvel index 1234 Ancien index 1200", 400, 680, 500, 25},
        {"Page 1/2", 1000, 1700, 100, 25},
    };
}
inline const char* kRedalAddress = "MME BENNANI SAIDA 7 AV HASSAN II APT 3 10000 RABAT";

inline std::vector<Block> oneeBill() {
    return {
        {"ONEE", 60, 30, 150, 50},
        {"Office National de l'Électricité et de l'Eau Potable", 60, 90, 500, 25},
        {"Votre agence : Kenitra Centre", 60, 130, 400, 25},
        {"E-mail : relationclient@onee.ma", 60, 160, 400, 25},
        {"Destinataire", 650, 200, 200, 25},
        {"M. KARIMI YOUSSEF / LOT AL WAHDA N° 45 / 14000 KENITRA", 650, 235, 450, 80},
        {"Réf. 4455667", 650, 330, 250, 25},
        {"Lieu de consommation : Kenitra", 60, 420, 500, 25},
        {"Facture d'électricité", 60, 460, 400, 25},
    };
}
inline const char* kOneeAddress = "M. KARIMI YOUSSEF LOT AL WAHDA N 45 14000 KENITRA";

inline std::vector<Block> iamBill() {
    return {
        {"MAROC TELECOM", 50, 30, 300, 25},
        {"Facture Manzil", 50, 60, 250, 25},
        {"Client", 50, 150, 120, 20},
        {"Date limite de paiement", 50, 180, 200, 20},
        {"M. MOHAMED ALAMI", 300, 150, 250, 20},
        {"12 RUE DES FLEURS 20000 CASABLANCA", 300, 175, 350, 20},
        {"Date début 01/05/2024", 50, 300, 200, 20},
        {"Date fin 31/05/2024", 300, 300, 200, 20},
        {"Abonnement", 50, 330, 150, 20},
        {"Montant DH HT", 300, 330, 150, 20},
    };
}
// The name line and the street line, printed as one paragraph in two blocks, read together.
inline const char* kIamAddress = "M. MOHAMED ALAMI 12 RUE DES FLEURS 20000 CASABLANCA";

}  // namespace orvid::billtest
