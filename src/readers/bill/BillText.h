#pragma once
#include <string>
#include <string_view>

#include "readers/card/ReducedText.h"

namespace orvid {

// The text of a recognised bill block as keywords are sought in it: upper-cased, its letters,
// ".", "@", "," and blanks in their order, then a blank, then all its digits run together. A
// telephone number printed in groups ("05 22 31 20 20") thus reads as one digit run.
class BillText {
public:
    // Built from a block's text as recognised (an already normalised text gives the same words).
    BillText(const std::string& recognised);  // implicit: a text stands for its normal form
    BillText(const char* recognised) : BillText(std::string(recognised)) {}

    // Letters part, one blank, digits part.
    const std::string& text() const { return text_; }
    std::size_t size() const { return text_.size(); }
    // Plain substring test on text().
    bool contains(std::string_view part) const;
    // A keyword of digits is sought in the digit run (where grouped digits meet); any other
    // keyword only where it stands as a whole word: "EAU" is found in "L'EAU" but not in
    // "PLATEAU". Punctuation a keyword starts or ends with ("WWW.", "CONTACT@") is its own edge.
    // A keyword of letters alone also matches a word one letter in six off it (substituted, lost
    // or added), since a blurred frame often misreads a letter of a long label: "DESTINATAIE" is
    // "DESTINATAIRE". Keywords under six letters are matched exactly.
    bool containsWord(std::string_view keyword) const;

private:
    card::ReducedText letters_;
    std::string digits_;
    std::string text_;
};

}  // namespace orvid
