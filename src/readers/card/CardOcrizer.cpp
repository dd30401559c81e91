#include "readers/card/CardOcrizer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "core/StringMetrics.h"
#include "readers/card/AnchorHeights.h"
#include "readers/card/CharacterSets.h"
#include "readers/card/LabelsOfTwoCards.h"

namespace orvid {

using card::CardCandidate;
using card::CardFieldRule;
using card::ReducedText;

namespace {

constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kLettersDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kDigits = "0123456789";
constexpr float kAcceptAbove = 0.2f;
constexpr std::int64_t kUnset = std::numeric_limits<std::int64_t>::max();

// A continuation line sits in a band just below the first line, under its left four fifths. The
// boxes hug the ink: a line of capitals is about 0.7 of its font size tall, and print sets lines
// 1.15 to 1.3 font sizes apart, so the next line's top lies 1.6 to 1.9 box heights below the
// first's top (nearer when the boxes are close-set or hold descenders). The band runs from 1.1 to
// 2.3 box heights below that top: the line after the next one, from 2.3 heights down, misses it.
Rect bandBelow(const Rect& box) {
    const Rect b = box.standardized();
    return {b.x, b.y + 1.1 * b.height, 0.8 * b.width, 1.2 * b.height};
}

// A label read with a letter or two wrong is still the label, when it makes the value's first
// words, is long enough not to be taken for a short word of the value, and something follows it.
std::string withoutMisreadLeadingLabel(const std::string& value, const std::vector<std::string>& labels,
                                       bool trim) {
    for (const auto& label : labels) {
        if (label.size() < 6) continue;
        // As many words of the value as the label has, from the first one on.
        const auto words = static_cast<std::size_t>(std::count(label.begin(), label.end(), ' ')) + 1;
        std::size_t start = value.find_first_not_of(' '), end = start;
        for (std::size_t word = 0; word < words && end != std::string::npos; ++word) {
            if (word > 0) end = value.find_first_not_of(' ', end);
            if (end != std::string::npos) end = value.find(' ', end);
        }
        if (start == std::string::npos || end == std::string::npos) continue;
        if (StringMetrics(value.substr(start, end - start)).distanceLevenshtein(label) > 2) continue;
        const std::string rest = value.substr(end);
        return trim ? card::trimmed(rest) : rest;
    }
    return value;
}

// Labels this long are still found with one letter read wrong, missing or added ("lieu de
// narssance", "valabe jusqu"): a camera frame rarely gives every letter of every label, and a
// word of that length one letter away from a label is no other text of the card.
constexpr std::size_t kLongLabel = 8;

// Where `label` ends in `text` (the index of its last letter) when it occurs there with at most
// one letter changed, dropped or added; nothing when it does not.
std::optional<std::size_t> endWithinOneEdit(std::string_view text, std::string_view label) {
    // Edit distance of the label against the best-matching piece of the text (the piece may start
    // anywhere): column by column over the text.
    std::vector<std::size_t> column(label.size() + 1);
    for (std::size_t i = 0; i <= label.size(); ++i) column[i] = i;
    for (std::size_t at = 0; at < text.size(); ++at) {
        std::size_t diagonal = column[0];
        column[0] = 0;
        for (std::size_t i = 1; i <= label.size(); ++i) {
            const std::size_t left = column[i];
            column[i] =
                std::min({column[i] + 1, column[i - 1] + 1, diagonal + (label[i - 1] == text[at] ? 0 : 1)});
            diagonal = left;
        }
        if (column[label.size()] <= 1) return at;
    }
    return std::nullopt;
}

// Where the label starts among the line's letters, or nothing when the line does not hold it.
std::optional<std::size_t> labelStart(const std::string& letters, const std::string& label) {
    if (const auto at = letters.find(label); at != std::string::npos) return at;
    if (label.size() < kLongLabel) return std::nullopt;
    const auto end = endWithinOneEdit(letters, label);
    if (!end) return std::nullopt;
    return *end + 1 > label.size() ? *end + 1 - label.size() : 0;
}

// The part of a line's box where the label stands, by its characters' places in the line: a label
// that the recognizer merged with other words ("Sexe Taille") is placed from its own start, not
// from the line's.
Rect labelBox(const OrvTextLine& line, std::size_t firstLetter) {
    const Rect box = line.bounds.standardized();
    std::size_t characters = 0, letters = 0, before = 0;
    for (unsigned char c : line.value) {
        if ((c & 0xC0) == 0x80) continue;  // inside a character of several bytes
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter && letters++ == firstLetter) before = characters;
        ++characters;
    }
    if (before == 0 || characters == 0) return box;
    const double shift = box.width * static_cast<double>(before) / static_cast<double>(characters);
    return {box.x + shift, box.y, box.width - shift, box.height};
}

}  // namespace

