/*
 * Base frame check. timeFrame measures how long isValid has held, and checkStatus reports once
 * that time exceeds thresholdCounter and restarts the run. The base isValid never fires.
 */
#include "recognition/ocrChecker.h"

#include "core/OrvIdSession.h"
#include "core/orvIdParams.h"
#include "recognition/CheckClock.h"

namespace orvid {

ocrChecker::ocrChecker() = default;

ocrChecker::ocrChecker(double with) : thresholdCounter(with) {}

bool ocrChecker::isValid(const checkerObject&) const { return false; }

void ocrChecker::checkFrame(const checkerObject& check) { timeFrame(check, false); }

void ocrChecker::timeFrame(const checkerObject& check, bool pauseWithoutDocument) {
    const double now = CheckClock::now();
    // The run starts before the condition is looked at, so a paused run counts from its first frame.
    if (beginDate == 0) beginDate = now;
    if (isValid(check)) {
        // Example: a run begun at 10.0 and seen at 16.2 holds 6.2, which exceeds a threshold of 5.
        negativeCounter = now - beginDate;
        return;
    }
    if (pauseWithoutDocument && !check.isDocDetected) return;
    negativeCounter = 0;
    beginDate = 0;
}

bool ocrChecker::checkStatus() {
    // The comparison is strict, so a time equal to the threshold does not fire yet.
    if (!(negativeCounter > thresholdCounter)) return false;
    beginDate = 0;
    negativeCounter = 0;
    return true;
}

std::string ocrChecker::warningText() const { return checkMessage; }

void ocrChecker::lookUpMessage() {
    // The message is emptied first, so missing texts leave it empty.
    checkMessage = "";
    auto texts =
        orvIdParams::shared().getCheckHmis("01", OrvIdSession::shared().appLanguage.get(), checkerId);
    if (texts && !texts->empty()) checkMessage = texts->front();
}

}  // namespace orvid
