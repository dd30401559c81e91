#include "mrz/SOrvMRZReader.h"

#include <algorithm>
#include <cctype>

#include "mrz/MRZReading.h"
#include "mrz/ZoneBlocks.h"
#include "mrz/customMrzParser.h"
#include "orvid/OrvMRZParser.h"
#include "recognition/DocumentIdentity.h"

namespace orvid {

namespace {

constexpr std::size_t kMinimumLineLength = 29;
constexpr long kMinimumFillers = 3;
constexpr double kDocumentTop = 10;
constexpr long kMinimumDigitsOfAFullLine = 14;

// A zone line whose optional data fills every filler (Belgian cards, many passports' personal
// numbers) has fewer than three "<". It is still taken when it has a zone line's exact length,
// was read as nothing but zone characters and carries the digits of the dates and check digits.
bool isFullZoneLine(const std::string& recognised, const std::string& zoneText) {
    const std::size_t length = zoneText.size();
    if (length != 30 && length != 36 && length != 44) return false;
    std::string upper = recognised;
    std::erase(upper, ' ');
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (upper != zoneText) return false;
    return std::count_if(zoneText.begin(), zoneText.end(), [](char c) { return c >= '0' && c <= '9'; }) >=
           kMinimumDigitsOfAFullLine;
}

bool holdsIcaoFields(const std::optional<OrvMRZResult>& zone) {
    return zone && zone->isDocumentNumberValid && zone->isBirthdateValid && zone->isExpiryDateValid;
}

std::string lettersOnly(const std::string& text) {
    std::string letters;
    for (char c : mrz::zoneCharacters(text))
        if (c >= 'A' && c <= 'Z') letters.push_back(c);
    return letters;
}

// A zone read whole from its block: what its parser gave, and its first and last lines' boxes.
struct WholeZone {
    std::optional<OrvMRZResult> icao;
    std::optional<ParserRes> frenchCard;
    Rect top, bottom;

    const std::string& number() const { return icao ? icao->documentNumber : frenchCard->documentNumber; }
};

std::vector<std::string> zoneTexts(const OrvTextLines& lines, const std::vector<std::size_t>& block,
                                   std::size_t first, std::size_t count) {
    std::vector<std::string> texts;
    for (std::size_t i = first; i < first + count; ++i)
        texts.push_back(mrz::zoneCharacters(lines[block[i]]->value));
    return texts;
}

// The zone of a block: two lines read as an ICAO zone, then as the French card's, then three as an
// ICAO zone, from the block's top down.
std::optional<WholeZone> readBlock(const OrvTextLines& lines, const std::vector<std::size_t>& block) {
    const OrvMRZParser parser(true);
    const auto boxOf = [&](std::size_t i) { return lines[block[i]]->bounds; };
    for (std::size_t first = 0; first + 1 < block.size(); ++first) {
        const auto pair = zoneTexts(lines, block, first, 2);
        if (auto zone = parser.parse(pair); holdsIcaoFields(zone))
            return WholeZone{std::move(zone), std::nullopt, boxOf(first), boxOf(first + 1)};
        auto card = customMrzParser::shared().parseFrIdMrz(pair);
        if (card && card->isBirthdateValid && card->isDocumentNumberValid)
            return WholeZone{std::nullopt, std::move(card), boxOf(first), boxOf(first + 1)};
        if (first + 2 >= block.size()) continue;
        if (auto zone = parser.parse(zoneTexts(lines, block, first, 3)); holdsIcaoFields(zone))
            return WholeZone{std::move(zone), std::nullopt, boxOf(first), boxOf(first + 2)};
    }
    return std::nullopt;
}

// The zones read whole from the frame's blocks of zone lines, from the top down.
std::vector<WholeZone> wholeZones(const OrvTextLines& candidates, const std::vector<Rect>& others) {
    std::vector<Rect> boxes;
    for (const auto& line : candidates) boxes.push_back(line->bounds);
    std::vector<WholeZone> zones;
    for (const auto& block : mrz::zoneBlocks(boxes, others))
        if (auto zone = readBlock(candidates, block)) zones.push_back(std::move(*zone));
    return zones;
}

// Made on first use, as the wrapper's own recognizer would be, then held to zone lines.
class ZoneLinesRecognizer final : public TextRecognizer {
public:
    explicit ZoneLinesRecognizer(TextRecognizerFactory factory) : factory_(std::move(factory)) {}

    std::optional<std::vector<RecognizedBlock>> process(const Image& image) override {
        if (!recognizer_ && factory_) {
            recognizer_ = factory_();
            if (recognizer_) recognizer_->setFocus(RecognitionFocus::zoneLines);
        }
        return recognizer_ ? recognizer_->process(image) : std::nullopt;
    }

