#pragma once
#include "recognition/IdentityOcrizer.h"

namespace orvid {
// Until the real reader is part of the build: the Moroccan identity card front reader with its constants and
// constructor, reading nothing. The inline namespace keeps it apart from the real class's symbols.
inline namespace standins {

class SOrvMarIdCardFrontOcrizer : public IdentityOcrizer {
public:
    SOrvMarIdCardFrontOcrizer() {
        estimationThreshold = 5;
        fieldsCount = 8;
        faceNotIn = false;
    }
};

}  // namespace standins
}  // namespace orvid
