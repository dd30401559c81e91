#include "readers/civ/SOrvCIIdCardFrontOcrizer.h"

#include <algorithm>
#include <optional>

#include "readers/card/CardRules.h"
#include "readers/card/CharacterSets.h"
#include "readers/card/Confusables.h"
#include "readers/civ/IvorianCardSide.h"

namespace orvid {

using card::CardCandidate;
using card::CardFieldRule;
namespace charset = card::charset;

namespace {

// Area rows per anchor: "area<e>x1,y1,x2,y2<m>", one model per anchor code, each closed by "<l>".
constexpr std::string_view kAreaTemplate =
    // RCI
    "delivery_place<e>-0.44117647,11.735294,14.0,14.764706<m>"
    "docImage<e>-6.2352943,-1.5,21.558823,15.0<m>"
    "issuing_date<e>-0.44117647,10.8529415,11.382353,13.882353<m>"
    "validity_date<e>8.470589,10.823529,20.558823,13.911765<m>"
    "sex<e>-0.3529412,6.8235292,8.088235,9.8529415<m>"
    "birth_date<e>-0.44117647,8.117647,11.823529,11.323529<m>"
    "cin_id<e>3.3235295,1.0882353,17.32353,4.2647057<m>"
    "last_name<e>-0.4117647,2.7058823,17.17647,5.7647057<m>"
    "birth_place<e>-0.44117647,9.5,17.882353,12.764706<m>"
    "first_name<e>-0.38235295,4.0588236,17.67647,7.2352943<m>"
    "height<e>1.7647059,6.7647057,13.0,9.8529415<m><l>"
    // CNI
    "delivery_place<e>-4.36,14.48,10.96,17.68<m>"
    "docImage<e>-11.44,-3.4,22.68,17.96<m>"
    "issuing_date<e>-4.36,13.28,9.56,16.48<m>"
    "validity_date<e>7.04,13.24,21.68,16.52<m>"
    "sex<e>-4.24,7.8,4.36,11.0<m>"
    "birth_date<e>-4.36,9.56,9.08,13.0<m>"
    "cin_id<e>-0.68,0.0,16.92,3.4<m>"
    "last_name<e>-4.32,2.2,13.84,5.44<m>"
    "birth_place<e>-4.36,11.44,16.24,14.96<m>"
    "first_name<e>-4.28,4.04,14.52,7.44<m>"
    "height<e>-1.36,7.72,10.32,11.0<m><l>"
    // IM
    "delivery_place<e>-3.652174,14.478261,11.956522,17.782608<m>"
    "docImage<e>-11.173913,-4.9130435,25.043478,18.043478<m>"
    "issuing_date<e>-3.652174,13.173913,10.956522,16.47826<m>"
    "validity_date<e>8.565217,13.130435,24.043478,16.52174<m>"
    "sex<e>-3.5217392,7.2173915,5.130435,10.521739<m>"
    "birth_date<e>-3.652174,9.130435,10.173913,12.695652<m>"
    "cin_id<e>0.0,-1.2608696,18.782608,2.2608695<m>"
    "last_name<e>-3.6086957,1.1304348,14.73913,4.478261<m>"
    "birth_place<e>-3.652174,11.173913,17.695652,14.826087<m>"
    "first_name<e>-3.5652175,3.1304348,15.478261,6.652174<m>"
    "height<e>-0.39130434,7.130435,11.434783,10.521739<m><l>"
    // NM
    "delivery_place<e>-4.0,24.636364,15.545455,28.818182<m>"
    "docImage<e>-17.272728,-15.636364,47.272728,29.09091<m>"
    "issuing_date<e>-4.0,21.90909,20.0,26.09091<m>"
    "validity_date<e>19.363636,21.818182,46.272728,26.181818<m>"
    "sex<e>-3.7272727,9.454545,5.6363635,13.636364<m>"
    "birth_date<e>-4.0,13.454545,15.090909,18.181818<m>"
    "cin_id<e>-0.72727275,-8.272727,34.18182,-3.6363637<m>"
    "last_name<e>-3.909091,-3.2727273,17.0,1.0<m>"
    "birth_place<e>-4.0,17.727272,27.545454,22.636364<m>"
    "first_name<e>-3.8181818,0.90909094,18.545454,5.5454545<m>"
    "height<e>2.8181818,9.272727,16.636364,13.636364<m><l>"
    // PNM
    "delivery_place<e>-4.090909,20.363636,15.454545,24.545454<m>"
    "docImage<e>-17.363636,-19.90909,47.18182,24.818182<m>"
    "issuing_date<e>-4.090909,17.636364,19.90909,21.818182<m>"
    "validity_date<e>19.272728,17.545454,46.18182,21.90909<m>"
    "sex<e>-3.8181818,5.181818,5.5454545,9.363636<m>"
    "birth_date<e>-4.090909,9.181818,15.0,13.909091<m>"
    "cin_id<e>-0.8181818,-12.545455,34.090908,-7.909091<m>"
    "last_name<e>-4.0,-7.5454545,16.90909,-3.2727273<m>"
    "birth_place<e>-4.090909,13.454545,27.454546,18.363636<m>"
    "first_name<e>-3.909091,-3.3636363,18.454546,1.2727273<m>"
    "height<e>2.7272727,5.0,16.545454,9.363636<m><l>"
    // SX
    "delivery_place<e>-4.0,12.090909,15.545455,16.272728<m>"
    "docImage<e>-17.272728,-28.181818,47.272728,16.545454<m>"
    "issuing_date<e>-4.0,9.363636,20.0,13.545455<m>"
    "validity_date<e>19.363636,9.272727,46.272728,13.636364<m>"
    "sex<e>-3.7272727,-3.090909,5.6363635,1.0909091<m>"
    "birth_date<e>-4.0,0.90909094,15.090909,5.6363635<m>"
    "cin_id<e>-0.72727275,-20.818182,34.18182,-16.181818<m>"
    "last_name<e>-3.909091,-15.818182,17.0,-11.545455<m>"
    "birth_place<e>-4.0,5.181818,27.545454,10.090909<m>"
    "first_name<e>-3.8181818,-11.636364,18.545454,-7.0<m>"
    "height<e>2.8181818,-3.2727273,16.636364,1.0909091<m><l>"
    // TL
    "delivery_place<e>-8.8125,7.9375,8.375,11.5625<m>"
    "docImage<e>-18.625,-19.875,28.9375,11.8125<m>"
    "issuing_date<e>-8.8125,6.0625,9.5625,9.6875<m>"
    "validity_date<e>7.875,6.0,27.9375,9.75<m>"
    "sex<e>-8.625,-2.5,0.3125,1.125<m>"
    "birth_date<e>-8.8125,0.25,7.125,4.25<m>"
    "cin_id<e>-5.3125,-14.6875,19.9375,-10.75<m>"
    "last_name<e>-8.75,-11.25,10.625,-7.5625<m>"
    "birth_place<e>-8.8125,3.1875,16.625,7.3125<m>"
    "first_name<e>-8.6875,-8.375,11.6875,-4.4375<m>"
    "height<e>-4.125,-2.625,8.5,1.125<m><l>"
    // DN
    "delivery_place<e>-4.076923,6.3846154,14.307693,10.230769<m>"
    "docImage<e>-15.615385,-27.76923,40.53846,10.538462<m>"
    "issuing_date<e>-4.076923,4.076923,17.153847,7.923077<m>"
    "validity_date<e>16.0,4.0,39.53846,8.0<m>"
    "sex<e>-3.8461537,-6.4615383,5.3076925,-2.6153846<m>"
    "birth_date<e>-4.076923,-3.0769231,13.461538,1.2307693<m>"
    "cin_id<e>-0.6923077,-21.461538,29.461538,-17.23077<m>"
    "last_name<e>-4.0,-17.23077,16.153847,-13.307693<m>"
    "birth_place<e>-4.076923,0.53846157,24.461538,5.0<m>"
    "first_name<e>-3.9230769,-13.692307,17.461538,-9.461538<m>"
    "height<e>1.6923077,-6.6153846,14.923077,-2.6153846<m><l>"
    // LN
    "delivery_place<e>-4.0,3.1666667,14.916667,7.1666665<m>"
    "docImage<e>-16.333334,-33.833332,43.666668,7.4166665<m>"
    "issuing_date<e>-4.0,0.6666667,18.5,4.6666665<m>"
    "validity_date<e>17.583334,0.5833333,42.666668,4.75<m>"
    "sex<e>-3.75,-10.75,5.5,-6.75<m>"
    "birth_date<e>-4.0,-7.0833335,14.25,-2.5833333<m>"
    "cin_id<e>-0.6666667,-27.0,31.666666,-22.583334<m>"
    "last_name<e>-3.9166667,-22.416666,16.583334,-18.333334<m>"
    "birth_place<e>-4.0,-3.1666667,25.916666,1.5<m>"
    "first_name<e>-3.8333333,-18.583334,18.0,-14.166667<m>"
    "height<e>2.25,-10.916667,15.75,-6.75<m><l>"
    // EL
    "delivery_place<e>-4.0,0.44444445,12.611111,3.9444444<m>"
    "docImage<e>-12.944445,-24.333334,30.444445,4.1666665<m>"
    "issuing_date<e>-4.0,-1.2222222,13.0,2.2777777<m>"
    "validity_date<e>11.055555,-1.2777778,29.444445,2.3333333<m>"
    "sex<e>-3.8333333,-8.833333,5.0,-5.3333335<m>"
    "birth_date<e>-4.0,-6.388889,11.166667,-2.5555556<m>"
    "cin_id<e>-0.44444445,-19.666666,22.444445,-15.888889<m>"
    "last_name<e>-3.9444444,-16.61111,15.055555,-13.055555<m>"
    "birth_place<e>-4.0,-3.7777777,19.944445,0.16666667<m>"
    "first_name<e>-3.8888888,-14.055555,16.0,-10.277778<m>"
    "height<e>0.16666667,-8.944445,12.5,-5.3333335<m><l>"
    // VJ
    "delivery_place<e>-15.75,0.3,0.4,3.7<m>"
    "docImage<e>-24.05,-22.0,16.05,3.95<m>"
    "issuing_date<e>-15.75,-1.2,0.15,2.2<m>"
    "validity_date<e>-2.0,-1.25,15.05,2.25<m>"
    "sex<e>-15.6,-8.05,-6.85,-4.65<m>"
    "birth_date<e>-15.75,-5.85,-1.2,-2.15<m>"
    "cin_id<e>-12.15,-17.8,8.85,-14.15<m>"
    "last_name<e>-15.7,-15.05,3.0,-11.6<m>"
    "birth_place<e>-15.75,-3.5,7.0,0.3<m>"
    "first_name<e>-15.65,-12.75,3.85,-9.1<m>"
    "height<e>-12.0,-8.15,0.1,-4.65<m><l>";

CardOcrizer::AnchorTable anchors() {
    return {{"RCI", "republiquedecotedivoire"},
            {"CNI", "cartenationaledidentite"},
            {"IM", "immatriculation"},
            {"NM", "nom"},
            {"PNM", "prenoms"},
            {"SX", "sexe"},
            {"TL", "taille"},
            {"DN", "datedenaissance"},
            {"LN", "lieudenaissance"},
            {"EL", "etabliele"},
            {"VJ", "validejusquau"}};
}

// The labels as a whole line may read them, and the lone "a" of the delivery place.
std::vector<std::string> labels() {
    return {"republiquedecotedivoire",
            "cartenationaledidentite",
            "immatriculation",
            "nom",
            "prenoms",
            "sexe",
            "taillem",
            "datedenaissance",
            "lieudenaissance",
            "etabliele",
            "validejusquau",
            "a"};
}

// Printed words that are no value, matched as whole words.
const std::vector<std::string>& labelWords() {
    static const std::vector<std::string> words = {"republique",
                                                   "cote d'ivoire",
                                                   "carte nationale",
                                                   "identite",
                                                   "immatriculation",
                                                   "nom",
                                                   "prenoms",
                                                   "sexe",
                                                   "taille",
                                                   "date de naissance",
                                                   "lieu de naissance",
                                                   "etablie le",
                                                   "valide",
                                                   "jusqu'au"};
    return words;
}

std::vector<std::string> labelWordsWithout(const std::string& word) {
    std::vector<std::string> words;
    for (const auto& w : labelWords())
        if (w != word) words.push_back(w);
    return words;
}

// A word before the number that is mostly letters: its label, read too badly to be removed.
bool isLabelRemnant(const std::string& word) {
    const std::size_t digits = card::confusables::digitCount(word);
    return word.size() >= 5 && digits * 2 < word.size();
}

// The number is "CI" and ten digits. The recognizer reads its I as a 1 ("C1001...") and mixes up
// letters and digits that look alike (O for 0, S for 5, B for 8...): a reading that fits that form,
// once its look-alikes and blanks are taken as the form wants them, is written in it. Every other
// reading is kept as read, whatever its start (cards are also numbered otherwise), unless fewer
// than six of its characters are or look like digits: a piece of a number, or its label read wrongly.
std::optional<std::string> inIvorianForm(const std::string& number) {
    std::string compact;
    for (char c : number)
        if (c != ' ') compact += c;
    if (compact.size() != 12 || compact[0] != 'C') return std::nullopt;
    if (compact[1] != 'I' && compact[1] != '1' && compact[1] != 'L') return std::nullopt;
    std::string digits;
    if (!card::confusables::readAsDigits(std::string_view(compact).substr(2), digits)) return std::nullopt;
    return "CI" + digits;
}

std::size_t digitsOrLookAlikes(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return card::confusables::asDigit(c) != 0; }));
}

