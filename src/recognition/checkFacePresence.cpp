/*
 * Check "01" fires on a detected document whose side carries a photo but where no face was found.
 * The default threshold is 7.
 */
#include "recognition/checkFacePresence.h"

namespace orvid {

checkFacePresence::checkFacePresence() {
    checkerId = "01";
    thresholdCounter = 7;
    lookUpMessage();
}

checkFacePresence::checkFacePresence(double with) : ocrChecker(with) {
    checkerId = "01";
    lookUpMessage();
}

bool checkFacePresence::isValid(const checkerObject& checkObject) const {
    return checkObject.isFaceEmpty && checkObject.isFaceDoc && checkObject.isDocDetected;
}

// Passing true makes frames without a document leave the run's timing untouched.
void checkFacePresence::checkFrame(const checkerObject& check) { timeFrame(check, true); }

}  // namespace orvid