CardOcrizer::CardOcrizer(AnchorTable anchors, AreaTable areas, std::vector<std::string> labels, Layout layout)
    : iKeyValue(std::move(anchors)),
      blackList(std::move(labels)),
      fieldsInfo(std::move(areas)),
      layout_(std::move(layout)) {}

CardOcrizer::~CardOcrizer() = default;

void CardOcrizer::buildModel() {
    IdentityOcrizer::buildModel();
    initSegmenter();
}

void CardOcrizer::flush() {
    IdentityOcrizer::flush();
    initSegmenter();
}

void CardOcrizer::initSegmenter() {
    for (const auto& [area, rows] : fieldsInfo)
        segmenter.createInitialeFieldArea(area, {kUnset, kUnset, 0, 0});
}

std::vector<std::string> CardOcrizer::getFieldsName() {
    std::vector<std::string> names;
    for (const auto& [area, rows] : fieldsInfo) names.push_back(area);
    return names;
}

void CardOcrizer::recognizeImage(const Image& inputImage, std::function<void(int)> completion) {
    if (!ocrEngine) {
        completion(0);
        return;
    }
    // A frame whose first reading holds every label needs no search for short texts.
    std::vector<std::string> labels;
    if (labelsMeanFieldsRead)
        for (const auto& [code, label] : iKeyValue) labels.push_back(label);
    ocrEngine->setAnchors(std::move(labels));
    std::weak_ptr<bool> alive = alive_;
    ocrEngine->recognize(inputImage, [this, alive, completion = std::move(completion)](OrvTextLines lines) {
        // A reader replaced while its frame was being recognised reads nothing from it.
        completion(alive.lock() ? findAnchors(lines) : 0);
    });
}

int CardOcrizer::findAnchors(const OrvTextLines& lines) {
    if (lines.empty()) return 0;
    processCheck = 0;
    std::vector<card::AnchorHeights::Found> found;
    for (const auto& line : lines) {
        if (!line) continue;
        if (ReducedText::lowerKept(line->value, kLettersDigits).size() >= layout_.minLineLength)
            valideLines.push_back(line);
        const std::string letters = ReducedText::lowerKept(line->value, kLetters);
        for (const auto& [code, label] : iKeyValue) {
            const auto start = labelStart(letters, label);
            if (!start) continue;
            iKeysRect[code] = line->bounds;
            found.push_back({code, labelBox(*line, *start)});
        }
    }
    if (card::labelsOfTwoCards(found)) {
        twoDocumentsSeen = true;
        iKeysRect.clear();
        return 0;
    }
    placeAreas(found);
    processCheck = static_cast<int>(iKeysRect.size());
    return processCheck;
}

void CardOcrizer::placeAreas(const std::vector<card::AnchorHeights::Found>& found) {
    // The outline's rows of the labels that measure the pitch; none: every box is kept as read.
    card::AnchorHeights::OutlineRows pitchRows;
    const auto outline = fieldsInfo.find(layout_.outlineKey);
    if (layout_.placesFromPitch && outline != fieldsInfo.end()) pitchRows = outline->second;
    if (!layout_.pitchLabels.empty())
        std::erase_if(pitchRows, [this](const auto& row) {
            return std::find(layout_.pitchLabels.begin(), layout_.pitchLabels.end(), row.first) ==
                   layout_.pitchLabels.end();
        });
    const std::vector<Rect> boxes = card::AnchorHeights::placed(found, pitchRows);
    for (std::size_t i = 0; i < found.size(); ++i) {
        for (const auto& [area, rows] : fieldsInfo) {
            auto row = rows.find(found[i].code);
            if (row != rows.end()) segmenter.estimateArea(area, boxes[i], row->second);
        }
    }
}