std::string ivorianNumber(const std::string& value) {
    std::vector<std::string> words;
    for (std::size_t at = 0; at < value.size();) {
        const std::size_t end = std::min(value.find(' ', at), value.size());
        if (end > at) words.push_back(value.substr(at, end - at));
        at = end + 1;
    }
    std::size_t first = 0;
    while (first + 1 < words.size() && isLabelRemnant(words[first])) ++first;
    std::string number;
    for (std::size_t i = first; i < words.size(); ++i) number += (number.empty() ? "" : " ") + words[i];
    if (auto written = inIvorianForm(number)) return *written;
    if (digitsOrLookAlikes(number) < 6) return {};
    return number;
}

// A line without the number's label must hold digits: a card title read in pieces ("ARTE
// ATIONALE D") is no number.
bool holdsNumberDigits(const CardCandidate& candidate) {
    return card::confusables::digitCount(candidate.test.text()) >= 6;
}

CardFieldRule numberRule() {
    CardFieldRule rule;
    rule.key = "cin_id";
    rule.testSet = charset::kDigitsLetters;
    rule.minLength = 9;
    rule.prefixes = {"IMMATRICULATION"};
    rule.blackWords = labelWordsWithout("immatriculation");
    rule.checkBlackList = true;
    rule.storedSet = charset::kDigitsLettersBlank;
    rule.removedLabels = {"IMMATRICULATION"};
    rule.trimValue = true;
    rule.extraTest = holdsNumberDigits;
    rule.normalise = ivorianNumber;
    return rule;
}

