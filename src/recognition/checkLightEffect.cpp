/*
 * Check "13" fires on a detected document that was not read well enough. Frames without a document
 * pause its timing, and the default threshold is 5.
 */
#include "recognition/checkLightEffect.h"

namespace orvid {

checkLightEffect::checkLightEffect() {
    checkerId = "13";
    thresholdCounter = 5;
    lookUpMessage();
}

checkLightEffect::checkLightEffect(double with) : ocrChecker(with) {
    checkerId = "13";
    lookUpMessage();
}

bool checkLightEffect::isValid(const checkerObject& checkObject) const {
    return checkObject.isDocDetected && !checkObject.isOcr;
}

void checkLightEffect::checkFrame(const checkerObject& check) { timeFrame(check, true); }

}  // namespace orvid
