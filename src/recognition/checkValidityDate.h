#pragma once
#include "recognition/ocrChecker.h"

namespace orvid {

// Check "06": the validity date read in the frame is today or already past.
class checkValidityDate : public ocrChecker {
public:
    checkValidityDate();
    explicit checkValidityDate(double with);
    std::string fildsId = "validity_date";

    bool isValid(const checkerObject& checkObject) const override;
};

}  // namespace orvid
