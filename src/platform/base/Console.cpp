/*
 * Decodes UTF-8 strictly and uses it to make text fit for a terminal. terminalSafe turns
 * whitespace controls into spaces, drops other controls and bidirectional marks, and replaces
 * undecodable bytes with '?'. terminalSafeJson escapes controls at 0x7F and above and keeps
 * everything else. consoleLog cleans each line with terminalSafe and sends it to the installed
 * handler or to standard error.
 */
#include "platform/base/Console.h"

#include <cstdio>
#include <iostream>
#include <mutex>

namespace orvid {

Utf8Character utf8CharacterAt(const std::string& text, std::size_t at) {
    // at must be less than text.size(); a result of length 0 means no valid character starts
    // there.
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t codePoint = 0;
    // Lead bytes 0xC0, 0xC1 and 0xF5 and up, and stray continuation bytes, fall to the else branch
    // and are rejected.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return {};
    }
    if (at + length > text.size()) return {};
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return {};
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Overlong forms are refused: a three-byte sequence decoding below 0x800, such as 0xE0 0x80
    // 0x80 giving 0, fails here, as do surrogates and values past 0x10FFFF.
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < smallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return {};
    return {codePoint, length};
}

bool isTerminalControl(char32_t c) {
    const bool c0DelOrC1 = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    const bool bidirectional = c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
                               (c >= 0x2066 && c <= 0x2069);
    return c0DelOrC1 || bidirectional;
}

std::string terminalSafe(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Character character = utf8CharacterAt(text, at);
        if (character.length == 0) {
            // An undecodable byte is replaced one byte at a time, so decoding resumes at the very
            // next byte.
            out += '?';
            ++at;
            continue;
        }
        const char32_t c = character.codePoint;
        if (c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f') out += ' ';
        else if (!isTerminalControl(c)) out.append(text, at, character.length);
        at += character.length;
    }
    return out;
}

std::string terminalSafeJson(const std::string& json) {
    std::string out;
    out.reserve(json.size());
    for (std::size_t at = 0; at < json.size();) {
        const Utf8Character character = utf8CharacterAt(json, at);
        if (character.length == 0) {
            out += json[at++];  // the writer replaces such bytes; kept as they are otherwise
            continue;
        }
        // Controls below 0x7F pass through this function unchanged.
        if (character.codePoint >= 0x7F && isTerminalControl(character.codePoint)) {
            char escape[12];  // room for any code point; the controls escaped take four digits
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(character.codePoint));
            out += escape;
        } else {
            out.append(json, at, character.length);
        }
        at += character.length;
    }
    return out;
}

namespace {
std::mutex consoleMutex;
std::function<void(const std::string&)> consoleHandler;
}  // namespace

void setConsoleHandler(std::function<void(const std::string&)> handler) {
    std::lock_guard lock(consoleMutex);
    // An empty handler sends later lines back to standard error.
    consoleHandler = std::move(handler);
}

void consoleLog(const std::string& line) {
    // The line is cleaned before the lock is taken; the handler or stream is then used while
    // holding the lock, so lines from different threads do not interleave.
    const std::string safe = terminalSafe(line);
    std::lock_guard lock(consoleMutex);
    if (consoleHandler) consoleHandler(safe);
    else std::cerr << safe << '\n';
}

}  // namespace orvid
