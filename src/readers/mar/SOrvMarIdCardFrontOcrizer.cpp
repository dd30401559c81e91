/*
 * Sets up the reader for the front of the Moroccan identity card. The constructor gives
 * CardOcrizer four anchor labels, a box for each field from each anchor, and the shared Moroccan
 * front layout. getterOrder runs the shared front steps and then two steps in a chain: the
 * validity date after the birth date, and the birth place after the validity date. Each getter
 * passes its rule to readField. The rules come from one static instance, built on first use.
 */
#include "readers/mar/SOrvMarIdCardFrontOcrizer.h"

#include "readers/card/CardRules.h"
#include "readers/card/CharacterSets.h"
#include "readers/card/MoroccanCardRules.h"

namespace orvid {

using card::CardCandidate;
using card::CardFieldRule;
namespace charset = card::charset;

namespace {

// Each key is the short name that areas() uses for a label. The text is that label's letters, run
// together in lower case.
CardOcrizer::AnchorTable anchors() {
    return {{"RDM", "royaumedumaroc"},
            {"CNI", "cartenationaledidentite"},
            {"NL", "nele"},
            {"VJ", "valablejusqu"}};
}

// Each field has one box per anchor, so the field can be placed from whichever anchor was found.
// Negative values reach above or to the left of the anchor: the names sit above the birth label,
// so their NL boxes run from -7 to -3.
CardOcrizer::AreaTable areas() {
    return {
        {"cin_id",
         {{"RDM", {20.5, 12.5, 27.0, 16.0}},
          {"CNI", {24.0, 13.5, 32.5, 18.0}},
          {"NL", {30.0, 3.75, 39.5, 9.25}},
          {"VJ", {23.0, -0.5, 31.0, 3.5}}}},
        {"first_name",
         {{"RDM", {0, 3.5, 11.0, 7.0}},
          {"CNI", {0, 3.5, 13.0, 7.0}},
          {"NL", {0, -7.0, 16.5, -3.0}},
          {"VJ", {0, -9.5, 13.0, -6.5}}}},
        {"last_name",
         {{"RDM", {0, 3.5, 11.0, 7.0}},
          {"CNI", {0, 7.0, 13.0, 9.5}},
          {"NL", {0, -3.5, 16.5, 0.25}},
          {"VJ", {0, -7.0, 13.0, -4.25}}}},
        {"birth_date",
         {{"RDM", {6.5, 8.5, 13.5, 11.0}},
          {"CNI", {6.5, 8.5, 13.5, 11.0}},
          {"NL", {8.75, -1.75, 20.0, 2.25}},
          {"VJ", {6.0, -5.25, 15.0, -2.5}}}},
        {"birth_place",
         {{"RDM", {1.0, 11.0, 12.0, 13.25}},
          {"CNI", {1.0, 11.5, 13.0, 14.25}},
          {"NL", {1.0, 2.5, 15.5, 7.25}},
          {"VJ", {1.0, -2.75, 13.0, 0}}}},
        {"validity_date",
         {{"RDM", {7.75, 12.25, 15.0, 14.5}},
          {"CNI", {9.0, 13.0, 17.0, 16.0}},
          {"NL", {11.25, 4.25, 21.0, 7.25}},
          {"VJ", {8.0, -1.0, 17.0, 1.5}}}},
        {"img",
         {{"RDM", {-0.33, -0.33, 30.5, 18.33}},
          {"CNI", {-0.33, -2.0, 36.5, 20.5}},
          {"NL", {-0.33, -14.25, 44.5, 13.5}},
          {"VJ", {-0.33, -15.33, 34.5, 5.75}}}},
    };
}

// The birth place is printed between the two date lines, read just before it.
bool liesBetweenTheDates(const CardCandidate& candidate) {
    const auto& boxes = candidate.reader.drawingRect;
    // With fewer than two boxes, the two dates have not both been read yet, so no line can be
    // placed between them.
    if (boxes.size() < 2) return false;
    const double top = candidate.line.bounds.minY();
    // The last two boxes belong to the birth date and the validity date, which getterOrder reads
    // just before this field. The line's top must fall strictly between their tops: with tops at
    // 100 and 140, a line at 120 passes but a line at 100 does not.
    return boxes[boxes.size() - 2].minY() < top && top < boxes.back().minY();
}

CardFieldRule birthPlaceRule() {
    CardFieldRule rule;
    rule.key = "birth_place";
    // The line is tested on its letters alone, but the value is stored with the name character
    // set.
    rule.testSet = charset::kLetters;
    rule.minLength = 5;
    rule.blackFragments = {"ALABLEJUSQU"};  // the validity label, also when its first letter is lost
    rule.extraTest = liesBetweenTheDates;
    rule.storedSet = charset::kName;
    return rule;
}

// Adds the two fields that only this side reads to the shared Moroccan front rules.
struct Rules : card::rules::moroccan::FrontRules {
    CardFieldRule validityDate = card::rules::date("validity_date");
    CardFieldRule birthPlace = birthPlaceRule();
};

// Built once on the first call and shared by every reader of this side. A function-local static is
// initialised only once, even across threads.
const Rules& rules() {
    static const Rules instance;
    return instance;
}

}  // namespace

SOrvMarIdCardFrontOcrizer::SOrvMarIdCardFrontOcrizer()
    : CardOcrizer(anchors(), areas(), {}, card::rules::moroccan::frontLayout()) {
    estimationThreshold = 5;
    fieldsCount = 8;
    faceNotIn = false;
    // Each step names its field, its getter, the field that must be read before it, and a flag.
    // Chaining the birth place after the validity date ensures both date boxes exist when
    // liesBetweenTheDates looks at them.
    getterOrder = card::rules::moroccan::frontSteps(
        *this, {
                   {"validity_date", [this] { return getValidityDate(); }, "birth_date", true},
                   {"birth_place", [this] { return getBirthPlace(); }, "validity_date", true},
               });
}

bool SOrvMarIdCardFrontOcrizer::getCinId() { return readField(rules().cinId); }
bool SOrvMarIdCardFrontOcrizer::getFirstName() { return readField(rules().firstName); }
bool SOrvMarIdCardFrontOcrizer::getLastName() { return readField(rules().lastName); }
bool SOrvMarIdCardFrontOcrizer::getBirthDate() { return readField(rules().birthDate); }
bool SOrvMarIdCardFrontOcrizer::getValidityDate() { return readField(rules().validityDate); }
bool SOrvMarIdCardFrontOcrizer::getBirthPlace() { return readField(rules().birthPlace); }

}  // namespace orvid
