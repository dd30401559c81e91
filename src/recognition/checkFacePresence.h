#pragma once
#include "recognition/ocrChecker.h"

namespace orvid {

// Check "01": a document whose side carries a photo, but no face found in the frame.
// Frames without a document pause its run instead of ending it.
class checkFacePresence : public ocrChecker {
public:
    checkFacePresence();
    explicit checkFacePresence(double with);

    bool isValid(const checkerObject& checkObject) const override;
    void checkFrame(const checkerObject& check) override;
};

}  // namespace orvid
