/*
 * Maps letters the recognizer may have read in place of digits to those digits, turns a whole text
 * into digits only when each of its characters maps, and counts the true digits in a text.
 */
#include "readers/card/Confusables.h"

namespace orvid::card::confusables {

char asDigit(char c) {
    if (c >= '0' && c <= '9') return c;
    switch (c) {
        case 'O':
        case 'Q':
        case 'D': return '0';
        case 'I':
        case 'L': return '1';
        case 'Z': return '2';
        case 'S': return '5';
        case 'G': return '6';
        case 'B': return '8';
        // The NUL char means "no digit" and is what readAsDigits tests.
        default: return 0;
    }
}

bool readAsDigits(std::string_view text, std::string& digits) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const char digit = asDigit(c);
        if (!digit) return false;
        out.push_back(digit);
    }
    // On failure `digits` keeps its old value.
    digits = std::move(out);
    return true;
}

std::size_t digitCount(std::string_view text) {
    std::size_t n = 0;
    for (char c : text) n += (c >= '0' && c <= '9');
    return n;
}

}  // namespace orvid::card::confusables
