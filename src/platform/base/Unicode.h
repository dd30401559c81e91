#pragma once
#include <string>
#include <vector>

namespace orvid::unicode {

// Texts are UTF-8. Invalid bytes are treated as U+FFFD and never crash.

// The user-perceived characters (extended grapheme clusters) of a text, each as UTF-8.
std::vector<std::string> graphemes(const std::string& text);
// Number of user-perceived characters.
std::size_t graphemeCount(const std::string& text);
// Canonical equivalence (NFC of both sides compared): "é" equals "e" + U+0301.
bool canonicallyEqual(const std::string& a, const std::string& b);
// Accented letters to their base letters (NFD, drop non-spacing marks, NFC); case, digits,
// punctuation and blanks unchanged. Locale-independent.
std::string foldDiacritics(const std::string& text);
// Upper-case mapping (locale-independent, root locale).
std::string toUpper(const std::string& text);

}  // namespace orvid::unicode
