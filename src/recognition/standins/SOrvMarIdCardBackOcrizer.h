#pragma once
#include "recognition/IdentityOcrizer.h"

namespace orvid {
// Until the real reader is part of the build: the Moroccan identity card back reader with its constants and
// constructor, reading nothing. The inline namespace keeps it apart from the real class's symbols.
inline namespace standins {

class SOrvMarIdCardBackOcrizer : public IdentityOcrizer {
public:
    SOrvMarIdCardBackOcrizer() {
        estimationThreshold = 6;
        fieldsCount = 8;
        faceNotIn = true;
    }
};

}  // namespace standins
}  // namespace orvid
