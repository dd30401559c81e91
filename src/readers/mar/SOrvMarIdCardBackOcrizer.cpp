/*
 * Reads the back of a Moroccan identity card. Five printed labels are used as anchors, and the
 * area table gives, for each anchor, where each field should be. Per-field rules then decide which
 * recognised line fills each field. The constructor passes the anchors and areas to CardOcrizer
 * and lists the getters. getFatherName can set inferredSexe from the "fils de"/"fille de" label,
 * and getSex prefers that value, so the father getter must run first. flush clears inferredSexe so
 * it does not carry over to the next frame.
 */
#include "readers/mar/SOrvMarIdCardBackOcrizer.h"

#include "readers/card/CardRules.h"
#include "readers/card/CharacterSets.h"
#include "readers/card/MoroccanCardRules.h"

namespace orvid {

using card::CardFieldRule;
using card::ReducedText;
namespace charset = card::charset;

namespace {

// Each anchor code is paired with its label as it reads once reduced to letters without spaces,
// such as "etatcivil" for "etat civil".
CardOcrizer::AnchorTable anchors() {
    return {{"VJ", "valablejusqu"}, {"FD", "filsde"}, {"ED", "etde"}, {"NEC", "etatcivil"}, {"SX", "sexe"}};
}

// Two rows have their corners the wrong way round (validity from "VJ", outline from "SX"); they
// are used as they stand: the union with the other anchors' estimates gives the final edges.
CardOcrizer::AreaTable areas() {
    // Each field row gives, for every anchor, four offsets that place that field's rectangle
    // relative to the anchor found on the card.
    return {
        {"cin_id_back",
         {{"VJ", {-8.5, -1.0, -4.25, 1.5}},
          {"FD", {2.0, -5.5, 8.0, -2.75}},
          {"ED", {2.0, -6.25, 8.0, -4.0}},
          {"NEC", {2.0, -15.25, 9.0, -12.75}},
          {"SX", {-27.75, -16.5, -20.0, -14.5}}}},
        {"validity_date_back",
         {{"VJ", {4.75, -1.0, -4.25, 1.5}},
          {"FD", {21.75, -5.5, 28.5, -2.75}},
          {"ED", {21.75, -6.25, 28.5, -4.0}},
          {"NEC", {24.75, -15.25, 31.75, -12.75}},
          {"SX", {-2.75, -16.5, 5.0, -14.5}}}},
        {"father_name",
         {{"VJ", {-9.75, 2.0, -1.0, 4.25}},
          {"FD", {0, -1.0, 22.5, 1.5}},
          {"ED", {0, -2.5, 22.5, 0}},
          {"NEC", {0, -11.0, 22.5, -8.2}},
          {"SX", {-30.0, -11.5, 0, -9.25}}}},
        {"mother_name",
         {{"VJ", {-9.75, 4.0, -1.0, 5.5}},
          {"FD", {0, 1.3, 22.5, 1.5}},
          {"ED", {0, 0.2, 22.5, 2.0}},
          {"NEC", {0, -8.35, 22.5, -6.25}},
          {"SX", {-30.0, -9.25, 0, -6.75}}}},
        {"address",
         {{"VJ", {-9.75, 6.5, 12.0, 8.75}},
          {"FD", {0, 5.5, 32.5, 8.0}},
          {"ED", {0, 3.5, 32.5, 6.5}},
          {"NEC", {0, -3.5, 32.5, -0.5}},
          {"SX", {-30.0, -4.5, 9.5, -0.5}}}},
        {"register_civil",
         {{"VJ", {-6.0, 8.75, 0, 10.75}},
          {"FD", {6.0, 7.75, 14.5, 10.75}},
          {"ED", {6.0, 6.25, 14.5, 9.75}},
          {"NEC", {6.0, -0.5, 15.5, 1.75}},
          {"SX", {-22.0, -0.5, -13.5, 1.75}}}},
        {"sex",
         {{"VJ", {8.25, 8.75, 11.5, 10.75}},
          {"FD", {26.75, 7.75, 31.5, 10.75}},
          {"ED", {26.75, 6.25, 31.5, 9.75}},
          {"NEC", {26.5, -0.5, 35.0, 1.75}},
          {"SX", {-0.5, -0.5, 8.0, 1.75}}}},
        {"img",
         {{"VJ", {-10.2, -0.15, 13.8, 14.8}},
          {"FD", {-0.4, -5.0, 35.0, 17.5}},
          {"ED", {-0.25, -6.25, 34.5, 15.5}},
          {"NEC", {-0.45, -15.25, 39.75, 9.75}},
          {"SX", {-31.0, 16.75, 13.75, 10.25}}}},
    };
}

// Returns true at the first prefix that matches. An empty prefix list gives false.
bool startsWithAny(const ReducedText& test, std::initializer_list<const char*> prefixes) {
    for (const char* prefix : prefixes)
        if (test.startsWith(prefix)) return true;
    return false;
}

// Base rule for both parent names: the text is tested on letters only and needs at least 3 of
// them. A line that is only a bare label is rejected, and the stored value is trimmed to name
// characters.
CardFieldRule parentRule(const char* key) {
    CardFieldRule rule;
    rule.key = key;
    rule.testSet = charset::kLetters;
    rule.minLength = 3;
    rule.excludedTexts = {"FILSDE", "FILLEDE", "ETDE"};
    rule.storedSet = charset::kName;
    rule.trimValue = true;
    return rule;
}

CardFieldRule fatherRule() {
    CardFieldRule rule = parentRule("father_name");
    // Requiring 11 reduced characters means the line holds a name after its label. For example,
    // "FILSDE" is 6 letters, so the line needs at least 5 more. "FILL" also catches a shortened
    // "FILLE".
    rule.labelTest = [](const ReducedText& test) {
        return test.size() >= 11 &&
               startsWithAny(test, {"FILSDE", "FILLEDE", "FLSDE", "FLLEDE", "FILDE", "FILL"});
    };
    // These are the spaced forms of the tested prefixes, so the label can be cut from the stored
    // name.
    rule.removedLabels = {"FILS DE", "FILLE DE", "FLS DE", "FLLE DE", "FIL DE", "FILL DE"};
    return rule;
}

CardFieldRule motherRule() {
    CardFieldRule rule = parentRule("mother_name");
    // The same 11-character rule, so "ETDE" (4 letters) must be followed by at least 7 letters of
    // name.
    rule.labelTest = [](const ReducedText& test) { return test.size() >= 11 && test.startsWith("ETDE"); };
    rule.removedLabels = {"ET DE"};
    return rule;
}

CardFieldRule sexRule() {
    CardFieldRule rule = card::rules::moroccan::sex();
    // Overrides the shared sex rule's exclusions so that a line reading only "SEXE" or "ADRESSE"
    // is not taken as the value.
    rule.excludedTexts = {"SEXE", "ADRESSE"};
    return rule;
}

// The civil register number allows digits and slashes only, is tested on the text as read, and
// must be at least 5 characters long.
CardFieldRule registerRule() {
    CardFieldRule rule;
    rule.key = "register_civil";
    rule.testSet = "/0987654321";
    rule.testAsRead = true;
    rule.minLength = 5;
    rule.storedSet = "/0987654321";
    return rule;
}

struct Rules {
    CardFieldRule cinId = card::rules::cardNumber("cin_id_back");
    CardFieldRule father = fatherRule();
    CardFieldRule mother = motherRule();
    CardFieldRule sex = sexRule();
    CardFieldRule registerCivil = registerRule();
    CardFieldRule validityDate = card::rules::date("validity_date_back");
    CardFieldRule address = card::rules::moroccan::address();
};

const Rules& rules() {
    // Built once, on first use, and shared by every reader; C++ makes this static's initialisation
    // thread-safe.
    static const Rules instance;
    return instance;
}

}  // namespace

SOrvMarIdCardBackOcrizer::SOrvMarIdCardBackOcrizer()
    : CardOcrizer(anchors(), areas(), {},
                  Layout{.minLineLength = 3, .anchorsNeeded = 2, .outlineKey = "img"}) {
    estimationThreshold = 6;
    fieldsCount = 8;
    faceNotIn = true;
    // father_name comes before sex in this list, so that getSex can use the sex the father line
    // gives.
    getterOrder = {
        {"cin_id_back", [this] { return getCinId(); }, "", true},
        {"father_name", [this] { return getFatherName(); }, "", true},
        {"mother_name", [this] { return getMotherName(); }, "", true},
        {"register_civil", [this] { return getRegistreCivil(); }, "", true},
        {"validity_date_back", [this] { return getValidityDate(); }, "", true},
        {"sex", [this] { return getSex(); }, "", true},
        {"address", [this] { return getAddresse(); }, "", true},
    };
}

// The base state is cleared first, then the inferred sex.
void SOrvMarIdCardBackOcrizer::flush() {
    CardOcrizer::flush();
    inferredSexe.clear();
}

bool SOrvMarIdCardBackOcrizer::getCinId() { return readField(rules().cinId); }

bool SOrvMarIdCardBackOcrizer::getFatherName() {
    const auto& rule = rules().father;
    auto pick = pickInOwnArea(rule);
    if (!pick) return false;
    // Only a line matched by its label says anything about sex; a line picked by area alone leaves
    // inferredSexe unchanged. "FILLEDE" does not start with "FILSDE" or "FLSDE", so it gives only
    // "F".
    if (pick->byLabel) {
        const ReducedText test = ReducedText::of(pick->line->value, true, rule.testSet);
        if (startsWithAny(test, {"FILSDE", "FLSDE"})) inferredSexe = "M";
        if (startsWithAny(test, {"FILLEDE", "FLLEDE", "FILL"})) inferredSexe = "F";
    }
    store(rule.key, *pick);
    return true;
}

bool SOrvMarIdCardBackOcrizer::getMotherName() { return readField(rules().mother); }

bool SOrvMarIdCardBackOcrizer::getSex() {
    // A sex told by the father line wins over the printed one, whose line then stays unused.
    if (!inferredSexe.empty()) {
        // The inferred value is stored directly and does not go through the sex rule's checks.
        fieldsResult->addFieldInfo("sex", inferredSexe);
        return true;
    }
    return readField(rules().sex);
}

bool SOrvMarIdCardBackOcrizer::getRegistreCivil() { return readField(rules().registerCivil); }
bool SOrvMarIdCardBackOcrizer::getValidityDate() { return readField(rules().validityDate); }
bool SOrvMarIdCardBackOcrizer::getAddresse() { return readField(rules().address); }

}  // namespace orvid
