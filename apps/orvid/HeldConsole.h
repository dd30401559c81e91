#pragma once
#include <mutex>
#include <string>
#include <vector>

namespace orvid::cli {

// Holds the library's console lines while it lives, instead of letting them go to standard error,
// so that a command tells a failure once, in its own line, with the library's reason in it. Only
// one lives at a time: it takes the console over.
class HeldConsole {
public:
    HeldConsole();
    ~HeldConsole();  // the lines still held are dropped
    HeldConsole(const HeldConsole&) = delete;
    HeldConsole& operator=(const HeldConsole&) = delete;

    std::vector<std::string> lines();
    // Lets the console go to standard error again, after the lines held, all but those equal to
    // `told` (a reason the command tells in its own line).
    void passOn(const std::string& told);

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace orvid::cli
