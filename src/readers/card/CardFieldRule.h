#pragma once
#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "readers/card/ReducedText.h"
#include "recognition/OrvTextLine.h"

namespace orvid {
class CardOcrizer;
}

namespace orvid::card {

// What a rule's extra test sees of one line.
struct CardCandidate {
    const CardOcrizer& reader;
    const OrvTextLine& line;
    const ReducedText& test;
    float score;  // the share of the line's box inside the field's area
};

// How a card reader reads one field from the lines of a frame: which line may hold it (inside the
// field's area, with the field's own tests) and how the value is cleaned. One rule per field;
// readers differ only in their rules, never in the scan itself.
struct CardFieldRule {
    std::string key;   // the result key
    std::string area;  // the area of the field; empty: the key

    // Test text: the line's text, upper-cased first unless `testAsRead`, cut to `testSet`.
    std::string testSet;
    bool testAsRead = false;
    std::size_t minLength = 0;
    std::size_t maxLength = std::numeric_limits<std::size_t>::max();

    // Label prefixes: a line whose test text begins with one is a candidate even outside the area
    // and skips the length, black-list and extra tests (never the black words); it becomes the best
    // line whatever its score. Its score is 1.0 when `prefixScoresFull`, else its own share.
    std::vector<std::string> prefixes;
    bool prefixScoresFull = false;

    // Label words printed beside the value: a line that begins with one and holds more (the
    // recognizer merged the label with its value) is read without it.
    std::vector<std::string> leadingLabels;
    // On a card that prints its labels in small letters and its values in capitals: leading words
    // read mostly in small letters, before a word in capitals, are its label read wrongly ("Pom"
    // for "Prenoms") and go too.
    bool dropsLeadingSmallLetterWords = false;

    // Words that refuse a line when its test text holds them as whole words; fragments refuse it
    // wherever they stand. Both are written as the test text would spell them.
    std::vector<std::string> blackWords;
    std::vector<std::string> blackFragments;
    std::vector<std::string> excludedTexts;  // refused when the whole test text is one of them
    bool checkBlackList = false;             // refused when the test text is a label of the reader
    bool isDate = false;                     // the test text must be a "ddMMyyyy" date
    std::function<bool(const CardCandidate&)> extraTest;
    // Lines that pass it outrank the others in the area whatever their shares (above a fifth),
    // those that fail it are still read when no preferred line is there.
    std::function<bool(const CardCandidate&)> preferred;

    // Label line: a line whose test text passes `labelTest` is taken at once with the score 1.0 and
    // ends the scan, when its score is above 0.2 (or, without `labelNeedsScore`, when it meets the
    // area at all).
    std::function<bool(const ReducedText&)> labelTest;
    bool labelNeedsScore = true;

    // Stored value: the line's text upper-cased and cut to `storedSet`, the label words removed
    // where they stand as whole words, then trimmed when `trimValue`. Dates are stored "dd.MM.yyyy".
    std::string storedSet;
    std::vector<std::string> removedLabels;
    // Leading words within two letters of a label ("AQRESSE" for "ADRESSE") go too.
    bool removesMisreadLeadingLabel = false;
    bool trimValue = false;
    // Last, where the field's form is known: confusable characters written as that form needs.
    std::function<std::string(const std::string&)> normalise;

    // A field printed over several lines (an address): the lines that follow the first one in its
    // area, down to the next label, are joined to it in their order, and the field settles as one
    // printed over several lines (FieldsInformation::fieldLines).
    bool readsToLastLine = false;
    // The line stays for the fields read after this one when it also holds digits: a short value
    // the recognizer merged with the number printed beside it ("M = 1,75").
    bool leavesLineWithDigits = false;

    const std::string& areaName() const { return area.empty() ? key : area; }
};

}  // namespace orvid::card
