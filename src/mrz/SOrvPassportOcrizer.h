#pragma once
#include <functional>

#include "recognition/IdentityOcrizer.h"

namespace orvid {

// A passport reader that keeps the two widest recognised lines holding more than 42 zone
// characters and reads them as a two-line zone. It accepts only a passport zone whose personal
// number has its own check digit (TD3, not a visa) and writes no "mrz_type".
// Its boxes are given in the coordinates of the whole frame.
class SOrvPassportOcrizer : public IdentityOcrizer {
public:
    SOrvPassportOcrizer();

    void recognizeImage(const Image& inputImage, std::function<void(int)> completion) override;
    int inferfieldsInfo() override;
    virtual void getMrz();

private:
    void keepWidestLines(const OrvTextLines& lines);

    double frameHeight_ = 0;
};

}  // namespace orvid
