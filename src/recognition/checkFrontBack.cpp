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
    if (!checkObject.isDocDetected || !checkObject.isOcr) return false;
    if (!checkObject.docResult || !checkObject.infoFields) return false;
    const auto front = checkObject.docResult->getFieldInfoByKey(FrontFildsId);
    const auto back = checkObject.infoFields->getFieldInfoByKey(BackFildsId);
    if (!front || !back) return false;
    return !unicode::canonicallyEqual(*front, *back);
}

}  // namespace orvid
