#pragma once
#include <string>

namespace orvid::cli {

// A file name as a message prints it: in single quotes, with what a terminal would act on or
// hide escaped (\n, \t, \r, \e, \\, \' and \xHH for each byte of the other terminal controls,
// isTerminalControl's, and for bytes that are not UTF-8), so that a name cannot split the line,
// move the cursor, reorder what follows or pass for another.
std::string displayName(const std::string& name);

}  // namespace orvid::cli
