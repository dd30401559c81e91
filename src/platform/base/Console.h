#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace orvid {

// Diagnostics go to the console (standard error), one line per call, with control characters
// taken out (see terminalSafe). Never pass a token, the access fields or document data.
void consoleLog(const std::string& line);

// While a handler is set, console lines (made terminal-safe) go to it instead of standard error:
// a host that reports a failure in its own words takes the library's reason into that one line.
// An empty function restores standard error. The handler may be called from any thread.
void setConsoleHandler(std::function<void(const std::string&)> handler);

// One character of UTF-8 text: its code point and its length in bytes (1 to 4), or a length of 0
// where the bytes are not well-formed UTF-8 (overlong forms, surrogates, cut sequences included).
struct Utf8Character {
    char32_t codePoint = 0;
    std::size_t length = 0;
};
Utf8Character utf8CharacterAt(const std::string& text, std::size_t at);

// What a terminal acts on instead of showing, or what makes a line show other than it reads: C0
// controls, DEL, C1 controls (CSI and OSC among them) and the bidirectional formatting characters
// (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), with which a text can reorder
// what follows it on the line.
bool isTerminalControl(char32_t codePoint);

// The text made safe to print on one terminal line: line breaks and tabs become spaces, other
// terminal controls (see isTerminalControl) are removed, and bytes that are not UTF-8 become '?'.
// Text from the service or from files goes through it before it reaches a terminal, so it can
// neither move the cursor, ring, recolour, reorder nor split the line.
std::string terminalSafe(const std::string& text);

// JSON text as written by nlohmann::json (C0 controls in strings already escaped) made safe to
// print: the other terminal controls, which JSON writers leave as they are, become \uXXXX escapes.
// They can only be inside strings, whose values the escapes keep; the text's line breaks stay.
std::string terminalSafeJson(const std::string& json);

}  // namespace orvid
