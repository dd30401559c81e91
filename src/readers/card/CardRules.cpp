#include "readers/card/CardRules.h"

#include "readers/card/CharacterSets.h"

namespace orvid::card::rules {

CardFieldRule cardNumber(std::string key, std::size_t minLength) {
    CardFieldRule rule;
    rule.key = std::move(key);
    rule.testSet = charset::kDigitsLetters;
    rule.testAsRead = true;
    rule.minLength = minLength;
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
    rule.storedSet = charset::kName;
    // A stroke read before or after the name (the card's edge) leaves a blank once cut away.
    rule.trimValue = true;
    return rule;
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

}  // namespace orvid::card::rules
