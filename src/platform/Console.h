#pragma once
#include <functional>
#include <string>

namespace orvid {

// Diagnostics go to the console (standard error), one line per call, with control characters
// taken out (see terminalSafe). Never pass a token, the access fields or document data.
void consoleLog(const std::string& line);

// While a handler is set, console lines (made terminal-safe) go to it instead of standard error:
// a host that reports a failure in its own words takes the library's reason into that one line.
// An empty function restores standard error. The handler may be called from any thread.
void setConsoleHandler(std::function<void(const std::string&)> handler);

// The text made safe to print on one terminal line: line breaks and tabs become spaces, other
// control characters (C0 with ESC and BEL, DEL, and C1 encoded in UTF-8) are removed, and bytes
// that are not UTF-8 become '?'. Text from the service or from files goes through it before it
// reaches a terminal, so it can neither move the cursor, ring, recolour nor split the line.
std::string terminalSafe(const std::string& text);

}  // namespace orvid
