#include "readers/bill/BillText.h"

#include <algorithm>
#include <numeric>
#include <vector>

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

// Whether `a` turns into `b` with at most `limit` letters substituted, lost or added. The edit
// table is filled a row at a time and given up once a whole row is over the limit.
bool withinEdits(std::string_view a, std::string_view b, std::size_t limit) {
    if (std::max(a.size(), b.size()) - std::min(a.size(), b.size()) > limit) return false;
    std::vector<std::size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), std::size_t{0});
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        std::size_t rowBest = row[0];
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1] ? 1 : 0)});
            diagonal = above;
            rowBest = std::min(rowBest, row[j]);
        }
        if (rowBest > limit) return false;
    }
    return row.back() <= limit;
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
    const std::size_t edits = keyword.size() / kLettersPerEdit;
    if (edits == 0 || !isLetters(keyword)) return false;
    const auto words = letters_.words();
    return std::any_of(words.begin(), words.end(),
                       [&](const std::string& word) { return withinEdits(word, keyword, edits); });
}

}  // namespace orvid
