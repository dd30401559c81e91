#pragma once
#include <string>

namespace orvid {

// Diagnostics go to the console (standard error), one line per call. Never pass a token, the
// access fields or document data.
void consoleLog(const std::string& line);

}  // namespace orvid
