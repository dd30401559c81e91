#pragma once
#include <string>

#include "orvid/FieldsInformation.h"

namespace orvid {

// What tells one document from another in its readings: its number (a zone's document number, a
// card's printed number) and the names it prints (the holder's, the parents' on a card's back).
// Frames misread letters, so values that differ by a few letters name one document: a number
// within a quarter of its characters (JA765432 read YA765432), a name within a third (MOHAMMED read
// MO AMMES). A number its check digit confirms is misread in one place at most (a G read 6 leaves
// the digit holding), so two confirmed numbers further apart name two documents.
class DocumentIdentity {
public:
    // Whether two readings of one side show two documents: their numbers differ beyond a misread,
    // or, where they give no number to compare, every name both give does. Readings that give
    // nothing to compare name one document.
    static bool namesAnotherDocument(const FieldsInformation& one, const FieldsInformation& other);
    // Whether two readings of one printed number cannot be one number misread.
    static bool numbersDiffer(const std::string& one, const std::string& other);
    // The same for two numbers their check digits confirm.
    static bool confirmedNumbersDiffer(const std::string& one, const std::string& other);
};

}  // namespace orvid
