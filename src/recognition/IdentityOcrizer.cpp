/*
 * Gives the base reader its defaults: a fresh engine and an empty result at construction, a flush
 * that resets the per-frame state, date tests through CalendarDate, and a recognition that finds
 * no sign of any document.
 */
#include "recognition/IdentityOcrizer.h"

#include "platform/base/CalendarDate.h"
#include "platform/base/Console.h"

namespace orvid {

IdentityOcrizer::IdentityOcrizer()
    : ocrEngine(std::make_shared<orvOcrEngine>()), fieldsResult(std::make_shared<FieldsInformation>()) {}

void IdentityOcrizer::buildModel() {}

// fieldsResult is replaced rather than cleared, so a caller still holding the previous pointer
// keeps that frame's values.
void IdentityOcrizer::flush() {
    valideLines.clear();
    iKeysRect.clear();
    processCheck = 0;
    fieldsResult = std::make_shared<FieldsInformation>();
    drawingRect.clear();
    docRect = Rect{};
    twoDocumentsSeen = false;
}

std::optional<std::string> IdentityOcrizer::valideDateString(const std::string& strDate) {
    auto date = CalendarDate::parseDayMonthYear(strDate);
    if (!date) return std::nullopt;
    return date->dotted();
}

bool IdentityOcrizer::isValideDate(const std::string& strDate) {
    return CalendarDate::parseDayMonthYear(strDate).has_value();
}

Image IdentityOcrizer::crop(const Image& docImage) { return docImage.crop(docRect); }

std::vector<std::string> IdentityOcrizer::getFieldsName() { return {}; }

// Completes at once with 0 signs, so a caller waiting on the completion gets its single answer and
// sees no document.
void IdentityOcrizer::recognizeImage(const Image&, std::function<void(int)> completion) {
    consoleLog("the recognize image attend to be overrided");
    completion(0);
}

int IdentityOcrizer::inferfieldsInfo() {
    processCheck = 0;
    consoleLog("the inferfieldsInfo attend to be overrided");
    return 0;
}

}  // namespace orvid
