#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "orvid/FieldsInformation.h"

namespace orvid {

// How the readings a side kept settle its fields.
//
// A value a check digit confirms settles the field at once: the confirmed value most like the
// other readings' values (the earliest on ties). Any other field settles only when its readings
// agree (isClearMajority): enough of them give the same value, and they are at least two thirds of
// the readings that give the field a value (a reading that lacks the field, holds it empty or saw
// it cut short gives none). A zone's names agree letter by letter (LetterVote), a field printed
// over several lines agrees line by line, each line among the readings that reach it, once enough
// readings give it: on what they all agree on (a line that merely lost a letter of another
// reading's does not vote), else on what the first run of readings agreed on while no other line
// is read as often. Any other field settles on the first run of
// readings, from the first `from` on, that agrees on it: readings kept after do not unsettle it. A value that
// fails its own check digit is misread, and its reading gives no value. A field whose readings give values
// without agreeing is in doubt, never guessed.
class FieldConsensus {
public:
    // Readings that must give the same value or line before it is settled (the side's quota when
    // the service asks for fewer readings), and the same letter of a value settled letter by
    // letter: two readings rarely make the very same slip over a whole value, but letter by
    // letter a value has as many places for two of them to.
    static constexpr std::size_t kAgreeing = 2;
    static constexpr std::size_t kAgreeingByLetter = 3;

    struct Rules {
        std::size_t agreeing = kAgreeing;
        std::size_t agreeingByLetter = kAgreeingByLetter;
        std::size_t from = 3;  // the side's quota
        // A frame loses a printed line far more often than it makes one up, so the last line the
        // readings reach is taken for a multi-line value's end only once this many readings give
        // the field; 0 takes it now (no more frames will come).
        std::size_t linesEndAfter = 0;
    };

    struct Settlement {
        FieldsInformationPtr settled = std::make_shared<FieldsInformation>();  // values only
        std::vector<std::string> inDoubt;  // fields read differently, in key order
    };

    static Settlement settle(const std::vector<FieldsInformationPtr>& readings, const Rules& rules);
};

}  // namespace orvid
