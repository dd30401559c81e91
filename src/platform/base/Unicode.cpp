/*
 * Wraps ICU for the text operations the library needs. Each public function converts UTF-8 into an
 * ICU string, works on it with a break iterator, a normalizer or a case mapping, and converts
 * back. normalized returns its input unchanged when ICU cannot supply or apply a normalizer, so
 * callers never see an error.
 */
#include "platform/base/Unicode.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>

namespace orvid::unicode {

namespace {

icu::UnicodeString fromUtf8(const std::string& text) { return icu::UnicodeString::fromUTF8(text); }

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

icu::UnicodeString normalized(const icu::UnicodeString& text, bool decompose) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer =
        decompose ? icu::Normalizer2::getNFDInstance(status) : icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return text;
    icu::UnicodeString out = normalizer->normalize(text, status);
    return U_FAILURE(status) ? text : out;
}

}  // namespace

std::vector<std::string> graphemes(const std::string& text) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    const icu::UnicodeString unicodeText = fromUtf8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Without a break iterator each code point is taken as its own character, so a letter and its
    // combining mark come out as two entries.
    if (U_FAILURE(status) || !breaks) {
        for (int32_t i = 0; i < unicodeText.length();) {
            const int32_t next = unicodeText.moveIndex32(i, 1);
            out.push_back(toUtf8(unicodeText.tempSubStringBetween(i, next)));
            i = next;
        }
        return out;
    }
    breaks->setText(unicodeText);
    int32_t start = breaks->first();
    for (int32_t end = breaks->next(); end != icu::BreakIterator::DONE; start = end, end = breaks->next())
        out.push_back(toUtf8(unicodeText.tempSubStringBetween(start, end)));
    return out;
}

std::size_t graphemeCount(const std::string& text) { return graphemes(text).size(); }

bool canonicallyEqual(const std::string& a, const std::string& b) {
    // Byte-identical texts skip both conversions and normalizations.
    if (a == b) return true;
    return normalized(fromUtf8(a), false) == normalized(fromUtf8(b), false);
}

std::string foldDiacritics(const std::string& text) {
    const icu::UnicodeString decomposed = normalized(fromUtf8(text), true);
    icu::UnicodeString kept;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        // Only non-spacing marks are dropped: "é" decomposes to e plus U+0301 and comes back as
        // "e", while spacing and enclosing marks stay.
        if (u_charType(c) != U_NON_SPACING_MARK) kept.append(c);
        i = decomposed.moveIndex32(i, 1);
    }
    return toUtf8(normalized(kept, false));
}

std::string toUpper(const std::string& text) {
    icu::UnicodeString value = fromUtf8(text);
    // Root-locale full mapping can lengthen the text: "straße" becomes "STRASSE".
    value.toUpper(icu::Locale::getRoot());
    return toUtf8(value);
}

}  // namespace orvid::unicode
