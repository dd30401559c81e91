/*
 * Helpers for tests that read a file whole into a string, make reproducible noise from a seed, and
 * check through /proc/self/fd whether this process still holds a file open.
 */
#include "support/FileBytes.h"

#include <fstream>
#include <iterator>
#include <random>

namespace orvid::testing {

std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string randomBytes(std::size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    // Each byte keeps only the low eight bits of one draw, so the same seed always yields the same
    // bytes.
    for (char& byte : bytes) byte = static_cast<char>(generator() & 0xff);
    return bytes;
}

bool isOpenHere(const std::filesystem::path& path) {
    std::error_code error;
    const auto wanted = std::filesystem::canonical(path, error);
    if (error) return false;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code unreadable;
        // Each entry is a link to what that descriptor holds; an unreadable link gives an empty
        // path, which never equals the canonical one.
        if (std::filesystem::read_symlink(entry.path(), unreadable) == wanted) return true;
    }
    return false;
}

}  // namespace orvid::testing
