#pragma once
#include <memory>
#include <string>

#include "recognition/checkerObject.h"

namespace orvid {

// Base of the frame checks. A check watches one condition frame by frame and fires once the
// condition has held, without a frame that ends the run, for longer than its threshold in seconds;
// firing starts the timing anew. The base condition never holds, so a plain check never fires.
// Not safe for simultaneous use: the OCR context calls its checks one at a time.
class ocrChecker {
public:
    ocrChecker();
    explicit ocrChecker(double with);
    virtual ~ocrChecker() = default;

    std::string checkerId = "00";
    double negativeCounter = 0;   // seconds the condition has held in the current run
    double thresholdCounter = 0;  // fires when negativeCounter exceeds it
    std::string checkMessage;     // the warning handed on when it fires
    double beginDate = 0;         // start of the current run on CheckClock; 0: no run

    // True when the frame shows the check's condition; no side effect.
    virtual bool isValid(const checkerObject& checkObject) const;
    // Times one frame: a frame with the condition extends the run, one without ends it.
    virtual void checkFrame(const checkerObject& check);
    // True (and the timing restarted) when the condition has held longer than the threshold.
    virtual bool checkStatus();
    // What is handed on when the check fires: its message, which a check may complete with what it
    // found on the frames.
    virtual std::string warningText() const;

protected:
    // The shared timing. With pauseWithoutDocument, a frame showing no document neither extends
    // nor ends the run.
    void timeFrame(const checkerObject& check, bool pauseWithoutDocument);
    // checkMessage = the first text of this check in the session's language, else "".
    void lookUpMessage();
};

using ocrCheckerPtr = std::shared_ptr<ocrChecker>;

}  // namespace orvid
