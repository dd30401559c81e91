#pragma once
#include <string>

#include "recognition/IdentityOcrizer.h"

namespace orvid {
// Until the real reader is part of the build: the machine-readable zone reader with its constants
// and constructor, reading nothing. The inline namespace keeps it apart from the real class's symbols.
inline namespace standins {

class SOrvMRZReader : public IdentityOcrizer {
public:
    SOrvMRZReader() : SOrvMRZReader(false, "") {}
    // docType: "P" (passport), "ID" (identity card) or "IR" (residence permit).
    SOrvMRZReader(bool faceNone, std::string docType) : docID(std::move(docType)) {
        estimationThreshold = 1;
        fieldsCount = 8;
        faceNotIn = faceNone;
        nbrChar = docID == "P" ? 44 : 0;
    }

    std::string docID;
    int nbrChar = 44;
};

}  // namespace standins
}  // namespace orvid
