/*
 * Sets up the reader for the front of the Moroccan residence card: its anchors, a box for each
 * field from each anchor, and its rules. getterOrder runs the shared Moroccan front steps and then
 * a chain: the validity start date after the birth date, the validity end date after the start
 * date, and the nationality after the end date. isBirthLabel keeps a misread birth label from
 * being taken for the nationality. nationalityRule strips the nationality label from the line the
 * value is printed on. The getters pass one static set of rules to readField.
 */
#include "readers/mar/SOrvMarSejourCardFrontOcrizer.h"

#include "core/StringMetrics.h"
#include "readers/card/CardRules.h"
#include "readers/card/CharacterSets.h"
#include "readers/card/MoroccanCardRules.h"

namespace orvid {

using card::CardFieldRule;
namespace charset = card::charset;

namespace {

// CNI here is the residence card's title ("carte d'immatriculation"), not the identity card's.
CardOcrizer::AnchorTable anchors() {
    return {{"RDM", "royaumedumaroc"},
            {"CNI", "cartedimmatriculation"},
            {"NL", "nationalite"},
            {"VJ", "valabledu"}};
}

// The two validity boxes overlap from every anchor (from RDM, 10.5 to 13.5 and 11.7 to 14.6 in y),
// so their boxes alone cannot tell the dates apart. The read order does that.
CardOcrizer::AreaTable areas() {
    return {
        {"cin_id",
         {{"RDM", {19.015873, 12.539682, 26.079365, 16.555555}},
          {"CNI", {18.861538, 10.461538, 25.76923, 14.446154}},
          {"NL", {20.932203, 2.1016948, 28.305084, 6.1694913}},
          {"VJ", {33.263157, 1.9736842, 43.31579, 6.4736843}}}},
        {"first_name",
         {{"RDM", {-1.6349206, 3.063492, 10.222222, 6.7460318}},
          {"CNI", {-1.1538461, 1.2461538, 10.584616, 4.9076924}},
          {"NL", {-1.1355932, -7.9661016, 10.983051, -4.237288}},
          {"VJ", {-1.1578947, -13.263158, 13.236842, -9.131579}}}},
        {"last_name",
         {{"RDM", {-1.6190476, 6.3968253, 10.126985, 9.523809}},
          {"CNI", {-1.1384616, 4.5076923, 10.553846, 7.6153846}},
          {"NL", {-1.1186441, -4.4745765, 10.762712, -1.3050847}},
          {"VJ", {-1.1315789, -8.394737, 11.947369, -4.868421}}}},
        {"birth_date",
         {{"RDM", {4.126984, 7.031746, 12.412699, 10.5079365}},
          {"CNI", {4.4, 5.123077, 12.553846, 8.553846}},
          {"NL", {5.084746, -3.779661, 13.661017, -0.23728813}},
          {"VJ", {9.052631, -7.1578946, 20.157894, -3.0526316}}}},
        {"nationality",
         {{"RDM", {-1.5079365, 9.650794, 10.222222, 12.587301}},
          {"CNI", {-1.0307692, 7.6615386, 10.415384, 10.569231}},
          {"NL", {-1.0, -1.0, 11.355932, 2.0}},
          {"VJ", {-0.94736844, -3.0, 16.842106, 0.55263156}}}},
        {"validity_start_date",
         {{"RDM", {5.031746, 10.539682, 15.047619, 13.476191}},
          {"CNI", {5.2615385, 8.523077, 15.123077, 11.430769}},
          {"NL", {6.084746, -0.050847456, 16.440678, 2.9491525}},
          {"VJ", {10.868421, -1.5263158, 24.18421, 2.0263157}}}},
        {"validity_date",
         {{"RDM", {4.888889, 11.714286, 14.349206, 14.634921}},
          {"CNI", {5.123077, 9.661538, 14.446154, 12.553846}},
          {"NL", {5.9322033, 1.2033899, 15.694915, 4.1864405}},
          {"VJ", {10.631579, 0.42105263, 23.026316, 3.9473684}}}},
        {"img",
         {{"RDM", {-1.3809524, -0.85714287, 29.15873, 17.857143}},
          {"CNI", {-0.9076923, -2.5076923, 28.76923, 15.7384615}},
          {"NL", {-0.88135594, -12.254237, 31.576271, 7.5084743}},
          {"VJ", {-0.8947368, -20.763159, 48.236843, 8.157895}}}},
    };
}

// The birth label, printed "Né le" or "Né(e) le", is read with a stroke or a letter wrong ("| Net)le"
// is "NETLE"): a line holding nothing but letters one edit away from it is that label.
bool isBirthLabel(const card::CardCandidate& candidate) {
    // The candidate's test text holds only its letters, so "Né(e) le" arrives as NEELE.
    const std::string& letters = candidate.test.text();
    // A string longer than 6 differs in length by at least two from both NELE (4) and NEELE (5).
    // It is therefore more than one edit from both, so it is refused before any distance is
    // computed.
    if (letters.size() > 6) return false;
    // Either label within one edit counts. NELLE, for instance, is one insertion from NELE and one
    // substitution from NEELE.
    return StringMetrics(letters).distanceLevenshtein("NELE") <= 1 ||
           StringMetrics(letters).distanceLevenshtein("NEELE") <= 1;
}

// The label is printed on the nationality's own line. "AU" (the validity line's "au") is refused
// only as a word, so that nationalities spelt with AU (MAURITANIENNE, AUSTRALIENNE) can be read.
CardFieldRule nationalityRule() {
    CardFieldRule rule;
    rule.key = "nationality";
    rule.testSet = charset::kLetters;
    // A value shorter than 5 letters is refused.
    rule.minLength = 5;
    // NELE and VALABLEDU refuse the birth and validity labels when they are read as whole words.
    rule.blackWords = {"NELE", "AU", "VALABLEDU"};
    rule.storedSet = charset::kName;
    rule.removedLabels = {"NATIONALITE"};
    rule.removesMisreadLeadingLabel = true;  // "Nateonalte MAURITANIENNE" out of focus
    rule.trimValue = true;
    // Catches the birth label when it is misread past the exact NELE that blackWords refuses.
    rule.extraTest = [](const card::CardCandidate& candidate) { return !isBirthLabel(candidate); };
    return rule;
}

// Adds this side's two validity dates and nationality to the shared Moroccan front rules.
struct Rules : card::rules::moroccan::FrontRules {
    // Read after the birth date, whose line is then used up: each is the highest date left.
    CardFieldRule validityStartDate = card::rules::moroccan::firstDateBelowTheNames("validity_start_date");
    // Built exactly like the start date. Only the step order, which reads the start date first,
    // makes this the later of the two.
    CardFieldRule validityDate = card::rules::moroccan::firstDateBelowTheNames("validity_date");
    CardFieldRule nationality = nationalityRule();
};

const Rules& rules() {
    static const Rules instance;
    return instance;
}

}  // namespace

SOrvMarSejourCardFrontOcrizer::SOrvMarSejourCardFrontOcrizer()
    : CardOcrizer(anchors(), areas(), {}, card::rules::moroccan::frontLayout()) {
    // The residence front uses 6, where the identity card front uses 5.
    estimationThreshold = 6;
    fieldsCount = 8;
    faceNotIn = false;
    labelsMeanFieldsRead = false;  // the card number stands alone, where the page layout can miss it
    // The chain makes the birth date's line used up before the start date is read, and the start
    // date's line before the end date. This is how two identical date rules end up taking
    // different lines.
    getterOrder = card::rules::moroccan::frontSteps(
        *this, {
                   {"validity_start_date", [this] { return getDebutValidityDate(); }, "birth_date", true},
                   {"validity_date", [this] { return getValidityDate(); }, "validity_start_date", true},
                   {"nationality", [this] { return getNationality(); }, "validity_date", true},
               });
}

bool SOrvMarSejourCardFrontOcrizer::getCinId() { return readField(rules().cinId); }
bool SOrvMarSejourCardFrontOcrizer::getFirstName() { return readField(rules().firstName); }
bool SOrvMarSejourCardFrontOcrizer::getLastName() { return readField(rules().lastName); }
bool SOrvMarSejourCardFrontOcrizer::getBirthDate() { return readField(rules().birthDate); }
bool SOrvMarSejourCardFrontOcrizer::getNationality() { return readField(rules().nationality); }
bool SOrvMarSejourCardFrontOcrizer::getValidityDate() { return readField(rules().validityDate); }
bool SOrvMarSejourCardFrontOcrizer::getDebutValidityDate() { return readField(rules().validityStartDate); }

}  // namespace orvid
