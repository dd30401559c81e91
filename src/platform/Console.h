#pragma once
#include <string>

namespace orvid {

// Diagnostics go to the console (standard error), one line per call, with control characters
// taken out (see terminalSafe). Never pass a token, the access fields or document data.
void consoleLog(const std::string& line);

// The text made safe to print on one terminal line: line breaks and tabs become spaces, other
// control characters (C0 with ESC and BEL, DEL, and C1 encoded in UTF-8) are removed, and bytes
// that are not UTF-8 become '?'. Text from the service or from files goes through it before it
// reaches a terminal, so it can neither move the cursor, ring, recolour nor split the line.
std::string terminalSafe(const std::string& text);

}  // namespace orvid