    bool ranOutOfTime() const override { return recognizer_ && recognizer_->ranOutOfTime(); }

private:
    TextRecognizerFactory factory_;
    std::shared_ptr<TextRecognizer> recognizer_;
};

}  // namespace

std::shared_ptr<orvOcrEngine> mrz::zoneLinesEngine() {
    return std::make_shared<orvOcrEngine>(std::make_shared<ZoneLinesRecognizer>(textRecognizerFactory()));
}

SOrvMRZReader::SOrvMRZReader() : docID("P") {
    ocrEngine = mrz::zoneLinesEngine();
    estimationThreshold = 1;
    fieldsCount = 8;
    faceNotIn = false;
}

SOrvMRZReader::SOrvMRZReader(bool faceNone, std::string docType) : SOrvMRZReader() {
    faceNotIn = faceNone;
    docID = std::move(docType);
    nbrChar = docID == "P" ? 44 : 0;
}

void SOrvMRZReader::recognizeImage(const Image& inputImage, std::function<void(int)> completion) {
    imageRect = {double(inputImage.width()), double(inputImage.height())};
    if (!ocrEngine) {  // a reader whose manager let it go
        completion(processCheck);
        return;
    }
    ocrEngine->recognize(inputImage.crop(mrz::lowerHalfOf(inputImage)),
                         [this, completion = std::move(completion)](OrvTextLines lines) {
                             keepCandidateLines(lines);
                             completion(processCheck);
                         });
}

void SOrvMRZReader::flush() {
    IdentityOcrizer::flush();
    otherLines_.clear();
}

void SOrvMRZReader::keepCandidateLines(const OrvTextLines& lines) {
    const double halfHeight = imageRect.height * 0.5;
    for (const auto& line : lines) {
        std::string text = mrz::zoneCharacters(line->value);
        const long fillers = std::count(text.begin(), text.end(), '<');
        const bool enoughFillers = text.size() >= kMinimumLineLength && fillers >= kMinimumFillers;
        if (!enoughFillers && !isFullZoneLine(line->value, text)) {
            otherLines_.push_back(line->bounds);
            continue;
        }
        if (text.size() < static_cast<std::size_t>(std::max(nbrChar, 0))) text.resize(nbrChar, '<');
        valideLines.push_back(std::make_shared<OrvTextLine>(std::move(text), line->bounds));
        Rect inFrame = line->bounds;
        inFrame.y += halfHeight;
        drawingRect.push_back(inFrame);
    }
    if (valideLines.size() > 1) processCheck = 1;
}

int SOrvMRZReader::inferfieldsInfo() {
    processCheck = 0;
    getMrz();
    if (processCheck > 0 && fieldsResult->getFieldInfoByKey("mrz_type") != docID) processCheck = 0;
    return processCheck;
}

void SOrvMRZReader::getMrz() {
    if (valideLines.size() < 2) return;
    const std::vector<WholeZone> zones = wholeZones(valideLines, otherLines_);
    if (zones.empty()) return;
    // Two whole zones of two documents: neither is read, rather than the wrong one.
    for (const WholeZone& zone : zones) {
        if (DocumentIdentity::confirmedNumbersDiffer(zones.front().number(), zone.number())) {
            twoDocumentsSeen = true;
            return;
        }
    }
    const WholeZone& zone = zones.front();
    if (zone.icao) fillResult(*zone.icao);
    else fillCustomResult(*zone.frenchCard);
    setDocRect(zone.top, zone.bottom);
    processCheck = 2;
}

void SOrvMRZReader::fillResult(const OrvMRZResult& mrzRes) {
    fieldsResult->addFieldInfo("mrz_type", lettersOnly(mrzRes.documentType));
    mrz::writeZoneFields(*fieldsResult, mrzRes);
}

void SOrvMRZReader::fillCustomResult(const ParserRes& mrzRes) {
    fieldsResult->addFieldInfo("mrz_type", lettersOnly(mrzRes.documentType));
    fieldsResult->addFieldInfo("document_number", mrzRes.documentNumber);
    fieldsResult->addFieldInfo("cin_id", mrzRes.personalNumber);
    fieldsResult->addFieldInfo("first_name", mrzRes.givenNames);
    fieldsResult->addFieldInfo("last_name", mrzRes.surnames);
    fieldsResult->addFieldInfo("country_code", mrzRes.countryCode);
    fieldsResult->addFieldInfo("nationality", mrzRes.nationalityCountryCode);
    fieldsResult->addFieldInfo("birth_date", mrz::dottedDate(mrzRes.birthdate));
    fieldsResult->addFieldInfo("sex", mrzRes.sex);
    fieldsResult->checkedFields.insert({"document_number", "birth_date"});  // the parser checked both
    mrz::settleNamesLetterByLetter(*fieldsResult);
}

// The document reaches from near the frame's top edge down to one zone height below the zone,
// and one zone height beyond it on either side. Boxes are in the lower half's coordinates.
void SOrvMRZReader::setDocRect(const Rect& topLine, const Rect& bottomLine) {
    const double halfHeight = imageRect.height * 0.5;
    const double zoneHeight = bottomLine.maxY() - topLine.minY();
    const double left = std::min(topLine.minX(), bottomLine.minX()) - zoneHeight;
    const double right = std::max(topLine.maxX(), bottomLine.maxX()) + zoneHeight;
    const double bottom = halfHeight + bottomLine.maxY() + zoneHeight;
    docRect = Rect{left, kDocumentTop, right - left, bottom - kDocumentTop};
}

}  // namespace orvid
