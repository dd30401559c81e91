#pragma once
#include <cstddef>
#include <filesystem>
#include <string>

namespace orvid::testing {

// The whole file, byte for byte (empty when it cannot be read).
std::string readBytes(const std::filesystem::path& path);

// `count` bytes of noise, the same for the same seed.
std::string randomBytes(std::size_t count, unsigned seed);

// Whether this process holds the file open.
bool isOpenHere(const std::filesystem::path& path);

}  // namespace orvid::testing
