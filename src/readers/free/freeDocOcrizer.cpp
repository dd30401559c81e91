#include "readers/free/freeDocOcrizer.h"

#include "readers/card/ReducedText.h"

namespace orvid {

namespace {

constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";
// The side image starts this far inside the frame's left and top edges.
constexpr double kMargin = 5;

std::map<std::string, std::vector<std::string>> keywordLists() {
    return {
        {"id_deu", {"bundesrepublik", "deutschland", "germany", "personalausweis"}},
        {"rid_deu", {"Aufenthaltstitel"}},
        {"id_bel", {"belgium", "belgique", "identitycard", "cartedidentite"}},
        {"rid_bel", {"sejour"}},
        {"id_esp", {"espana"}},
        {"rid_esp", {"sejour"}},
    };
}

}  // namespace

freeDocOcrizer::freeDocOcrizer() : countryListKeys(keywordLists()) {
    estimationThreshold = 0;
    fieldsCount = 0;
    faceNotIn = false;
}

freeDocOcrizer::freeDocOcrizer(const std::string& countryDoc) : freeDocOcrizer() {
    auto list = countryListKeys.find(countryDoc);
    if (list != countryListKeys.end()) countryKeys = list->second;
}

freeDocOcrizer::~freeDocOcrizer() = default;

void freeDocOcrizer::recognizeImage(const Image& inputImage, std::function<void(int)> completion) {
    processCheck = 0;
    const double width = inputImage.width(), height = inputImage.height();
    if (!ocrEngine) {  // a reader its manager has let go
        completion(findKeywords({}, width, height));
        return;
    }
    ocrEngine->setAnchors(countryKeys);  // a frame holding them all is recognised without a second look
    std::weak_ptr<bool> alive = alive_;
    ocrEngine->recognize(
        inputImage, [this, alive, width, height, completion = std::move(completion)](OrvTextLines lines) {
            // A reader replaced while its frame was being recognised reads nothing from it.
            completion(alive.lock() ? findKeywords(lines, width, height) : 0);
        });
}

int freeDocOcrizer::findKeywords(const OrvTextLines& lines, double imageWidth, double imageHeight) {
    for (const auto& line : lines) {
        if (!line) continue;
        // Blanks and apostrophes go, so "carte d'identite" reads "cartedidentite".
        const std::string text = card::ReducedText::lowerKept(line->value, kLetters);
        for (const auto& keyword : countryKeys) {
            const std::string word = card::ReducedText::lowerKept(keyword, kLetters);
            if (!word.empty() && text.find(word) != std::string::npos) {
                processCheck = 1;
                break;
            }
        }
    }
    docRect = Rect{kMargin, kMargin, imageWidth - kMargin, imageHeight - kMargin};
    return processCheck;
}

int freeDocOcrizer::inferfieldsInfo() { return processCheck; }

}  // namespace orvid
