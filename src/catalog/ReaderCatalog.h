#pragma once
#include "recognition/IdentityOcrizer.h"
#include "recognition/ReaderChoice.h"

namespace orvid {

// The system's own readers, one per reader choice. It sits above recognition, mrz and readers so
// that none of them needs to know the others: an OCR context is given makeReader as its factory.
class ReaderCatalog {
public:
    // The reader a choice stands for, newly built; the base reader (which never finds a
    // document) for Kind::none.
    static IdentityOcrizerPtr makeReader(const ReaderChoice& choice);
};

}  // namespace orvid
