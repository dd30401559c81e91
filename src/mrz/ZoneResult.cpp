/*
 * Flattens a zone's common fields into an OrvMRZResult. Texts and dates come from the fields; the
 * layout's personal data and check flags are passed through as given.
 */
#include "mrz/ZoneResult.h"

namespace orvid::mrz {

OrvMRZResult zoneResult(const CommonZoneFields& zone, std::string personalNumber,
                        std::optional<std::string> personalNumber2, std::optional<bool> isPersonalNumberValid,
                        bool allCheckDigitsValid) {
    // A names field that yields nothing gives default-constructed primary and secondary names, not
    // a missing result.
    const MRZNames holder = zone.names.names().value_or(MRZNames{});
    return OrvMRZResult{
        textOf(zone.documentType),
        textOf(zone.countryCode),
        holder.primary,
        holder.secondary,
        textOf(zone.documentNumber),
        textOf(zone.nationality),
        zone.birthdate.date(),
        zone.sex.text(),
        zone.expiryDate.date(),
        std::move(personalNumber),
        std::move(personalNumber2),
        *zone.documentNumber.isValid,
        *zone.birthdate.isValid,
        *zone.expiryDate.isValid,
        isPersonalNumberValid,
        allCheckDigitsValid,
    };
}

}  // namespace orvid::mrz
