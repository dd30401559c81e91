#include "readers/bill/BillText.h"

#include <algorithm>

namespace orvid {

namespace {

constexpr std::string_view kLetterSet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.@, ";
constexpr std::string_view kDigitSet = "0123456789";

bool isDigits(std::string_view word) {
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

BillText::BillText(const std::string& recognised)
    : letters_(card::ReducedText::of(recognised, true, kLetterSet)),
      digits_(card::ReducedText::of(recognised, false, kDigitSet).text()),
      text_(letters_.text() + " " + digits_) {}

bool BillText::contains(std::string_view part) const { return text_.find(part) != std::string::npos; }

bool BillText::containsWord(std::string_view keyword) const {
    if (isDigits(keyword)) return digits_.find(keyword) != std::string::npos;
    return letters_.containsWholeWord(keyword);
}

}  // namespace orvid
