/*
 * Builds and queries the cut-down texts that card field rules test against. ReducedText::of
 * upper-cases when asked, turns typographic marks into ASCII ones, then keeps only the given ASCII
 * characters, while gap_ records for each position whether anything was dropped just before it.
 * isBoundary reads gap_ and the kind of the neighbouring characters. containsWholeWord, words and
 * withoutWholeWord all rest on isBoundary, so a dropped blank still separates words.
 */
#include "readers/card/ReducedText.h"

#include "platform/base/Unicode.h"

namespace orvid::card {

namespace {

bool isAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

std::string upperCased(const std::string& text) {
    // Only text holding a non-ASCII byte goes through the Unicode routine; plain ASCII is
    // upper-cased byte by byte below.
    if (!isAscii(text)) return unicode::toUpper(text);
    std::string out = text;
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Typographic apostrophes and dashes, as the recognizer may give them, written as the ASCII
// apostrophe and hyphen that compound names are kept with.
std::string withAsciiMarks(const std::string& text) {
    // Pure ASCII without a backtick holds none of the marks below, so it is returned as it is.
    if (isAscii(text) && text.find('`') == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        if (text[i] == '`') {
            out += '\'';
        } else if (i + 2 < text.size() && byte(i) == 0xE2 && byte(i + 1) == 0x80 && byte(i + 2) >= 0x90 &&
                   byte(i + 2) <= 0x9B) {
            // U+2010 to U+2015 are dashes, U+2018 to U+201B single quotation marks.
            out += byte(i + 2) <= 0x95 ? '-' : '\'';
            // Skips the sequence's two trailing bytes. A sequence cut short at the text's end
            // fails the i + 2 test, and its bytes are copied as they are.
            i += 2;
        } else if (i + 2 < text.size() && byte(i) == 0xE2 && byte(i + 1) == 0x88 && byte(i + 2) == 0x92) {
            out += '-';  // the minus sign
            i += 2;
        } else if (i + 1 < text.size() &&
                   ((byte(i) == 0xCA && byte(i + 1) == 0xBC) || (byte(i) == 0xC2 && byte(i + 1) == 0xB4))) {
            out += '\'';  // the modifier letter apostrophe and the acute accent
            i += 1;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool isWordCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

ReducedText ReducedText::of(const std::string& text, bool upper, std::string_view keep) {
    const std::string source = withAsciiMarks(upper ? upperCased(text) : text);
    ReducedText reduced;
    reduced.text_.reserve(source.size());
    // dropped stays true until the next kept character. gap_ starts with the entry for position 0,
    // which isBoundary never reads.
    bool dropped = false;
    reduced.gap_.push_back(false);
    for (char c : source) {
        if (keep.find(c) == std::string_view::npos || static_cast<unsigned char>(c) >= 0x80) {
            dropped = true;
            continue;
        }
        // gap_.back() is the entry for the position this character takes. Example: "NE LE" kept to
        // letters gives "NELE" with gap_[2] true. Drops before the first kept character go
        // unrecorded, since position 0 is a boundary anyway.
        if (!reduced.text_.empty()) reduced.gap_.back() = dropped;
        reduced.text_.push_back(c);
        reduced.gap_.push_back(false);
        dropped = false;
    }
    return reduced;
}

// Only ASCII letters are lower-cased, with no mark conversion and no gaps; the bytes of non-ASCII
// characters are always dropped.
std::string ReducedText::lowerKept(const std::string& text, std::string_view keep) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (static_cast<unsigned char>(c) < 0x80 && keep.find(c) != std::string_view::npos) out.push_back(c);
    }
    return out;
}

bool ReducedText::startsWith(std::string_view prefix) const {
    return std::string_view(text_).starts_with(prefix);
}

bool ReducedText::contains(std::string_view part) const { return text_.find(part) != std::string::npos; }

bool ReducedText::isBoundary(std::size_t position) const {
    if (position == 0 || position >= text_.size()) return true;
    // Only positions strictly inside text_ reach here, where gap_[position] is in range.
    return gap_[position] || !isWordCharacter(text_[position - 1]) || !isWordCharacter(text_[position]);
}

bool ReducedText::containsWholeWord(std::string_view word) const {
    if (word.empty()) return false;
    // Searching again from at + 1 tries every later occurrence. Example: "PRENOMS NOM" and "NOM":
    // the find at 3 sits between E and N and fails; the one at 8 follows a blank and ends the
    // text, so it matches.
    for (std::size_t at = text_.find(word); at != std::string::npos; at = text_.find(word, at + 1))
        if (isBoundary(at) && isBoundary(at + word.size())) return true;
    return false;
}

std::vector<std::string> ReducedText::words() const {
    std::vector<std::string> out;
    for (std::size_t start = 0; start < text_.size();) {
        if (!isWordCharacter(text_[start])) {
            ++start;
            continue;
        }
        std::size_t end = start + 1;
        while (!isBoundary(end)) ++end;
        out.push_back(text_.substr(start, end - start));
        start = end;
    }
    return out;
}

ReducedText ReducedText::withoutWholeWord(std::string_view word) const {
    if (word.empty()) return *this;
    ReducedText out;
    out.text_.reserve(text_.size());
    out.gap_.push_back(false);
    bool pendingGap = false;
    for (std::size_t i = 0; i < text_.size();) {
        // Matches are judged on the original text and gaps. Each removal leaves a pending gap, so
        // the words on either side stay apart. Example: "NOMKONE" with gap_[3], removing "NOM",
        // gives "KONE".
        if (std::string_view(text_).substr(i).starts_with(word) && isBoundary(i) &&
            isBoundary(i + word.size())) {
            i += word.size();
            pendingGap = true;
            continue;
        }
        if (!out.text_.empty()) out.gap_.back() = pendingGap || gap_[i];
        out.text_.push_back(text_[i]);
        out.gap_.push_back(false);
        pendingGap = false;
        ++i;
    }
    return out;
}

std::size_t ReducedText::count(char c) const {
    std::size_t n = 0;
    for (char x : text_) n += (x == c);
    return n;
}

std::string trimmed(const std::string& text) {
    constexpr std::string_view blanks = " \t\n\r";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

}  // namespace orvid::card
