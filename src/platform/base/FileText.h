#pragma once
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

// Header-only so that the sandbox service reads its files the same way without linking the library.
namespace orvid::platform {

// The whole file, byte for byte; nothing when it cannot be opened.
inline std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace orvid::platform
