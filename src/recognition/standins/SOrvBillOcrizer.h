#pragma once
#include "recognition/IdentityOcrizer.h"

namespace orvid {
// Until the real reader is part of the build: the utility bill reader with its constants and
// constructor, reading nothing. The inline namespace keeps it apart from the real class's symbols.
inline namespace standins {

class SOrvBillOcrizer : public IdentityOcrizer {
public:
    SOrvBillOcrizer() {
        estimationThreshold = 1;
        fieldsCount = 1;
        faceNotIn = true;
    }
};

}  // namespace standins
}  // namespace orvid
