#pragma once
#include <string>

// DeviceInfo is public: hosts set their bundle identifier on it.
#include "orvid/DeviceInfo.h"

namespace orvid::platform {

// A random version-4 UUID, upper-case hexadecimal with dashes (36 characters).
std::string randomUuid();
// n digits drawn uniformly from a cryptographic random source.
std::string randomDigits(int count);

}  // namespace orvid::platform
