#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "orvid/OrvMRZResult.h"

namespace orvid::mrz {

// A field with a check digit of its own, where it lies in the zone: the check digit follows at
// start + length. holds tells from a parse whether that check digit holds.
struct CheckedField {
    std::size_t line;
    int start;
    int length;
    std::function<bool(const OrvMRZResult&)> holds;
};

using ZoneLines = std::vector<std::u32string>;
using ZoneParse = std::function<OrvMRZResult(const ZoneLines&)>;

// The characters text recognition takes for one another in a zone (8/B, 0/O/D/Q, 1/I, 5/S, 2/Z,
// 6/G): the others of c's group, or nothing.
std::u32string confusedWith(char32_t c);

// Repairs one misread character of each field whose check digit fails: every change of one
// character of the field or its check digit into one it is confused with is tried, and kept when
// it is the only change that makes both the field's check digit and every other check digit,
// the composite included, hold. Two such changes or none: the field stays as read. The zone must
// have a composite check digit: it tells that the field's error is the zone's only one.
OrvMRZResult repairedZone(ZoneLines lines, const std::vector<CheckedField>& fields, const ZoneParse& parse);

}  // namespace orvid::mrz
