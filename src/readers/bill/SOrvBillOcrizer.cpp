#include "readers/bill/SOrvBillOcrizer.h"

#include <set>

#include "platform/base/Unicode.h"
#include "readers/bill/BillLydec.h"
#include "readers/bill/BillOnee.h"
#include "readers/bill/BillRedal.h"
#include "readers/bill/BillText.h"
#include "readers/bill/BillerContacts.h"
#include "readers/bill/billIAM.h"
#include "readers/card/ReducedText.h"

namespace orvid {

namespace {

constexpr std::string_view kAddressSet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ()@,. ";
// A block needs two kept characters besides the blank that joins letters and digits.
constexpr std::size_t kMinimumBlockText = 3;
constexpr std::size_t kMinimumAddressLength = 4;

std::map<std::string, std::vector<std::string>> billerWords() {
    return {
        {"LYDEC", {"LYDEC", bill::kLydecPhone}},
        {"REDAL", {"REDAL", bill::kRedalPhone, bill::kRedalSecondPhone}},
        {"ONEE", {"ONEE", bill::kOneePhone}},
        {"IAM", {"TELECOM", "MAROC", "MANZIL"}},
    };
}

std::map<std::string, BillAnalyzerPtr> billerAnalysers() {
    return {
        {"LYDEC", std::make_shared<BillLydec>()},
        {"REDAL", std::make_shared<BillRedal>()},
        {"ONEE", std::make_shared<BillOnee>()},
        {"IAM", std::make_shared<billIAM>()},
    };
}

bool isBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool looksLikeCapitalI(char c) { return c == 'l' || c == '|' || c == '!'; }

// In a word printed in capitals the recognizer often reads the capital I as "l", "|" or "!"
// ("HASSAN Il", "ALAM!"); there it can only be an I. Words with other small letters are left.
std::string withCapitalIsRestored(std::string text) {
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find_first_of(" \n", start);
        if (end == std::string::npos) end = text.size();
        bool capitals = false, small = false;
        for (std::size_t i = start; i < end; ++i) {
            capitals = capitals || isUpper(text[i]);
            small = small || (isLower(text[i]) && text[i] != 'l');
        }
        if (capitals && !small)
            for (std::size_t i = start; i < end; ++i)
                if (looksLikeCapitalI(text[i])) text[i] = 'I';
        start = end + 1;
    }
    return text;
}

// A title's period read as a comma in a blurred address ("M," for "M.") is stored as the period
// printed, in capitals as stored.
std::string withTitlesMended(const std::string& address) {
    static const std::set<std::string> titles{"M", "MR", "MME", "MLLE"};
    std::string out;
    for (std::size_t start = 0; start <= address.size();) {
        std::size_t end = address.find(' ', start);
        if (end == std::string::npos) end = address.size();
        std::string word = address.substr(start, end - start);
        if (word.size() > 1 && word.back() == ',' && titles.contains(word.substr(0, word.size() - 1)))
            word.back() = '.';
        if (start > 0) out += ' ';
        out += word;
        start = end + 1;
    }
    return out;
}

}  // namespace

SOrvBillOcrizer::SOrvBillOcrizer() : iKeyValue(billerWords()), factures(billerAnalysers()) {
    estimationThreshold = 1;
    fieldsCount = 1;
    faceNotIn = true;
}

SOrvBillOcrizer::~SOrvBillOcrizer() = default;

const std::vector<std::string>& SOrvBillOcrizer::billerOrder() {
    static const std::vector<std::string> order{"LYDEC", "REDAL", "ONEE", "IAM"};
    return order;
}

bool SOrvBillOcrizer::isGenericWord(const std::string& word) { return word == "MAROC" || word == "TELECOM"; }

void SOrvBillOcrizer::flush() {
    IdentityOcrizer::flush();
    detected_key.clear();
}

void SOrvBillOcrizer::recognizeImage(const Image& inputImage, std::function<void(int)> completion) {
    if (!ocrEngine) {  // a reader its manager has let go
        completion(processCheck);
        return;
    }
    const double width = inputImage.width(), height = inputImage.height();
    std::weak_ptr<bool> alive = alive_;
    ocrEngine->recognizeBlocks(
        inputImage, [this, alive, width, height, completion = std::move(completion)](OrvTextLines blocks) {
            // A reader replaced while its frame was being recognised reads nothing from it.
            completion(alive.lock() ? findBiller(blocks, width, height) : 0);
        });
}

int SOrvBillOcrizer::findBiller(const OrvTextLines& blocks, double imageWidth, double imageHeight) {
    if (blocks.empty()) return processCheck;
    temp_rect = Rect{};
    // Later hits replace earlier ones, but a generic word never replaces a biller's own word.
    bool ownWordSeen = false;
    for (const auto& block : blocks) {
        if (!block) continue;
        const BillText text(block->value);
        if (text.size() >= kMinimumBlockText) valideLines.push_back(block);
        for (const auto& biller : billerOrder()) {
            auto words = iKeyValue.find(biller);
            if (words == iKeyValue.end()) continue;
            for (const auto& word : words->second) {
                if (!text.contains(word)) continue;
                processCheck = 1;
                temp_rect = Rect{0, 0, imageWidth, imageHeight};
                const bool generic = isGenericWord(word);
                if (generic && ownWordSeen) continue;
                detected_key = biller;
                ownWordSeen = ownWordSeen || !generic;
            }
        }
    }
    return processCheck;
}

int SOrvBillOcrizer::inferfieldsInfo() {
    processCheck = 1;
    if (detected_key.size() > 1 && getAddress()) {
        processCheck = 2;
        docRect = temp_rect;
    }
    return processCheck;
}

bool SOrvBillOcrizer::getAddress() {
    fieldsResult->addFieldInfo("bill", detected_key);
    auto analyser = factures.find(detected_key);
    if (analyser == factures.end() || !analyser->second) return false;
    const OrvTextLinePtr line = analyser->second->didAddressFound(valideLines);
    if (!line || unicode::graphemeCount(line->value) < kMinimumAddressLength) return false;
    const std::string address =
        withTitlesMended(card::ReducedText::of(withCapitalIsRestored(line->value), true, kAddressSet).text());
    // A block of punctuation alone keeps nothing: that is no address.
    if (isBlank(address)) return false;
    fieldsResult->addFieldInfo("address", address);
    drawingRect.push_back(line->bounds);
    return true;
}

}  // namespace orvid
