#include "platform/Console.h"

#include <iostream>
#include <mutex>

namespace orvid {

void consoleLog(const std::string& line) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::cerr << line << '\n';
}

}  // namespace orvid
