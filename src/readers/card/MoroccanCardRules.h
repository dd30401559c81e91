#pragma once
#include "readers/card/CardFieldRule.h"

// Rules that the Moroccan identity and residence cards share: both fronts print the names under
// the same title, both backs the same sex and address lines.
namespace orvid::card::rules::moroccan {

// The first name, refusing the title's words. "NATIONAL" catches the title's NATIONALE wherever
// the recogniser cuts it.
CardFieldRule firstName();
// The last name, refusing the birth label below it and, like the first name, the title: the
// areas of a tilted frame reach up to it.
CardFieldRule lastName();
// One sex letter, alone or after its label. What else is refused stays with each back.
CardFieldRule sex();
// The address after its label, joined with the next line; the label followed by at least ten
// characters of the address is taken as soon as it meets the area.
CardFieldRule address();

}  // namespace orvid::card::rules::moroccan
