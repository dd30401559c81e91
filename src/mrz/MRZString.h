#pragma once
#include <string>
#include <vector>

namespace orvid::mrz {

// Text helpers of the zone parser. Zone fillers are '<'.

// The text without the fillers at its start and at its end; inner fillers stay.
std::string trimmingFillers(const std::string& text);
// Every occurrence of target replaced, scanning from the start, occurrences not overlapping.
std::string replace(const std::string& text, const std::string& target, const std::string& replacement);
// The characters at positions first to last, both included; substring(s, n, n - 1) is empty.
// Positions outside the text give the part that lies inside it.
std::u32string substring(const std::u32string& text, int first, int last);
// The pieces of a text between its newlines ("" gives one empty piece).
std::vector<std::string> splitAtNewlines(const std::string& text);
// True when the zone's first line is a visa's (document code "V..."): visas have no final check digit.
inline bool startsWithVisaCode(const std::u32string& line) { return !line.empty() && line[0] == U'V'; }

}  // namespace orvid::mrz
