#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace orvid::card {

// A recognised text cut down to a fixed character set, remembering where words met in the
// original text. "Né le 05.11.1987" upper-cased and cut to the letters is "NELE"; the blank
// between "NE" and "LE" is gone from the text but stays a word boundary, so label words can be
// matched (and removed) as whole words instead of as bare letter runs inside names.
class ReducedText {
public:
    ReducedText() = default;

    // Upper-cased first (Unicode) when `upper` is set, typographic apostrophes and dashes written
    // as ASCII ones; then every character outside `keep` (an ASCII set) is dropped. A dropped
    // character leaves a word boundary behind.
    static ReducedText of(const std::string& text, bool upper, std::string_view keep);
    // Lower-cased (ASCII) and cut to `keep`: the form in which card labels are sought.
    static std::string lowerKept(const std::string& text, std::string_view keep);

    const std::string& text() const { return text_; }
    std::size_t size() const { return text_.size(); }
    bool empty() const { return text_.empty(); }

    bool startsWith(std::string_view prefix) const;
    bool contains(std::string_view part) const;
    // True when `word` occurs starting and ending on word boundaries. A boundary lies at both ends
    // of the text, where characters were dropped, and next to any kept character that is neither
    // a letter nor a digit (a blank, a hyphen, a parenthesis...).
    bool containsWholeWord(std::string_view word) const;
    // The whole words, left to right: each run of letters and digits between two boundaries.
    std::vector<std::string> words() const;
    // Every whole-word occurrence of `word` removed, left to right.
    ReducedText withoutWholeWord(std::string_view word) const;
    std::size_t count(char c) const;

private:
    bool isBoundary(std::size_t position) const;

    std::string text_;
    // gap_[i]: something was dropped between text_[i - 1] and text_[i]; size() + 1 entries.
    std::vector<bool> gap_;
};

// Blanks and line breaks removed from both ends.
std::string trimmed(const std::string& text);

}  // namespace orvid::card
