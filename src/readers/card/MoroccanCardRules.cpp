#include "readers/card/MoroccanCardRules.h"

#include "readers/card/CardRules.h"
#include "readers/card/CharacterSets.h"

namespace orvid::card::rules::moroccan {

namespace {

// The title's words and the birth label: on a tilted frame the merged areas reach the title.
std::vector<std::string> titleAndBirthLabel() { return {"ROYAUME", "MAROC", "IDENTITE", "CARTE", "NELE"}; }
// Pieces of the title wherever the recognizer cuts it: "NATIONALE", "D'IDENTITE" read as one word or without
// its I.
std::vector<std::string> titlePieces() { return {"NATIONAL", "DENTIT"}; }

// The names are printed above every date.
CardFieldRule nameAboveTheDates(std::string key) {
    CardFieldRule rule = name(std::move(key), titleAndBirthLabel(), titlePieces());
    rule.extraTest = noDateAbove;
    return rule;
}

}  // namespace

CardFieldRule firstName() { return nameAboveTheDates("first_name"); }

CardFieldRule lastName() { return nameAboveTheDates("last_name"); }

CardFieldRule firstDateBelowTheNames(std::string key) {
    CardFieldRule rule = date(std::move(key));
    rule.extraTest = noDateAbove;
    return rule;
}

namespace {

bool holdsOneSexLetter(const CardCandidate& candidate) {
    return candidate.test.count('M') + candidate.test.count('F') == 1;
}

}  // namespace

CardFieldRule sex() {
    CardFieldRule rule;
    rule.key = "sex";
    rule.testSet = charset::kLetters;
    rule.extraTest = holdsOneSexLetter;
    rule.labelTest = [](const ReducedText& test) {
        return test.contains("SEXEM") || test.contains("SEXEF") || test.text() == "M" || test.text() == "F";
    };
    rule.storedSet = charset::kSex;
    return rule;
}

CardFieldRule address() {
    CardFieldRule rule;
    rule.key = "address";
    rule.testSet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0987654321";
    rule.minLength = 9;
    rule.labelTest = [](const ReducedText& test) { return test.startsWith("ADRESSE") && test.size() >= 17; };
    rule.labelNeedsScore = false;
    rule.storedSet = charset::kAddress;
    rule.removedLabels = {"ADRESSE"};
    rule.removesMisreadLeadingLabel = true;
    rule.trimValue = true;
    rule.readsToLastLine = true;
    return rule;
}

FrontRules::FrontRules()
    : cinId(cardNumber("cin_id")),
      firstName(moroccan::firstName()),
      lastName(moroccan::lastName()),
      birthDate(firstDateBelowTheNames("birth_date")) {}

CardOcrizer::Layout frontLayout() {
    return {.minLineLength = 3, .anchorsNeeded = 2, .outlineKey = "img", .placesFromPitch = true};
}

}  // namespace orvid::card::rules::moroccan
