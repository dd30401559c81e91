#pragma once
#include <chrono>
#include <optional>
#include <string>

#include "orvid/OrvMRZResult.h"
#include "platform/image/Image.h"
#include "platform/image/Rect.h"
#include "orvid/FieldsInformation.h"

namespace orvid::mrz {

// What the zone readers share.

// A recognised line as zone text: upper-cased, keeping only 0-9, A-Z and '<'.
std::string zoneCharacters(const std::string& recognized);
// "dd.MM.yyyy", or the empty text for a date that did not decode.
std::string dottedDate(const std::optional<std::chrono::year_month_day>& date);
// The zone sits in the lower half of a frame: the part of the frame given to the recognizer.
Rect lowerHalfOf(const Image& frame);
// The holder's and the document's fields of an ICAO zone, every key but "mrz_type".
// What the zone's failing check digits leave in doubt is marked unconfirmed, so that settling
// prefers another frame's confirmed reading of it.
void writeZoneFields(FieldsInformation& fields, const OrvMRZResult& zone);
// A zone's names have no check digit and are read at fixed places: their letters are settled by
// what the frames agree on.
void settleNamesLetterByLetter(FieldsInformation& fields);

}  // namespace orvid::mrz
