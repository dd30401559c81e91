/*
 * Builds two reduced forms of a recognised block, letters with a few punctuation marks and digits
 * alone, and matches keywords against them. Digit keywords match as substrings of the digit run
 * and others as whole words. Letter-only keywords of six or more letters also match within a small
 * edit distance.
 */
#include "readers/bill/BillText.h"

#include <algorithm>

#include "core/StringMetrics.h"

namespace orvid {

namespace {

constexpr std::string_view kLetterSet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.@, ";
constexpr std::string_view kDigitSet = "0123456789";
// One misread letter is forgiven per this many letters of a keyword.
constexpr std::size_t kLettersPerEdit = 6;

bool isDigits(std::string_view word) {
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isLetters(std::string_view word) {
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

}  // namespace

BillText::BillText(const std::string& recognised)
    : letters_(card::ReducedText::of(recognised, true, kLetterSet)),
      digits_(card::ReducedText::of(recognised, false, kDigitSet).text()),
      text_(letters_.text() + " " + digits_) {}

bool BillText::contains(std::string_view part) const { return text_.find(part) != std::string::npos; }

bool BillText::containsWord(std::string_view keyword) const {
    if (isDigits(keyword)) return digits_.find(keyword) != std::string::npos;
    if (letters_.containsWholeWord(keyword)) return true;
    // One edit per six letters: DESTINATAIRE (12 letters) allows 2 and FACTURE (7) allows 1. PAGE
    // (4) allows none, so short words must match exactly.
    const std::size_t edits = keyword.size() / kLettersPerEdit;
    if (edits == 0 || !isLetters(keyword)) return false;
    const auto words = letters_.words();
    const std::string wanted(keyword);
    return std::any_of(words.begin(), words.end(), [&](const std::string& word) {
        return StringMetrics(word).distanceLevenshtein(wanted) <= static_cast<int>(edits);
    });
}

}  // namespace orvid