int CardOcrizer::inferfieldsInfo() {
    processCheck = 0;
    if (iKeysRect.size() < layout_.anchorsNeeded) return 0;
    segmenter.createEstimatedRectByField();
    std::set<std::string> read;
    for (const auto& step : getterOrder) {
        if (!step.needs.empty() && !read.count(step.needs)) continue;
        if (!step.run()) continue;
        read.insert(step.key);
        if (step.counted) ++processCheck;
    }
    docRect = segmenter.getRectByField(layout_.outlineKey).value_or(Rect{});
    return processCheck;
}

float CardOcrizer::shareOf(const Rect& box, const Rect& area) {
    const Rect line = box.standardized();
    const double lineArea = line.width * line.height;
    if (!(lineArea > 0)) return 0;
    auto common = line.intersection(area);
    if (!common) return 0;
    return static_cast<float>(common->width * common->height / lineArea);
}

bool CardOcrizer::holdsBlackWord(const CardFieldRule& rule, const ReducedText& test) const {
    const bool upper = !rule.testAsRead;
    for (const auto& word : rule.blackWords)
        if (test.containsWholeWord(ReducedText::of(word, upper, rule.testSet).text())) return true;
    for (const auto& fragment : rule.blackFragments)
        if (test.contains(ReducedText::of(fragment, upper, rule.testSet).text())) return true;
    return false;
}

bool CardOcrizer::passesOrdinaryTests(const CardFieldRule& rule, const CardCandidate& candidate) {
    const ReducedText& test = candidate.test;
    if (test.size() < rule.minLength || test.size() > rule.maxLength) return false;
    if (holdsBlackWord(rule, test)) return false;
    for (const auto& excluded : rule.excludedTexts)
        if (test.text() == excluded) return false;
    if (rule.checkBlackList)
        for (const auto& label : blackList)
            if (!label.empty() && test.text() == ReducedText::of(label, true, rule.testSet).text())
                return false;
    if (rule.isDate && !isValideDate(test.text())) return false;
    if (rule.extraTest && !rule.extraTest(candidate)) return false;
    return true;
}

std::optional<std::string> CardOcrizer::storedValue(const CardFieldRule& rule, const OrvTextLine& line) {
    std::string value;
    if (rule.isDate) {
        auto date = valideDateString(ReducedText::of(line.value, false, kDigits).text());
        if (!date) return std::nullopt;
        value = *date;
    } else {
        ReducedText kept = ReducedText::of(line.value, true, rule.storedSet);
        for (const auto& label : rule.removedLabels) kept = kept.withoutWholeWord(label);
        value = rule.trimValue ? card::trimmed(kept.text()) : kept.text();
        if (rule.removesMisreadLeadingLabel)
            value = withoutMisreadLeadingLabel(value, rule.removedLabels, rule.trimValue);
    }
    if (rule.normalise) value = rule.normalise(value);
    // A line holding nothing but the field's label gives no value: it is not the field.
    if (card::trimmed(value).empty()) return std::nullopt;
    return value;
}

namespace {

std::size_t countIf(std::string_view text, char from, char to) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [from, to](char c) { return c >= from && c <= to; }));
}

bool isMostlySmallLetters(std::string_view word) { return countIf(word, 'a', 'z') > countIf(word, 'A', 'Z'); }

bool isCapitalsWord(std::string_view word) {
    return countIf(word, 'a', 'z') == 0 && countIf(word, 'A', 'Z') >= 2;
}

// The text from its first word that is no label read in small letters, when a word in capitals
// follows those label words; the text itself otherwise.
std::string withoutSmallLetterLead(const std::string& text) {
    std::size_t at = text.find_first_not_of(" \t");
    std::size_t valueStart = at;
    while (at != std::string::npos) {
        const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
        const std::string_view word = std::string_view(text).substr(at, end - at);
        if (isCapitalsWord(word)) return text.substr(valueStart);
        if (!isMostlySmallLetters(word)) return text;
        at = text.find_first_not_of(" \t", end);
        valueStart = at;
    }
    return text;
}

}  // namespace

