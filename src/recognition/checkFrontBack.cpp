/*
 * Compares the number in the finished sides' fields with the back's number read in this frame. It
 * remembers the last differing pair so that the warning can show both numbers.
 */
#include "recognition/checkFrontBack.h"

#include "platform/base/Unicode.h"

namespace orvid {

checkFrontBack::checkFrontBack() {
    checkerId = "04";
    thresholdCounter = 5;
    lookUpMessage();
}

checkFrontBack::checkFrontBack(double with) : ocrChecker(with) {
    checkerId = "04";
    lookUpMessage();
}

bool checkFrontBack::isValid(const checkerObject& checkObject) const {
    // A frame without a document or without a good enough reading never counts as a mismatch.
    if (!checkObject.isDocDetected || !checkObject.isOcr) return false;
    if (!checkObject.docResult || !checkObject.infoFields) return false;
    const auto front = checkObject.docResult->getFieldInfoByKey(FrontFildsId);
    const auto back = checkObject.infoFields->getFieldInfoByKey(BackFildsId);
    if (!front || !back) return false;
    return !unicode::canonicallyEqual(*front, *back);
}

void checkFrontBack::checkFrame(const checkerObject& check) {
    // The base timing runs on every frame. The pair is stored only on a mismatching frame, so the
    // text keeps the latest differing pair after the run resets.
    ocrChecker::checkFrame(check);
    if (!isValid(check)) return;
    lastFront_ = check.docResult->getFieldInfoByKey(FrontFildsId).value_or("");
    lastBack_ = check.infoFields->getFieldInfoByKey(BackFildsId).value_or("");
}

std::string checkFrontBack::warningText() const {
    // Before any mismatching frame has been seen, only the plain message is available.
    if (lastFront_.empty()) return checkMessage;
    return warningFor(lastFront_, lastBack_);
}

std::string checkFrontBack::warningFor(const std::string& front, const std::string& back) const {
    // Without a message, the numbers are never shown on their own.
    if (checkMessage.empty()) return checkMessage;
    return checkMessage + " (" + front + " \u2260 " + back + ")";
}

std::string checkFrontBack::difference(const std::string& front, const std::string& back) {
    return "the back's number \"" + back + "\" differs from the front's \"" + front + "\"";
}

std::optional<std::string> checkFrontBack::differenceOn(const checkerObject& checkObject) const {
    if (!isValid(checkObject)) return std::nullopt;
    return difference(checkObject.docResult->getFieldInfoByKey(FrontFildsId).value_or(""),
                      checkObject.infoFields->getFieldInfoByKey(BackFildsId).value_or(""));
}

}  // namespace orvid
