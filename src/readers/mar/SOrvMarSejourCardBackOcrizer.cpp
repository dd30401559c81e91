/*
 * Sets up the reader for the back of the Moroccan residence card. It places the number, reason of
 * residence, sex and address from three labels, and at least two of those labels must be found.
 * Unlike the fronts, its steps are listed directly, with no field required before another. flush
 * adds a reset of inferredSexe to the base reset.
 */
#include "readers/mar/SOrvMarSejourCardBackOcrizer.h"

#include "readers/card/CardRules.h"
#include "readers/card/CharacterSets.h"
#include "readers/card/MoroccanCardRules.h"

namespace orvid {

using card::CardFieldRule;
using card::ReducedText;
namespace charset = card::charset;

namespace {

CardOcrizer::AnchorTable anchors() { return {{"MS", "motifdesejour"}, {"ADR", "adress"}, {"SX", "sexe"}}; }

CardOcrizer::AreaTable areas() {
    // The SX boxes mostly have large negative x because these fields lie far to the left of the
    // sex label.
    return {
        {"cin_id_back",
         {{"MS", {0.33913043, -4.9913044, 8.026087, -0.71304345}},
          {"ADR", {1.2469136, -13.62963, 10.481482, -9.012345}},
          {"SX", {-31.428572, -1.6493506, -21.922077, 3.025974}}}},
        {"address",
         {{"MS", {-0.9478261, 2.626087, 30.382608, 8.330435}},
          {"ADR", {-1.0, -2.493827, 39.28395, 3.506173}},
          {"SX", {-33.844154, 10.103896, 8.012987, 16.155844}}}},
        {"reason_of_residence",
         {{"MS", {-1.0, -1.7478261, 29.573914, 2.747826}},
          {"ADR", {-1.074074, -9.024692, 38.135803, -4.0987654}},
          {"SX", {-33.922077, 3.1948051, 6.805195, 8.194805}}}},
        {"sex",
         {{"MS", {19.130434, -5.208696, 30.104347, -0.973913}},
          {"ADR", {30.02469, -13.9382715, 41.197533, -9.382716}},
          {"SX", {-0.8961039, -1.974026, 10.311688, 2.6363637}}}},
        {"img",
         {{"MS", {-1.2521739, -4.46087, 32.304348, 16.773912}},
          {"ADR", {-1.3209877, -13.185185, 45.25926, 13.6049385}},
          {"SX", {-34.16883, -1.2207792, 14.701299, 26.545454}}}},
    };
}

// The reason is printed after its label, on the label's line.
CardFieldRule reasonRule() {
    CardFieldRule rule;
    rule.key = "reason_of_residence";
    rule.testSet = charset::kLetters;
    rule.minLength = 3;
    // Words from the card's front are refused, so a front line read inside this box is not taken
    // for the reason.
    rule.blackWords = {"ROYAUME", "MAROC", "IDENTITE", "CARTE", "NELE"};
    rule.blackFragments = {"NATIONAL"};
    // A line holding MOTIFDE is the label's line. The words in removedLabels are then cut from it,
    // leaving the reason that follows them on the same line.
    rule.labelTest = [](const ReducedText& test) { return test.contains("MOTIFDE"); };
    // Only capitals, digits and spaces are stored, so accented letters and punctuation read on the
    // line are not kept.
    rule.storedSet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0987654321 ";
    rule.removedLabels = {"MOTIF", "DE", "SEJOUR"};
    rule.trimValue = true;
    return rule;
}

CardFieldRule sexRule() {
    CardFieldRule rule = card::rules::moroccan::sex();
    // The sex box sits above the address label (from ADR it ends at about -9), so a line that
    // reaches the label and reads ADRESSE is refused.
    rule.blackWords = {"ADRESSE"};
    return rule;
}

// Not built on the front rules, because this side shares only the number's rule shape and the
// Moroccan sex and address rules.
struct Rules {
    CardFieldRule cinId = card::rules::cardNumber("cin_id_back");
    CardFieldRule reason = reasonRule();
    CardFieldRule sex = sexRule();
    CardFieldRule address = card::rules::moroccan::address();
};

const Rules& rules() {
    static const Rules instance;
    return instance;
}

}  // namespace

SOrvMarSejourCardBackOcrizer::SOrvMarSejourCardBackOcrizer()
    : CardOcrizer(anchors(), areas(), {},
                  Layout{.minLineLength = 3, .anchorsNeeded = 2, .outlineKey = "img"}) {
    estimationThreshold = 3;
    fieldsCount = 8;
    faceNotIn = true;
    // An empty third entry means the step waits on no earlier field, so the four steps do not
    // depend on one another.
    getterOrder = {
        {"cin_id_back", [this] { return getCinId(); }, "", true},
        {"reason_of_residence", [this] { return getReasonResidence(); }, "", true},
        {"sex", [this] { return getSex(); }, "", true},
        {"address", [this] { return getAddresse(); }, "", true},
    };
}

void SOrvMarSejourCardBackOcrizer::flush() {
    // The base reset runs first, then the sex this frame may have inferred is cleared, so it does
    // not carry over to the next document.
    CardOcrizer::flush();
    inferredSexe.clear();
}

bool SOrvMarSejourCardBackOcrizer::getCinId() { return readField(rules().cinId); }
bool SOrvMarSejourCardBackOcrizer::getReasonResidence() { return readField(rules().reason); }
bool SOrvMarSejourCardBackOcrizer::getSex() { return readField(rules().sex); }
bool SOrvMarSejourCardBackOcrizer::getAddresse() { return readField(rules().address); }

}  // namespace orvid
