/*
 * Check "11" fires while frames show no document. The default threshold is 5; the other
 * constructor takes the threshold from its argument.
 */
#include "recognition/checkDocumentDetection.h"

namespace orvid {

checkDocumentDetection::checkDocumentDetection() {
    checkerId = "11";
    thresholdCounter = 5;
    lookUpMessage();
}

checkDocumentDetection::checkDocumentDetection(double with) : ocrChecker(with) {
    checkerId = "11";
    lookUpMessage();
}

bool checkDocumentDetection::isValid(const checkerObject& checkObject) const {
    return !checkObject.isDocDetected;
}

}  // namespace orvid
