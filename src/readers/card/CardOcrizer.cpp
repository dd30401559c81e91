#include "readers/card/CardOcrizer.h"

#include <limits>
#include <set>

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

// A continuation line sits in a band just below the first line: from a tenth of its height under
// it, half its height high, over the left four fifths of its width.
Rect bandBelow(const Rect& box) {
    const Rect b = box.standardized();
    return {b.x, b.y + 1.1 * b.height, 0.8 * b.width, 0.5 * b.height};
}

}  // namespace

CardOcrizer::CardOcrizer(AnchorTable anchors, AreaTable areas, std::vector<std::string> labels, Layout layout)
    : iKeyValue(std::move(anchors)), blackList(std::move(labels)), fieldsInfo(std::move(areas)),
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
    for (const auto& [area, rows] : fieldsInfo) segmenter.createInitialeFieldArea(area, {kUnset, kUnset, 0, 0});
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
    std::weak_ptr<bool> alive = alive_;
    ocrEngine->recognize(inputImage, [this, alive, completion = std::move(completion)](OrvTextLines lines) {
        // A reader replaced while its frame was being recognised reads nothing from it.
        completion(alive.lock() ? findAnchors(lines) : 0);
    });
}

int CardOcrizer::findAnchors(const OrvTextLines& lines) {
    if (lines.empty()) return 0;
    processCheck = 0;
    for (const auto& line : lines) {
        if (!line) continue;
        if (ReducedText::lowerKept(line->value, kLettersDigits).size() >= layout_.minLineLength)
            valideLines.push_back(line);
        const std::string letters = ReducedText::lowerKept(line->value, kLetters);
        for (const auto& [code, label] : iKeyValue) {
            if (letters.find(label) == std::string::npos) continue;
            iKeysRect[code] = line->bounds;
            for (const auto& [area, rows] : fieldsInfo) {
                auto row = rows.find(code);
                if (row != rows.end()) segmenter.estimateArea(area, line->bounds, row->second);
            }
        }
    }
    processCheck = static_cast<int>(iKeysRect.size());
    return processCheck;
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
            if (!label.empty() && test.text() == ReducedText::of(label, true, rule.testSet).text()) return false;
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
    }
    // A line holding nothing but the field's label gives no value: it is not the field.
    if (card::trimmed(value).empty()) return std::nullopt;
    return value;
}

std::optional<CardOcrizer::Pick> CardOcrizer::pickLine(const CardFieldRule& rule, const Rect& area) {
    std::optional<Pick> best;
    float bestScore = 0;
    for (std::size_t i = 0; i < valideLines.size(); ++i) {
        const OrvTextLinePtr& line = valideLines[i];
        const ReducedText test = ReducedText::of(line->value, !rule.testAsRead, rule.testSet);
        bool prefixed = false;
        for (const auto& prefix : rule.prefixes) prefixed = prefixed || test.startsWith(prefix);
        prefixed = prefixed && !holdsBlackWord(rule, test);
        const bool inside = line->bounds.standardized().intersection(area).has_value();
        if (!inside && !prefixed) continue;
        const float score = shareOf(line->bounds, area);

        if (inside && rule.labelTest && rule.labelTest(test) && (!rule.labelNeedsScore || score > kAcceptAbove)) {
            if (auto value = storedValue(rule, *line)) {
                best = Pick{line, i, 1.0f, std::move(*value), true};
                bestScore = 1.0f;
                break;
            }
            continue;
        }
        if (prefixed) {
            if (auto value = storedValue(rule, *line)) {
                bestScore = rule.prefixScoresFull ? 1.0f : score;
                best = Pick{line, i, bestScore, std::move(*value), false};
            }
            continue;
        }
        if (!(score > bestScore)) continue;
        if (!passesOrdinaryTests(rule, CardCandidate{*this, *line, test, score})) continue;
        if (auto value = storedValue(rule, *line)) {
            bestScore = score;
            best = Pick{line, i, score, std::move(*value), false};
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

void CardOcrizer::store(const std::string& key, const Pick& pick) {
    fieldsResult->addFieldInfo(key, pick.value);
    drawingRect.push_back(pick.line->bounds);
    if (pick.index < valideLines.size() && valideLines[pick.index] == pick.line)
        valideLines.erase(valideLines.begin() + static_cast<std::ptrdiff_t>(pick.index));
}

bool CardOcrizer::readField(const CardFieldRule& rule) {
    auto area = segmenter.getRectByField(rule.areaName());
    if (!area) return false;
    auto pick = pickLine(rule, *area);
    if (!pick) return false;
    store(rule.key, *pick);
    if (rule.joinsNextLine) joinNextLine(rule, *area, pick->line->bounds);
    return true;
}

void CardOcrizer::joinNextLine(const CardFieldRule& rule, const Rect& area, const Rect& firstBox) {
    const Rect band = bandBelow(firstBox);
    std::optional<std::size_t> bestIndex;
    float bestScore = 0;
    for (std::size_t i = 0; i < valideLines.size(); ++i) {
        const OrvTextLine& line = *valideLines[i];
        if (!line.bounds.standardized().intersection(area)) continue;
        const float score = shareOf(line.bounds, band);
        const ReducedText test = ReducedText::of(line.value, !rule.testAsRead, rule.testSet);
        if (score > bestScore && test.text() != "ETATCIVIL" && test.text() != "TATCIVIL" && test.size() >= 3) {
            bestScore = score;
            bestIndex = i;
        }
    }
    if (!bestIndex || !(bestScore > kAcceptAbove)) return;
    const OrvTextLinePtr next = valideLines[*bestIndex];
    const std::string first = fieldsResult->getFieldInfoByKey(rule.key).value_or("");
    const std::string second = ReducedText::of(next->value, true, rule.storedSet).text();
    store(rule.key, Pick{next, *bestIndex, bestScore, first + " " + second, false});
}

}  // namespace orvid
