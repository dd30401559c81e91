/*
 * Reads a passport's two-line zone from the lower half of a frame. recognizeImage stores the frame
 * height and runs the zone-lines engine on the cropped lower half. Through keepWidestLines it
 * fills valideLines with the widest and second-widest zone lines, then calls completion with
 * processCheck. inferfieldsInfo resets processCheck and runs getMrz, which orders the two lines
 * top to bottom, parses them, writes the fields and builds drawingRect and docRect. processCheck
 * is shared state: 0 after the reset, 1 once a zone line was kept, 2 once the zone parsed with its
 * personal number, dates and document number all valid.
 */
#include "mrz/SOrvPassportOcrizer.h"

#include <algorithm>

#include "mrz/MRZReading.h"
#include "mrz/SOrvMRZReader.h"
#include "orvid/OrvMRZParser.h"

namespace orvid {

namespace {

// A 44-character passport line still counts with one character missing: 43 passes and 42 does not.
constexpr std::size_t kMinimumZoneCharacters = 43;

bool isZoneLine(const OrvTextLine& line) {
    return mrz::zoneCharacters(line.value).size() >= kMinimumZoneCharacters;
}

double widthOf(const Rect& box) { return box.maxX() - box.minX(); }

Rect movedDown(Rect box, double distance) {
    box.y += distance;
    return box;
}

}  // namespace

SOrvPassportOcrizer::SOrvPassportOcrizer() {
    ocrEngine = mrz::zoneLinesEngine();
    estimationThreshold = 1;
    fieldsCount = 8;
    faceNotIn = false;
}

void SOrvPassportOcrizer::recognizeImage(const Image& inputImage, std::function<void(int)> completion) {
    frameHeight_ = inputImage.height();
    // Without an engine the completion still runs, with processCheck as it stands.
    if (!ocrEngine) {
        completion(processCheck);
        return;
    }
    ocrEngine->recognize(inputImage.crop(mrz::lowerHalfOf(inputImage)),
                         [this, completion = std::move(completion)](OrvTextLines lines) {
                             keepWidestLines(lines);
                             completion(processCheck);
                         });
}

// Positions 0 and 1 of valideLines end up holding the widest and the second-widest zone line.
void SOrvPassportOcrizer::keepWidestLines(const OrvTextLines& lines) {
    if (lines.empty()) return;
    // Two empty lines give positions 0 and 1 something to hold, so getMrz can test their text for
    // emptiness before any zone line is found.
    valideLines.push_back(std::make_shared<OrvTextLine>());
    valideLines.push_back(std::make_shared<OrvTextLine>());
    double widest = 0, second = 0;
    for (const auto& line : lines) {
        const double width = widthOf(line->bounds);
        if (width > widest) {
            if (!isZoneLine(*line)) continue;
            second = widest;
            widest = width;
            const OrvTextLinePtr previousWidest = valideLines[0];
            // The old widest moves to position 1, and a copy stays one place further down; then
            // the new line takes position 0. For example, zone lines of width 300 then 400 leave
            // 400 at 0 and 300 at 1.
            valideLines.insert(valideLines.begin() + 1, previousWidest);
            valideLines.insert(valideLines.begin(), line);
            processCheck = 1;
        } else if (width > second && isZoneLine(*line)) {
            second = width;
            valideLines.insert(valideLines.begin() + 1, line);
            processCheck = 1;
        }
    }
}

int SOrvPassportOcrizer::inferfieldsInfo() {
    processCheck = 0;
    getMrz();
    return processCheck;
}

void SOrvPassportOcrizer::getMrz() {
    if (valideLines.size() < 2 || valideLines[0]->value.empty() || valideLines[1]->value.empty()) return;
    const OrvTextLine& widest = *valideLines[0];
    const OrvTextLine& second = *valideLines[1];
    // The recognised boxes are those of the lower half; the screen wants the whole frame's.
    Rect widestBox = movedDown(widest.bounds, frameHeight_ * 0.5);
    Rect secondBox = movedDown(second.bounds, frameHeight_ * 0.5);

    std::vector<std::string> zone;
    // The box with the smaller minY is the upper one, so the zone lists the upper line first, as
    // the parser reads it.
    if (widestBox.minY() < secondBox.minY()) {
        zone = {mrz::zoneCharacters(widest.value), mrz::zoneCharacters(second.value)};
        drawingRect.push_back(widestBox);
        drawingRect.push_back(secondBox);
    } else {
        zone = {mrz::zoneCharacters(second.value), mrz::zoneCharacters(widest.value)};
        // When the widest line is the lower one, both boxes are moved down by six of their own
        // heights before they are drawn and before docRect is built from them.
        widestBox = movedDown(widestBox, 6 * widestBox.height);
        secondBox = movedDown(secondBox, 6 * secondBox.height);
        drawingRect.push_back(secondBox);
        drawingRect.push_back(widestBox);
    }

    const auto result = OrvMRZParser(true).parse(zone);
    // An empty isPersonalNumberValid fails as surely as false, so only a zone whose personal
    // number carries its own check digit gets through.
    if (!result || result->isPersonalNumberValid != true || !result->isBirthdateValid ||
        !result->isExpiryDateValid || !result->isDocumentNumberValid)
        return;
    mrz::writeZoneFields(*fieldsResult, *result);

    // The document box grows around the two lines by their summed height. For example, boxes at y
    // 500 and 520, each 10 high, give lineHeights 20: top 520 - 80 = 440, bottom 530 + 80 = 610,
    // and 10 more on each side.
    const double lineHeights = widestBox.height + secondBox.height;
    const double left = std::min(widestBox.minX(), secondBox.minX()) - lineHeights / 2;
    const double top = std::max(widestBox.minY(), secondBox.minY()) - 4 * lineHeights;
    const double right = std::max(widestBox.maxX(), secondBox.maxX()) + lineHeights / 2;
    const double bottom = std::max(widestBox.maxY(), secondBox.maxY()) + 4 * lineHeights;
    docRect = Rect{left, top, right - left, bottom - top};
    processCheck = 2;
}

}  // namespace orvid
