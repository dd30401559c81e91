/*
 * Reads the back of the Ivorian identity card. The constructor builds the base reader from the
 * eight anchors, the labels and the side's layout, then applies the side's counts and area table
 * and lists the getters in calling order. Every getter except getAddress hands one rule from a
 * lazily built Rules to readField. getAddress picks and stores the postal address itself,
 * recording "_" when it finds none. The residence and address rules tell their lines apart by how
 * much of each line lies in the other's area; the address must also start below the last drawn
 * box.
 */
#include "readers/civ/SOrvCIIdCardBackOcrizer.h"

#include "readers/card/CardRules.h"
#include "readers/card/CharacterSets.h"
#include "readers/civ/IvorianCardSide.h"

namespace orvid {

using card::CardCandidate;
using card::CardFieldRule;
namespace charset = card::charset;

namespace {

// Area rows per anchor: "area<e>x1,y1,x2,y2<m>", one model per anchor code, each closed by "<l>".
constexpr std::string_view kAreaTemplate =
    // DMC
    "profession<e>-1.0,2.5263157,22.789474,5.6842103<m>"
    "address<e>-1.0,1.4210526,26.210526,4.736842<m>"
    "docImage<e>-1.6315789,-1.0,30.368422,19.842106<m>"
    "father_name<e>-1.1052631,9.526316,17.263159,12.578947<m>"
    "residence_place<e>-1.0,-1.0,28.68421,2.2631578<m>"
    "mother_name<e>-1.1578947,12.368421,22.736841,15.421053<m>"
    "mother_birth_date<e>-1.1578947,13.526316,17.263159,16.894737<m>"
    "father_birth_date<e>-1.1052631,10.894737,16.894737,14.105263<m><l>"
    // ADP
    "profession<e>-1.0,0.0,21.571428,3.047619<m>"
    "address<e>-1.0,-1.0,24.857143,2.1904762<m>"
    "docImage<e>-1.6190476,-3.1904762,27.52381,15.809524<m>"
    "father_name<e>-1.0952381,6.3333335,16.571428,9.285714<m>"
    "residence_place<e>-1.0,-3.1904762,27.095238,-0.04761905<m>"
    "mother_name<e>-1.1428572,8.904762,21.52381,11.857142<m>"
    "mother_birth_date<e>-1.1428572,9.952381,16.571428,13.190476<m>"
    "father_birth_date<e>-1.0952381,7.571429,16.238094,10.666667<m><l>"
    // PRF
    "profession<e>-1.0,-1.2222222,23.5,2.0<m>"
    "address<e>-1.0,-2.3888888,27.0,1.0<m>"
    "docImage<e>-1.6666666,-4.9444447,32.0,16.944445<m>"
    "father_name<e>-1.1111112,6.1666665,17.666666,9.277778<m>"
    "residence_place<e>-1.0,-4.9444447,29.61111,-1.6111112<m>"
    "mother_name<e>-1.1666666,9.166667,23.444445,12.277778<m>"
    "mother_birth_date<e>-1.1666666,10.444445,17.666666,13.833333<m>"
    "father_birth_date<e>-1.1111112,7.611111,17.277779,10.888889<m><l>"
    // SNG
    "profession<e>-16.166666,-4.9166665,15.083333,-1.25<m>"
    "address<e>-16.166666,-6.8333335,19.333334,-2.9166667<m>"
    "docImage<e>-16.916666,-10.666667,32.583332,21.416666<m>"
    "father_name<e>-16.333334,6.0,6.3333335,9.666667<m>"
    "residence_place<e>-16.166666,-10.666667,23.25,-6.8333335<m>"
    "mother_name<e>-16.416666,10.5,15.0,14.166667<m>"
    "mother_birth_date<e>-16.416666,12.5,6.3333335,16.5<m>"
    "father_birth_date<e>-16.333334,8.166667,5.75,11.916667<m><l>"
    // TTL
    "profession<e>-17.90909,-8.545455,15.181818,-4.7272725<m>"
    "address<e>-17.90909,-10.636364,19.636364,-6.5454545<m>"
    "docImage<e>-18.636364,-14.818182,35.18182,20.09091<m>"
    "father_name<e>-18.09091,3.3636363,5.6363635,7.181818<m>"
    "residence_place<e>-17.90909,-14.818182,23.90909,-10.818182<m>"
    "mother_name<e>-18.181818,8.272727,15.090909,12.090909<m>"
    "mother_birth_date<e>-18.181818,10.454545,5.6363635,14.636364<m>"
    "father_birth_date<e>-18.09091,5.7272725,5.0,9.636364<m><l>"
    // PR
    "profession<e>-0.9,-7.65,22.25,-4.55<m>"
    "address<e>-0.9,-8.7,25.6,-5.45<m>"
    "docImage<e>-1.55,-11.0,28.95,8.85<m>"
    "father_name<e>-1.0,-1.0,17.0,2.0<m>"
    "residence_place<e>-0.9,-11.0,27.95,-7.8<m>"
    "mother_name<e>-1.05,1.7,22.2,4.7<m>"
    "mother_birth_date<e>-1.05,2.8,17.0,6.1<m>"
    "father_birth_date<e>-1.0,0.3,16.65,3.45<m><l>"
    // MR
    "profession<e>-0.85,-10.35,22.3,-7.25<m>"
    "address<e>-0.85,-11.4,25.65,-8.15<m>"
    "docImage<e>-1.5,-13.7,29.0,6.15<m>"
    "father_name<e>-0.95,-3.7,17.05,-0.7<m>"
    "residence_place<e>-0.85,-13.7,28.0,-10.5<m>"
    "mother_name<e>-1.0,-1.0,22.25,2.0<m>"
    "mother_birth_date<e>-1.0,0.1,17.05,3.4<m>"
    "father_birth_date<e>-0.95,-2.4,16.7,0.75<m><l>"
    // NMSR
    "profession<e>-15.5,-15.0,7.65,-11.9<m>"
    "address<e>-15.5,-16.05,11.0,-12.8<m>"
    "docImage<e>-16.15,-18.35,14.35,1.5<m>"
    "father_name<e>-15.6,-8.35,2.4,-5.35<m>"
    "residence_place<e>-15.5,-18.35,13.35,-15.15<m>"
    "mother_name<e>-15.65,-5.65,7.6,-2.65<m>"
    "mother_birth_date<e>-15.65,-4.55,2.4,-1.25<m>"
    "father_birth_date<e>-15.6,-7.05,2.05,-3.9<m><l>";

// Each anchor code with its label in lower-case, letters-only form. The codes follow the order of
// anchorCodes() and of the template's models.
CardOcrizer::AnchorTable anchors() {
    return {{"DMC", "domicile"},  {"ADP", "adpostale"}, {"PRF", "profession"}, {"SNG", "signature"},
            {"TTL", "titulaire"}, {"PR", "pere"},       {"MR", "mere"},        {"NMSR", "numerodeserie"}};
}

// The labels, and the two spellings of the birth-date label.
std::vector<std::string> labels() {
    // nele and neele are labels that belong to no anchor and to no template model.
    return {"domicile", "adpostale", "profession",    "signature", "titulaire",
            "pere",     "mere",      "numerodeserie", "nele",      "neele"};
}

// The share of the line's bounds that lies inside the named area, or 0 when the segmenter placed
// no such area.
float shareIn(const CardCandidate& candidate, const std::string& area) {
    auto rect = candidate.reader.segmenter.getRectByField(area);
    return rect ? CardOcrizer::shareOf(candidate.line.bounds, *rect) : 0.0f;
}

// Lying more inside the address than inside the residence area, a line is the address.
bool notMoreInTheAddress(const CardCandidate& candidate) {
    // candidate.score is compared as the line's share of its own area, and a tie keeps the line.
    // Example: with 0.6 of the line in the address and a score of 0.4, the line is refused.
    return shareIn(candidate, "address") <= candidate.score;
}

// The black words leave out the rule's own label and titulaire. The DOMICILE prefix is set to
// score in full, and the label is removed from the stored value.
CardFieldRule residenceRule() {
    CardFieldRule rule;
    rule.key = "residence_place";
    rule.testSet = charset::kDigitsLetters;
    rule.minLength = 9;
    rule.prefixes = {"DOMICILE"};
    rule.prefixScoresFull = true;
    rule.blackWords = {"postale", "profession",    "signature", "pere",
                       "mere",    "numerodeserie", "nele",      "neele"};
    rule.checkBlackList = true;
    rule.extraTest = notMoreInTheAddress;
    rule.storedSet = charset::kDigitsLettersBlank;
    rule.removedLabels = {"DOMICILE"};
    rule.trimValue = true;
    return rule;
}

// A postal address ("Ad. postale : 01 BP 1234"), below the residence and not the profession.
bool isPostalAddressBelowResidence(const CardCandidate& candidate) {
    if (!candidate.test.contains("OSTA")) return false;  // POSTALE, OSTAL and POSTA all hold it
    // A line that lies more in the profession area than its score says is refused. A missing
    // profession area gives 0, which refuses no line scored 0 or more.
    if (shareIn(candidate, "profession") > candidate.score) return false;
    const auto& boxes = candidate.reader.drawingRect;
    // Refused while drawingRect is empty. Otherwise the line's top must have a larger y than the
    // top of the last box drawn.
    return !boxes.empty() && boxes.back().minY() < candidate.line.bounds.minY();
}

// The prefix is sought without a blank (ADPOSTALE), while the label removed from the value has one
// ("AD POSTALE"). readsToLastLine serves storeToLastLine in getAddress, which uses this rule
// without readField.
CardFieldRule addressRule() {
    CardFieldRule rule;
    rule.key = "address";
    rule.testSet = charset::kDigitsLetters;
    rule.minLength = 9;
    rule.prefixes = {"ADPOSTALE"};
    rule.prefixScoresFull = true;
    rule.blackWords = {"domicile", "profession",    "signature", "titulaire", "pere",
                       "mere",     "numerodeserie", "nele",      "neele"};
    rule.checkBlackList = true;
    rule.extraTest = isPostalAddressBelowResidence;
    rule.storedSet = charset::kDigitsLettersBlank;
    rule.removedLabels = {"AD POSTALE"};
    rule.removesMisreadLeadingLabel = true;
    rule.trimValue = true;
    rule.readsToLastLine = true;
    return rule;
}

// The signature label's second line ("du titulaire") is read on its own next to the profession
// and the parents: it is refused as a word, not only as a whole line.
CardFieldRule labelledRule(const char* key, const char* label, std::vector<std::string> blackWords) {
    // blackWords is taken by value, so appending titulaire changes only this rule's copy.
    blackWords.push_back("titulaire");
    CardFieldRule rule;
    rule.key = key;
    rule.testSet = charset::kLetters;
    rule.minLength = 3;
    rule.prefixes = {label};
    rule.blackWords = std::move(blackWords);
    rule.checkBlackList = true;
    rule.storedSet = charset::kLettersBlank;
    rule.removedLabels = {label};
    rule.trimValue = true;
    return rule;
}

// Each labelled field's black words are the other labels' words. Its own label is left out, so the
// label it carries cannot refuse it.
struct Rules {
    CardFieldRule residence = residenceRule();
    CardFieldRule address = addressRule();
    CardFieldRule profession =
        labelledRule("profession", "PROFESSION",
                     {"domicile", "postale", "signature", "pere", "mere", "numerodeserie", "nele", "neele"});
    CardFieldRule fatherName = labelledRule(
        "father_name", "PERE",
        {"domicile", "postale", "profession", "signature", "mere", "numerodeserie", "nele", "neele"});
    CardFieldRule fatherBirthDate = card::rules::date("father_birth_date", 6, 9);
    CardFieldRule motherName = labelledRule(
        "mother_name", "MERE",
        {"domicile", "postale", "profession", "signature", "pere", "numerodeserie", "nele", "neele"});
    CardFieldRule motherBirthDate = card::rules::date("mother_birth_date", 6, 9);
};

const Rules& rules() {
    // Built once, on the first call, and shared by every back reader.
    static const Rules instance;
    return instance;
}

}  // namespace

const std::vector<std::string>& SOrvCIIdCardBackOcrizer::anchorCodes() {
    // Same order as the template's models and the anchor table.
    static const std::vector<std::string> codes = {"DMC", "ADP", "PRF", "SNG", "TTL", "PR", "MR", "NMSR"};
    return codes;
}

const std::vector<std::string>& SOrvCIIdCardBackOcrizer::areaNames() {
    static const std::vector<std::string> names = {"profession",        "address",     "father_name",
                                                   "residence_place",   "mother_name", "father_birth_date",
                                                   "mother_birth_date", "docImage"};
    return names;
}

std::string_view SOrvCIIdCardBackOcrizer::areaTemplate() { return kAreaTemplate; }

namespace {

// The set-up both sides share, with this side's values.
civ::IvorianCardSide back() {
    return {"Ivorian card back",
            3,
            5,
            6,
            true,
            kAreaTemplate,
            SOrvCIIdCardBackOcrizer::anchorCodes(),
            SOrvCIIdCardBackOcrizer::areaNames()};
}

}  // namespace

// The base constructor needs the layout, so back() is built once for it and again for setUp. setUp
// fills the counts and the area table only after the base exists.
SOrvCIIdCardBackOcrizer::SOrvCIIdCardBackOcrizer() : CardOcrizer(anchors(), {}, labels(), back().layout()) {
    back().setUp(*this);
    // Each step gives a key, a getter, a second key and whether it counts. Only the address names
    // residence_place there, and it is the one step not counted.
    getterOrder = {
        {"residence_place", [this] { return getResidencePlace(); }, "", true},
        {"address",
         [this] {
             // getAddress records its own outcome, "_" included, so this step reports success
             // whatever it found.
             getAddress();
             return true;
         },
         "residence_place", false},
        {"profession", [this] { return getProfession(); }, "", true},
        {"father_name", [this] { return getFatherName(); }, "", true},
        {"father_birth_date", [this] { return getFatherBirthDate(); }, "", true},
        {"mother_name", [this] { return getMotherName(); }, "", true},
        {"mother_birth_date", [this] { return getMotherBirthDate(); }, "", true},
    };
}

bool SOrvCIIdCardBackOcrizer::getResidencePlace() {
    // The residence is told from the address by their areas: without an address area, no residence.
    if (!segmenter.getRectByField("address")) return false;
    return readField(rules().residence);
}

void SOrvCIIdCardBackOcrizer::getAddress() {
    const auto& rule = rules().address;
    auto area = segmenter.getRectByField("address");
    // With no address area nothing is stored, not even "_".
    if (!area) return;
    // Without a profession area no line is picked, and the card is then recorded as showing no
    // postal address.
    auto pick = segmenter.getRectByField("profession") ? pickLine(rule, *area) : std::nullopt;
    if (!pick) {
        fieldsResult->addFieldInfo("address", "_");  // read, but the card shows no postal address
        return;
    }
    // The pick is stored through storeToLastLine with the whole area, as the rule's
    // readsToLastLine asks, and not through readField.
    storeToLastLine(rule, *pick, *area);
}

// Each remaining getter reads one rule through readField and reports its result.
bool SOrvCIIdCardBackOcrizer::getProfession() { return readField(rules().profession); }
bool SOrvCIIdCardBackOcrizer::getFatherName() { return readField(rules().fatherName); }
bool SOrvCIIdCardBackOcrizer::getFatherBirthDate() { return readField(rules().fatherBirthDate); }
bool SOrvCIIdCardBackOcrizer::getMotherName() { return readField(rules().motherName); }
bool SOrvCIIdCardBackOcrizer::getMotherBirthDate() { return readField(rules().motherBirthDate); }

}  // namespace orvid
