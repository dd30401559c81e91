#pragma once
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "readers/card/CardFieldRule.h"

// Rules that several card readers share.
namespace orvid::card::rules {

// A card number: letters and digits as read (lower-case letters do not count toward the
// length), stored upper-cased.
CardFieldRule cardNumber(std::string key, std::size_t minLength = 3);
// A name: at least three letters, none of the black words; stored upper-cased with its blanks
// and hyphens, not trimmed.
CardFieldRule name(std::string key, std::vector<std::string> blackWords,
                   std::vector<std::string> blackFragments = {});
// A date: the line's digits read as "ddMMyyyy", stored "dd.MM.yyyy".
CardFieldRule date(std::string key, std::size_t minLength = 0,
                   std::size_t maxLength = std::numeric_limits<std::size_t>::max());

}  // namespace orvid::card::rules
