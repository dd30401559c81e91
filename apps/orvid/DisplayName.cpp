#include "DisplayName.h"

#include <cstdio>

namespace orvid::cli {

namespace {

std::string hexEscape(unsigned char byte) {
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    return text;
}

// The length of the well-formed UTF-8 sequence of two to four bytes at `at`, or 0.
std::size_t multibyteLength(const std::string& text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
    const auto second = static_cast<unsigned char>(text[at + 1]);
    // Overlong forms, UTF-16 surrogates and code points above U+10FFFF.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90))
        return 0;
    return length;
}

}  // namespace

std::string displayName(const std::string& name) {
    std::string shown = "'";
    for (std::size_t at = 0; at < name.size();) {
        const auto byte = static_cast<unsigned char>(name[at]);
        if (byte >= 0x80) {
            const std::size_t length = multibyteLength(name, at);
            const bool c1Control =
                length == 2 && byte == 0xC2 && static_cast<unsigned char>(name[at + 1]) <= 0x9F;
            if (length == 0 || c1Control) {
                shown += hexEscape(byte);
                ++at;
                continue;
            }
            shown += name.substr(at, length);
            at += length;
            continue;
        }
        switch (byte) {
            case '\n': shown += "\\n"; break;
            case '\t': shown += "\\t"; break;
            case '\r': shown += "\\r"; break;
            case 0x1B: shown += "\\e"; break;
            case '\\': shown += "\\\\"; break;
            case '\'': shown += "\\'"; break;
            default: shown += byte < 0x20 || byte == 0x7F ? hexEscape(byte) : std::string(1, name[at]);
        }
        ++at;
    }
    return shown + "'";
}

}  // namespace orvid::cli