// Pieces of the card's title lines, which a tilted or blurred frame breaks where no whole label
// word is left to refuse them ("ARTE NATIONALE DIDERT", "TE DIVOIRE", "DENTITE"), and of the
// number's label read with its first letters wrong ("WAMATRICULATION", "EMMATRICULATION").
const std::vector<std::string>& titleFragments() {
    static const std::vector<std::string> fragments = {"NATIONAL", "IVOIRE", "REPUBLIQ", "DENTIT",
                                                       "MATRIC"};
    return fragments;
}

// The card prints its names in capitals and its labels in small letters: a line read mostly in
// small letters, without a word in capitals, is a label read wrongly ("Sen" for "Sexe", "tom" for
// "Nom", "Nee"), never a name, however short the name ("Prénoms AYA" is kept).
bool isCapitalsWord(std::string_view word) {
    const bool small = std::any_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    return !small &&
           std::count_if(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; }) >= 2;
}

bool readInCapitals(const CardCandidate& candidate) {
    const std::string& text = candidate.line.value;
    const auto small = std::count_if(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    const auto capitals =
        std::count_if(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    if (capitals >= small) return true;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (isCapitalsWord(std::string_view(text).substr(at, end - at))) return true;
        at = end + 1;
    }
    return false;
}

// A name may be read on one line with its label, printed beside it ("Nom KONE").
CardFieldRule nameRule(const char* key, std::vector<std::string> label) {
    CardFieldRule rule = card::rules::name(key, labelWords(), titleFragments());
    rule.checkBlackList = true;
    rule.leadingLabels = std::move(label);
    rule.dropsLeadingSmallLetterWords = true;
    rule.extraTest = readInCapitals;
    return rule;
}

bool lineHoldsSexLetter(const CardCandidate& candidate) {
    return !card::ReducedText::of(candidate.line.value, true, charset::kSex).empty();
}

CardFieldRule sexRule() {
    CardFieldRule rule;
    rule.key = "sexe";
    rule.area = "sex";
    rule.testSet = charset::kLetters;
    rule.minLength = 1;
    rule.maxLength = 2;
    rule.blackWords = labelWords();
    rule.checkBlackList = true;
    rule.extraTest = lineHoldsSexLetter;
    rule.storedSet = "MF ";
    rule.trimValue = true;  // "M ©" keeps the letter alone
    rule.leavesLineWithDigits = true;  // the height, printed beside it, is read from it next
    return rule;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A height in metres: "1,75" (or "1.75"), one to two metres and a half. A blurred frame adds a
// stroke before it ("41,75", the label's last letter read as a digit): the height is the last four
// characters when they have that form; a reading without it (",73", "4,75") is no height.
std::string heightInMetres(const std::string& value) {
    if (value.size() < 4) return {};
    const std::string last = value.substr(value.size() - 4);
    const bool form = (last[0] == '1' || last[0] == '2') && (last[1] == ',' || last[1] == '.') &&
                      isDigit(last[2]) && isDigit(last[3]);
    return form ? last : std::string{};
}

CardFieldRule heightRule() {
    CardFieldRule rule;
    rule.key = "height";
    rule.testSet = "0123456789.,";
    rule.minLength = 3;
    rule.maxLength = 5;
    rule.storedSet = "0123456789.,";
    rule.normalise = heightInMetres;
    return rule;
}

CardFieldRule placeRule(const char* key, std::size_t minLength, std::vector<std::string> blackWords) {
    CardFieldRule rule;
    rule.key = key;
    rule.testSet = charset::kLetters;
    rule.minLength = minLength;
    rule.blackWords = std::move(blackWords);
    rule.checkBlackList = true;
    rule.storedSet = charset::kPlace;
    rule.trimValue = true;  // a mark read after the place ("ABIDJAN .") leaves a blank once cut away
    return rule;
}

// The labels' words, each of the birth's label alone too: a label read with a letter wrong
// ("LIEU DENAISSANC") keeps one whole.
std::vector<std::string> placeBlackWords() {
    return {"republique", "cote d'ivoire", "carte nationale", "identite", "immatriculation", "nom",
            "prenoms",    "sexe",          "taille",          "date",     "naissance",       "lieu",
            "etablie le", "valide",        "jusqu'au"};
}

// The birth label read wrongly ("LEU DE NESSSANCE", "LIEW DE", "LE DE NAAR") keeps its "de" whole
// where its other words are lost: a place of birth holding that word alone is the label.
bool holdsTheLabelsDe(const CardCandidate& candidate) {
    return card::ReducedText::of(candidate.line.value, true, charset::kLettersBlank).containsWholeWord("DE");
}

// "à ABIDJAN" is the place of delivery: the birth place is printed without a preposition.
bool holdsNoPreposition(const CardCandidate& candidate) {
    const std::string& text = candidate.line.value;
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return true;
    const std::size_t end = std::min(text.find(' ', start), text.size());
    const std::string first = text.substr(start, end - start);
    return !(end < text.size() &&
             (first == "a" || first == "A" || first == "\xC3\xA0" || first == "\xC3\x80"));
}

// Printed in capitals: where a blurred frame placed the area low enough to take in a label read
// wrongly ("Etabhe le"), the place in capitals is chosen. A label is still read when it is all the
// area holds: the other frames' readings outvote it.
CardFieldRule birthPlaceRule() {
    CardFieldRule rule = placeRule("birth_place", 6, placeBlackWords());
    rule.extraTest = [](const CardCandidate& candidate) {
        return holdsNoPreposition(candidate) && !holdsTheLabelsDe(candidate);
    };
    rule.preferred = readInCapitals;
    return rule;
}

// "A ABIDJAN": the place follows the preposition, which goes as a word of its own only. Printed in
// capitals like the names, it is no line read in small letters: the labels above it ("Etablie le"),
// which a blurred frame reads wrongly ("Etabbe le").
CardFieldRule deliveryPlaceRule() {
    CardFieldRule rule = placeRule("delivery_place", 3, placeBlackWords());
    rule.removedLabels = {"A "};
    rule.trimValue = true;
    rule.extraTest = readInCapitals;
    return rule;
}

// The birth date is the highest date the front prints.
CardFieldRule birthDateRule() {
    CardFieldRule rule = card::rules::date("birth_date", 6, 9);
    rule.extraTest = card::rules::noDateAbove;
    return rule;
}

struct Rules {
    CardFieldRule cinId = numberRule();
    CardFieldRule lastName = nameRule("last_name", {"NOM"});
    CardFieldRule firstName = nameRule("first_name", {"PRENOMS", "PRENOM"});
    CardFieldRule sexe = sexRule();
    CardFieldRule height = heightRule();
    CardFieldRule birthDate = birthDateRule();
    CardFieldRule birthPlace = birthPlaceRule();
    CardFieldRule issuingDate = card::rules::date("issuing_date", 6, 9);
    CardFieldRule validityDate = card::rules::date("validity_date", 6, 9);
    CardFieldRule deliveryPlace = deliveryPlaceRule();
};

const Rules& rules() {
    static const Rules instance;
    return instance;
}

}  // namespace

const std::vector<std::string>& SOrvCIIdCardFrontOcrizer::anchorCodes() {
    static const std::vector<std::string> codes = {"RCI", "CNI", "IM", "NM", "PNM", "SX",
                                                   "TL",  "DN",  "LN", "EL", "VJ"};
    return codes;
}

const std::vector<std::string>& SOrvCIIdCardFrontOcrizer::areaNames() {
    static const std::vector<std::string> names = {
        "delivery_place", "issuing_date", "validity_date", "sex",    "birth_date", "cin_id",
        "last_name",      "birth_place",  "first_name",    "height", "docImage"};
    return names;
}

std::string_view SOrvCIIdCardFrontOcrizer::areaTemplate() { return kAreaTemplate; }

namespace {

// The set-up both sides share, with this side's values.
civ::IvorianCardSide front() {
    return {"Ivorian card front",
            1,
            9,
            10,
            false,
            kAreaTemplate,
            SOrvCIIdCardFrontOcrizer::anchorCodes(),
            SOrvCIIdCardFrontOcrizer::areaNames(),
            // The three title lines, the largest print and the labels a blurred frame still gives:
            // the small labels' rows follow print less closely and would misplace the areas.
            {"RCI", "CNI", "IM"}};
}

}  // namespace

SOrvCIIdCardFrontOcrizer::SOrvCIIdCardFrontOcrizer()
    : CardOcrizer(anchors(), {}, labels(), front().layout()) {
    front().setUp(*this);
    getterOrder = {
        {"cin_id", [this] { return getCinId(); }, "", true},
        {"last_name", [this] { return getLastName(); }, "", true},
        {"first_name", [this] { return getFirstName(); }, "", true},
        {"sexe", [this] { return getSexe(); }, "", true},
        {"height", [this] { return getHeight(); }, "", true},
        {"birth_date", [this] { return getBirthDate(); }, "", true},
        {"birth_place", [this] { return getBirthPlace(); }, "birth_date", true},
        {"issuing_date", [this] { return getIssuingDate(); }, "birth_date", true},
        {"validity_date", [this] { return getValidityDate(); }, "issuing_date", true},
        {"delivery_place", [this] { return getDeliveryPlace(); }, "", true},
    };
}

bool SOrvCIIdCardFrontOcrizer::getCinId() { return readField(rules().cinId); }
bool SOrvCIIdCardFrontOcrizer::getFirstName() { return readField(rules().firstName); }
bool SOrvCIIdCardFrontOcrizer::getLastName() { return readField(rules().lastName); }
bool SOrvCIIdCardFrontOcrizer::getSexe() { return readField(rules().sexe); }
bool SOrvCIIdCardFrontOcrizer::getHeight() { return readField(rules().height); }
bool SOrvCIIdCardFrontOcrizer::getBirthDate() { return readField(rules().birthDate); }
bool SOrvCIIdCardFrontOcrizer::getBirthPlace() { return readField(rules().birthPlace); }
bool SOrvCIIdCardFrontOcrizer::getIssuingDate() { return readField(rules().issuingDate); }
bool SOrvCIIdCardFrontOcrizer::getValidityDate() { return readField(rules().validityDate); }
bool SOrvCIIdCardFrontOcrizer::getDeliveryPlace() { return readField(rules().deliveryPlace); }

}  // namespace orvid
