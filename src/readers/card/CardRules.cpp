#include "readers/card/CardRules.h"

#include <cctype>
#include <regex>

#include "platform/base/CalendarDate.h"
#include "readers/card/CardOcrizer.h"
#include "readers/card/CharacterSets.h"

namespace orvid::card::rules {

namespace {

bool isLetterOrDigit(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// A mark read right before a letter or a digit of the number (")A765432" for "JA765432",
// "JA76|432"): the recognizer read a character of the number as it, and the number without it
// would lose that character.
bool holdsAMarkForACharacter(const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (!isLetterOrDigit(text[i]) && text[i] != ' ' && isLetterOrDigit(text[i + 1])) return true;
    return false;
}

}  // namespace

CardFieldRule cardNumber(std::string key, std::size_t minLength) {
    CardFieldRule rule;
    rule.key = std::move(key);
    rule.testSet = charset::kDigitsLetters;
    rule.testAsRead = true;
    rule.minLength = minLength;
    rule.extraTest = [](const CardCandidate& candidate) {
        return !holdsAMarkForACharacter(candidate.line.value);
    };
    rule.storedSet = charset::kDigitsLetters;
    return rule;
}

CardFieldRule name(std::string key, std::vector<std::string> blackWords,
                   std::vector<std::string> blackFragments) {
    CardFieldRule rule;
    rule.key = std::move(key);
    rule.testSet = charset::kLetters;
    rule.minLength = 3;
    rule.blackWords = std::move(blackWords);
    rule.blackFragments = std::move(blackFragments);
    rule.storedSet = charset::kPersonName;
    rule.trimValue = true;
    rule.normalise = compoundName;
    return rule;
}

std::string compoundName(const std::string& name) {
    auto isJoint = [](char c) { return c == '-' || c == '\''; };
    std::string out;
    bool pendingBlank = false;
    for (char c : name) {
        if (c == ' ') {
            pendingBlank = !out.empty();
            continue;
        }
        const bool afterJoint = !out.empty() && isJoint(out.back());
        if (pendingBlank && !isJoint(c) && !afterJoint) out += ' ';
        pendingBlank = false;
        if (isJoint(c) && afterJoint) {  // "--" read for one hyphen; a hyphen outranks an apostrophe
            if (c == '-') out.back() = c;
            continue;
        }
        out += c;
    }
    // Names are stored without their apostrophes (N'DIAYE is NDIAYE); they are read only to take
    // the blanks read around them away with them.
    std::erase(out, '\'');
    const auto first = out.find_first_not_of("- ");
    if (first == std::string::npos) return {};
    const auto last = out.find_last_not_of("- ");
    return out.substr(first, last - first + 1);
}

CardFieldRule date(std::string key, std::size_t minLength, std::size_t maxLength) {
    CardFieldRule rule;
    rule.key = std::move(key);
    rule.testSet = charset::kDigits;
    rule.testAsRead = true;
    rule.minLength = minLength;
    rule.maxLength = maxLength;
    rule.isDate = true;
    return rule;
}

namespace {

// A date as the card prints it ("dd.MM.yyyy", "dd/MM/yyyy"), also when a blurred frame lost a
// digit of its year: a day and a month, each followed by its stop, then the year.
bool holdsDate(const OrvTextLine& line) {
    const std::string digits = ReducedText::of(line.value, false, charset::kDigits).text();
    if (digits.size() == 8 && CalendarDate::parseDayMonthYear(digits)) return true;
    static const std::regex printed(R"((\d\d) ?[./,] ?(\d\d) ?[./,] ?\d{2,4})");
    std::smatch parts;
    if (!std::regex_search(line.value, parts, printed)) return false;
    const int day = std::stoi(parts[1]), month = std::stoi(parts[2]);
    return day >= 1 && day <= 31 && month >= 1 && month <= 12;
}

}  // namespace

bool noDateAbove(const CardCandidate& candidate) {
    const double top = candidate.line.bounds.standardized().minY();
    for (const auto& other : candidate.reader.valideLines)
        if (other && other->bounds.standardized().maxY() < top && holdsDate(*other)) return false;
    return true;
}

}  // namespace orvid::card::rules