OrvTextLine CardOcrizer::withoutLeadingLabel(const CardFieldRule& rule, const OrvTextLine& line) {
    if (rule.dropsLeadingSmallLetterWords) {
        const std::string rest = withoutSmallLetterLead(line.value);
        if (rest.size() != line.value.size())
            return withoutLeadingLabel(rule, OrvTextLine(rest, line.bounds));
    }
    const std::string& text = line.value;
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return line;
    const std::size_t end = text.find_first_of(" \t", start);
    if (end == std::string::npos) return line;
    const std::string first =
        ReducedText::of(text.substr(start, end - start), true, card::charset::kLetters).text();
    const std::string rest = card::trimmed(text.substr(end));
    if (rest.empty()) return line;
    for (const auto& label : rule.leadingLabels)
        if (first == label) return OrvTextLine(rest, line.bounds);
    return line;
}

std::optional<CardOcrizer::Pick> CardOcrizer::pickLine(const CardFieldRule& rule, const Rect& area) {
    std::optional<Pick> best;
    float bestScore = 0;
    bool bestPreferred = false;
    for (std::size_t i = 0; i < valideLines.size(); ++i) {
        const OrvTextLinePtr& recognised = valideLines[i];
        const OrvTextLine read = withoutLeadingLabel(rule, *recognised);
        const OrvTextLine* line = &read;
        const ReducedText test = ReducedText::of(line->value, !rule.testAsRead, rule.testSet);
        bool prefixed = false;
        for (const auto& prefix : rule.prefixes) prefixed = prefixed || test.startsWith(prefix);
        prefixed = prefixed && !holdsBlackWord(rule, test);
        const bool inside = line->bounds.standardized().intersection(area).has_value();
        if (!inside && !prefixed) continue;
        const float score = shareOf(line->bounds, area);

        if (inside && rule.labelTest && rule.labelTest(test) &&
            (!rule.labelNeedsScore || score > kAcceptAbove)) {
            if (auto value = storedValue(rule, *line)) {
                best = Pick{recognised, i, 1.0f, std::move(*value), true};
                bestScore = 1.0f;
                break;
            }
            continue;
        }
        if (prefixed) {
            if (auto value = storedValue(rule, *line)) {
                bestScore = rule.prefixScoresFull ? 1.0f : score;
                bestPreferred = false;
                best = Pick{recognised, i, bestScore, std::move(*value), false};
            }
            continue;
        }
        const CardCandidate candidate{*this, *line, test, score};
        const bool preferred = rule.preferred && rule.preferred(candidate);
        // A preferred line that counts outranks every other; among their own kind, the larger share wins.
        if (preferred != bestPreferred ? !(preferred && score > kAcceptAbove) : !(score > bestScore))
            continue;
        if (!passesOrdinaryTests(rule, candidate)) continue;
        if (auto value = storedValue(rule, *line)) {
            bestScore = score;
            bestPreferred = preferred;
            best = Pick{recognised, i, score, std::move(*value), false};
        }
    }
    if (!best || !(bestScore > kAcceptAbove)) return std::nullopt;
    return best;
}

std::optional<CardOcrizer::Pick> CardOcrizer::pickInOwnArea(const CardFieldRule& rule) {
    auto area = segmenter.getRectByField(rule.areaName());
    if (!area) return std::nullopt;
    return pickLine(rule, *area);
}

void CardOcrizer::store(const std::string& key, const Pick& pick, bool leavesLine) {
    fieldsResult->addFieldInfo(key, pick.value);
    drawingRect.push_back(pick.line->bounds);
    if (leavesLine) return;
    if (pick.index < valideLines.size() && valideLines[pick.index] == pick.line)
        valideLines.erase(valideLines.begin() + static_cast<std::ptrdiff_t>(pick.index));
}

bool CardOcrizer::readField(const CardFieldRule& rule) {
    auto area = segmenter.getRectByField(rule.areaName());
    if (!area) return false;
    auto pick = pickLine(rule, *area);
    if (!pick) return false;
    const bool leavesLine =
        rule.leavesLineWithDigits && !ReducedText::lowerKept(pick->line->value, kDigits).empty();
    storeToLastLine(rule, *pick, *area, leavesLine);
    return true;
}

