#pragma once
#include "recognition/ocrChecker.h"

namespace orvid {

// Check "11": no document in the frame.
class checkDocumentDetection : public ocrChecker {
public:
    checkDocumentDetection();
    explicit checkDocumentDetection(double with);

    bool isValid(const checkerObject& checkObject) const override;
};

}  // namespace orvid
