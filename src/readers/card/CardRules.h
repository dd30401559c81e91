#pragma once
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "readers/card/CardFieldRule.h"

// Rules that several card readers share.
namespace orvid::card::rules {

// A card number: letters and digits as read (lower-case letters do not count toward the
// length), stored upper-cased. A line with a mark read right before one of its letters or digits
// is not taken: the mark stands for a character of the number.
CardFieldRule cardNumber(std::string key, std::size_t minLength = 3);
// A name: at least three letters, none of the black words; stored upper-cased with its blanks and
// hyphens, written as compoundName() writes it.
CardFieldRule name(std::string key, std::vector<std::string> blackWords,
                   std::vector<std::string> blackFragments = {});
// A name in its stored form: its parts joined by a hyphen without blanks around it ("AIT - OUFELLA"
// is "AIT-OUFELLA"), an apostrophe dropped with the blanks read around it ("N' DIAYE" is "NDIAYE"),
// several words one blank apart, and no stroke left at either end (the card's edge read as "-").
std::string compoundName(const std::string& name);
// A date: the line's digits read as "ddMMyyyy", stored "dd.MM.yyyy".
CardFieldRule date(std::string key, std::size_t minLength = 0,
                   std::size_t maxLength = std::numeric_limits<std::size_t>::max());

// On a front whose dates are printed one below the other, below the names: true when no line
// read wholly above the candidate holds a date (also one that lost a digit of its year). A blurred or tilted
// frame makes the boxes taller than their text, and the areas placed from them fall a line or two too low;
// this keeps a later date from being read as the first, and a line under the dates from being read as a name.
bool noDateAbove(const CardCandidate& candidate);

}  // namespace orvid::card::rules