void CardOcrizer::storeToLastLine(const CardFieldRule& rule, const Pick& first, const Rect& area,
                                  bool leavesLine) {
    store(rule.key, first, leavesLine);
    if (!rule.readsToLastLine || leavesLine) return;
    std::vector<std::string>& lines = fieldsResult->fieldLines[rule.key];
    lines = {first.value};
    const Rect firstBox = first.line->bounds;
    // A value whose first line goes on in a piece the recognizer could not join to it is read no
    // further: the lines below would follow an unread stretch.
    if (holdsPieceAfter(rule, area, firstBox)) {
        fieldsResult->cutShortFields.insert(rule.key);
        return;
    }
    const std::optional<double> end = nextLabelTop(firstBox);
    for (Rect last = firstBox;;) {
        auto next = continuationInBand(rule, area, last, end);
        if (!next) next = continuationOfTiltedLine(rule, area, last, end);
        if (!next) next = continuationBesideTheStart(rule, area, last, end);
        if (!next) return;
        const std::string value = fieldsResult->getFieldInfoByKey(rule.key).value_or("");
        const std::string more = ReducedText::of(next->line->value, true, rule.storedSet).text();
        last = next->line->bounds;
        lines.push_back(more);
        store(rule.key, Pick{next->line, next->index, next->score, value + " " + more, false});
    }
}

bool CardOcrizer::mayContinue(const CardFieldRule& rule, const OrvTextLine& line,
                              std::optional<double> end) const {
    const std::string test = ReducedText::of(line.value, !rule.testAsRead, rule.testSet).text();
    if (test == "ETATCIVIL" || test == "TATCIVIL" || test.size() < 3 || startsWithAnchorLabel(line))
        return false;
    if (isPieceOfLabel(rule, line)) return false;
    return !end || line.bounds.standardized().midY() < *end;
}

// A piece of the field's own label that the recognizer read apart from the value ("Adr", "Adi"
// for "Adresse"): its letters begin the label, one of them misread at most.
bool CardOcrizer::isPieceOfLabel(const CardFieldRule& rule, const OrvTextLine& line) {
    const std::string letters = ReducedText::lowerKept(line.value, kLetters);
    if (letters.empty()) return false;
    for (const auto& label : rule.removedLabels) {
        const std::string labelLetters = ReducedText::lowerKept(label, kLetters);
        if (letters.size() > labelLetters.size()) continue;
        const std::string start = labelLetters.substr(0, letters.size());
        if (StringMetrics(letters).distanceLevenshtein(start) <= (letters.size() < 3 ? 0 : 1)) return true;
    }
    return false;
}

// The top of the first label printed below the value's first line, with a quarter of its height:
// a field's lines end above the next field's label.
std::optional<double> CardOcrizer::nextLabelTop(const Rect& firstBox) const {
    const Rect first = firstBox.standardized();
    std::optional<double> top;
    for (const auto& [code, box] : iKeysRect) {
        const Rect label = box.standardized();
        if (!(label.midY() > first.maxY() - 0.25 * first.height)) continue;
        const double edge = label.minY() + 0.25 * label.height;
        if (!top || edge < *top) top = edge;
    }
    return top;
}

// Text left on the first line's row, just after its end: the rest of the line, read apart.
bool CardOcrizer::holdsPieceAfter(const CardFieldRule& rule, const Rect& area, const Rect& firstBox) const {
    const Rect first = firstBox.standardized();
    for (const auto& line : valideLines) {
        const Rect box = line->bounds.standardized();
        if (!box.intersection(area) || !mayContinue(rule, *line, std::nullopt)) continue;
        const double height = std::min(box.height, first.height);
        const double shared = std::min(box.maxY(), first.maxY()) - std::max(box.minY(), first.minY());
        const bool onTheRow = shared >= 0.5 * height;
        const bool after =
            box.minX() >= first.maxX() - 0.5 * height && box.minX() < first.maxX() + 3 * height;
        if (onTheRow && after) return true;
    }
    return false;
}

