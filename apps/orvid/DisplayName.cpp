/*
 * Wraps a name in single quotes, walking it one UTF-8 character at a time. Single-byte characters
 * go through asciiShown's named escapes or \xHH. Longer characters are kept unless
 * isTerminalControl flags their code point, and then each of their bytes becomes \xHH, as does
 * each byte that is not UTF-8.
 */
#include "DisplayName.h"

#include <algorithm>
#include <cstdio>

#include "platform/base/Console.h"

namespace orvid::cli {

namespace {

std::string hexEscape(unsigned char byte) {
    char text[5];
    // Five bytes hold the four characters of \xHH and the terminator; %02X gives two upper-case
    // digits, so byte 0x07 becomes \x07.
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    return text;
}

std::string asciiShown(char c) {
    switch (c) {
        case '\n': return "\\n";
        case '\t': return "\\t";
        case '\r': return "\\r";
        case 0x1B: return "\\e";
        case '\\': return "\\\\";
        case '\'': return "\\'";
        default: return isTerminalControl(static_cast<unsigned char>(c)) ? hexEscape(c) : std::string(1, c);
    }
}

}  // namespace

std::string displayName(const std::string& name) {
    std::string shown = "'";
    for (std::size_t at = 0; at < name.size();) {
        const Utf8Character character = utf8CharacterAt(name, at);
        if (character.length == 1) {
            shown += asciiShown(name[at++]);
        } else if (character.length == 0 || isTerminalControl(character.codePoint)) {
            // Each byte of the control, or the one byte that is not UTF-8.
            const std::size_t end = at + std::max<std::size_t>(character.length, 1);
            for (; at < end; ++at) shown += hexEscape(static_cast<unsigned char>(name[at]));
        } else {
            shown.append(name, at, character.length);
            at += character.length;
        }
    }
    return shown + "'";
}

}  // namespace orvid::cli
