#pragma once
#include "recognition/IdentityOcrizer.h"

namespace orvid {
// Until the real reader is part of the build: the Ivorian identity card front reader with its constants and
// constructor, reading nothing. The inline namespace keeps it apart from the real class's symbols.
inline namespace standins {

class SOrvCIIdCardFrontOcrizer : public IdentityOcrizer {
public:
    SOrvCIIdCardFrontOcrizer() {
        estimationThreshold = 9;
        fieldsCount = 10;
        faceNotIn = false;
    }
};

}  // namespace standins
}  // namespace orvid