// A line that begins with one of the card's labels ("Etat civil 123/1985") is another field's.
bool CardOcrizer::startsWithAnchorLabel(const OrvTextLine& line) const {
    const std::string letters = ReducedText::lowerKept(line.value, kLetters);
    for (const auto& [code, label] : iKeyValue)
        if (const auto start = labelStart(letters, label); start && *start <= 1) return true;
    return false;
}

std::optional<CardOcrizer::Pick> CardOcrizer::continuationInBand(const CardFieldRule& rule, const Rect& area,
                                                                 const Rect& firstBox,
                                                                 std::optional<double> end) {
    const Rect band = bandBelow(firstBox);
    std::optional<Pick> best;
    float bestScore = 0;
    for (std::size_t i = 0; i < valideLines.size(); ++i) {
        const OrvTextLine& line = *valideLines[i];
        if (!line.bounds.standardized().intersection(area)) continue;
        const float score = shareOf(line.bounds, band);
        if (score > bestScore && mayContinue(rule, line, end)) {
            bestScore = score;
            best = Pick{valideLines[i], i, score, {}, false};
        }
    }
    if (!best || !(bestScore > kAcceptAbove)) return std::nullopt;
    return best;
}

// On a tilted or shaken frame the boxes grow taller than their text, and the band placed from the
// first line's height misses the next line, which may even start level with the first. There the
// next line is the nearest one whose middle lies below the first line's middle (by a fifth of the
// smaller height), that starts within half a line of the first line's bottom, and that reaches
// under the first line's start without starting beyond four fifths of it (a first line that lost
// its label starts further right than the line below).
std::optional<CardOcrizer::Pick> CardOcrizer::continuationOfTiltedLine(const CardFieldRule& rule,
                                                                       const Rect& area, const Rect& firstBox,
                                                                       std::optional<double> end) {
    const Rect first = firstBox.standardized();
    return topmostContinuation(rule, area, end, [&](const Rect& box) {
        const double height = std::min(box.height, first.height);
        const bool lower = box.midY() > first.midY() + 0.2 * height;
        const bool adjoining = box.minY() < first.maxY() + 0.5 * height;
        const bool underTheStart = box.maxX() > first.minX() && box.minX() < first.minX() + 0.8 * first.width;
        return lower && adjoining && underTheStart;
    });
}

// A tilted line's box is centred on the whole line: a short next line printed under its start is
// boxed level with it, or even a little above its box's top, though it stands below the start.
// Such a line starts under the first line's first fifth (or before it, under a label the first
// line lost), is far shorter than it and reaches at least as low.
std::optional<CardOcrizer::Pick> CardOcrizer::continuationBesideTheStart(const CardFieldRule& rule,
                                                                         const Rect& area,
                                                                         const Rect& firstBox,
                                                                         std::optional<double> end) {
    const Rect first = firstBox.standardized();
    return topmostContinuation(rule, area, end, [&](const Rect& box) {
        const double height = std::min(box.height, first.height);
        const bool underTheStart = box.minX() < first.minX() + 0.2 * first.width;
        const bool isShort = box.width < 0.6 * first.width;
        const bool notHigher = box.maxY() >= first.maxY() - 0.25 * height;
        const bool adjoining = box.minY() < first.maxY() + 0.5 * height;
        return underTheStart && isShort && notHigher && adjoining;
    });
}

// The topmost line in the area placed as `follows` asks that may continue the value.
std::optional<CardOcrizer::Pick> CardOcrizer::topmostContinuation(
    const CardFieldRule& rule, const Rect& area, std::optional<double> end,
    const std::function<bool(const Rect&)>& follows) {
    std::optional<Pick> best;
    for (std::size_t i = 0; i < valideLines.size(); ++i) {
        const OrvTextLine& line = *valideLines[i];
        const Rect box = line.bounds.standardized();
        if (!box.intersection(area) || !(box.height > 0)) continue;
        if (!follows(box) || !mayContinue(rule, line, end)) continue;
        if (!best || box.minY() < best->line->bounds.standardized().minY())
            best = Pick{valideLines[i], i, 1.0f, {}, false};
    }
    return best;
}

}  // namespace orvid
