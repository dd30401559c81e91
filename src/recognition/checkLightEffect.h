#pragma once
#include "recognition/ocrChecker.h"

namespace orvid {

// Check "13": a document in the frame that is not read well enough (glare, blur, poor light).
// Frames without a document pause its run instead of ending it.
class checkLightEffect : public ocrChecker {
public:
    checkLightEffect();
    explicit checkLightEffect(double with);

    bool isValid(const checkerObject& checkObject) const override;
    void checkFrame(const checkerObject& check) override;
};

}  // namespace orvid
