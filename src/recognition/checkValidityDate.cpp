#include "recognition/checkValidityDate.h"

#include "platform/base/CalendarDate.h"

namespace orvid {

checkValidityDate::checkValidityDate() {
    checkerId = "06";
    thresholdCounter = 5;
    lookUpMessage();
}

checkValidityDate::checkValidityDate(double with) : ocrChecker(with) {
    checkerId = "06";
    lookUpMessage();
}

bool checkValidityDate::isValid(const checkerObject& checkObject) const {
    if (!checkObject.isDocDetected || !checkObject.isOcr || !checkObject.infoFields) return false;
    const auto value = checkObject.infoFields->getFieldInfoByKey(fildsId);
    if (!value) return false;
    std::string digits;
    for (char c : *value)
        if (c >= '0' && c <= '9') digits += c;
    // A document is no longer valid from the first moment of its validity day: compare calendar
    // days, so neither the time zone nor the local calendar can shift the answer.
    const auto validity = CalendarDate::parseDayMonthYear(digits);
    return validity && *validity <= CalendarDate::today();
}

}  // namespace orvid
