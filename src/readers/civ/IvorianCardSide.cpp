/*
 * Turns one side's fixed description into the Layout given to CardOcrizer's constructor, and into
 * the settings setUp applies to the built reader.
 */
#include "readers/civ/IvorianCardSide.h"

#include "readers/card/AreaTemplate.h"

namespace orvid::civ {

CardOcrizer::Layout IvorianCardSide::layout() const {
    // Areas are placed from label pitch only when some pitch labels are given.
    return {.minLineLength = minLineLength,
            .anchorsNeeded = 3,
            .outlineKey = "docImage",
            .placesFromPitch = !pitchLabels.empty(),
            .pitchLabels = pitchLabels};
}

void IvorianCardSide::setUp(CardOcrizer& reader) const {
    reader.estimationThreshold = estimationThreshold;
    reader.fieldsCount = fieldsCount;
    reader.faceNotIn = faceNotIn;
    reader.fieldsInfo = card::AreaTemplate::readAndCheck(areaTemplate, anchorCodes, areaNames, name);
}

}  // namespace orvid::civ
