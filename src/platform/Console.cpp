/*
 * Makes text fit for a terminal and sends it to a replaceable log sink. terminalSafe keeps
 * printable ASCII and well-formed UTF-8 and turns line and tab controls into spaces. It drops
 * other controls, including C1 controls, and replaces each stray byte with '?'. consoleLog cleans
 * a line, then, under consoleMutex, passes it to the handler set by setConsoleHandler, or to
 * standard error when none is set.
 */
#include "platform/Console.h"

#include <iostream>
#include <mutex>

namespace orvid {

namespace {

// The length of the well-formed UTF-8 sequence starting at `at` (2 to 4), or 0.
std::size_t utf8SequenceLength(const std::string& text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t codePoint = 0;
    // Leads start at C2 because C0 and C1 could only begin overlong two-byte forms. F4 is the last
    // lead whose sequences can stay at or below U+10FFFF.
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
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Indexed by length, the table gives the smallest code point each length may carry, which
    // rejects overlong three- and four-byte forms such as E0 80 80.
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < smallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

bool isC1Control(const std::string& text, std::size_t at) {
    // It is called only after a two-byte sequence was confirmed, so at + 1 is in range. C2 80 to
    // C2 9F encode U+0080 to U+009F.
    const auto second = static_cast<unsigned char>(text[at + 1]);
    return static_cast<unsigned char>(text[at]) == 0xC2 && second >= 0x80 && second <= 0x9F;
}

void appendAscii(unsigned char c, std::string& out) {
    // Line and tab controls become one space each; other controls below 0x20, and DEL, are
    // dropped.
    if (c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f') out += ' ';
    else if (c >= 0x20 && c != 0x7F) out += static_cast<char>(c);
}

}  // namespace

std::string terminalSafe(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c < 0x80) {
            appendAscii(c, out);
            ++at;
            continue;
        }
        const std::size_t length = utf8SequenceLength(text, at);
        if (length == 0) {
            // Each bad byte gives one '?', and decoding restarts at the next byte.
            out += '?';
            ++at;
            continue;
        }
        if (!(length == 2 && isC1Control(text, at))) out.append(text, at, length);
        at += length;
    }
    return out;
}

namespace {
std::mutex consoleMutex;
std::function<void(const std::string&)> consoleHandler;
}  // namespace

void setConsoleHandler(std::function<void(const std::string&)> handler) {
    std::lock_guard lock(consoleMutex);
    consoleHandler = std::move(handler);
}

void consoleLog(const std::string& line) {
    // The line is cleaned before locking, so the lock covers only the hand-off.
    const std::string safe = terminalSafe(line);
    std::lock_guard lock(consoleMutex);
    // The handler runs while the non-recursive std::mutex is held, so it must not call consoleLog
    // or setConsoleHandler.
    if (consoleHandler) consoleHandler(safe);
    else std::cerr << safe << '\n';
}

}  // namespace orvid
