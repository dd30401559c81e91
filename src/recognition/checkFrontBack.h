#pragma once
#include "recognition/ocrChecker.h"

namespace orvid {

// Check "04": the number read on the back differs from the one read on the finished front.
class checkFrontBack : public ocrChecker {
public:
    checkFrontBack();
    explicit checkFrontBack(double with);
    std::string FrontFildsId = "cin_id";
    std::string BackFildsId = "cin_id_back";

    bool isValid(const checkerObject& checkObject) const override;
};

}  // namespace orvid
