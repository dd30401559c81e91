/*
 * Catches console lines in a mutex-guarded list while an instance lives; passOn releases them,
 * skipping the command's own reason.
 */
#include "HeldConsole.h"

#include "platform/base/Console.h"

namespace orvid::cli {

HeldConsole::HeldConsole() {
    setConsoleHandler([this](const std::string& line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
    });
}

HeldConsole::~HeldConsole() { setConsoleHandler({}); }

std::vector<std::string> HeldConsole::lines() {
    std::lock_guard lock(mutex_);
    return lines_;
}

void HeldConsole::passOn(const std::string& told) {
    // Unhooked first, so the lines logged below are not caught again.
    setConsoleHandler({});
    std::vector<std::string> held;
    {
        std::lock_guard lock(mutex_);
        held.swap(lines_);
    }
    for (const auto& line : held)
        if (told.empty() || line != terminalSafe(told)) consoleLog(line);
}

}  // namespace orvid::cli
