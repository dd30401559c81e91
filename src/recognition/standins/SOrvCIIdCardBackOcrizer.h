#pragma once
#include "recognition/IdentityOcrizer.h"

namespace orvid {
// Until the real reader is part of the build: the Ivorian identity card back reader with its constants and
// constructor, reading nothing. The inline namespace keeps it apart from the real class's symbols.
inline namespace standins {

class SOrvCIIdCardBackOcrizer : public IdentityOcrizer {
public:
    SOrvCIIdCardBackOcrizer() {
        estimationThreshold = 5;
        fieldsCount = 6;
        faceNotIn = true;
    }
};

}  // namespace standins
}  // namespace orvid
