#include "mrz/MRZReading.h"

#include "platform/base/CalendarDate.h"
#include "platform/base/Unicode.h"

namespace orvid::mrz {

namespace {

// The personal number when its own check digit fails (which explains a failing composite too).
// Otherwise, when the composite fails, every field it covers: one of them, or the composite digit
// itself, is misread or misprinted, and which is not known.
// The number and the dates carry check digits, and so does the personal number: its own on a
// passport's page, the composite's elsewhere. A visa's optional data has none.
void markCheckedFields(FieldsInformation& fields, const OrvMRZResult& zone) {
    fields.checkedFields.insert({"document_number", "birth_date", "validity_date"});
    if (zone.documentType.empty() || zone.documentType.front() != 'V') fields.checkedFields.insert("cin_id");
}

void markUnconfirmedFields(FieldsInformation& fields, const OrvMRZResult& zone) {
    if (zone.isPersonalNumberValid == false) {
        fields.unconfirmedFields.insert("cin_id");
        fields.misreadFields.insert("cin_id");
    } else if (!zone.allCheckDigitsValid)
        fields.unconfirmedFields.insert({"document_number", "cin_id", "birth_date", "validity_date"});
}

}  // namespace

std::string zoneCharacters(const std::string& recognized) {
    std::string kept;
    // Multi-byte characters never hold ASCII bytes, so a byte-wise filter is exact.
    for (char c : unicode::toUpper(recognized))
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '<') kept.push_back(c);
    return kept;
}

std::string dottedDate(const std::optional<std::chrono::year_month_day>& date) {
    if (!date) return "";
    return CalendarDate{int(date->year()), int(unsigned(date->month())), int(unsigned(date->day()))}.dotted();
}

Rect lowerHalfOf(const Image& frame) {
    const double width = frame.width(), height = frame.height();
    return Rect{0, height * 0.5, width, height};
}

void writeZoneFields(FieldsInformation& fields, const OrvMRZResult& zone) {
    fields.addFieldInfo("document_number", zone.documentNumber);
    fields.addFieldInfo("cin_id", zone.personalNumber);
    fields.addFieldInfo("first_name", zone.givenNames);
    fields.addFieldInfo("last_name", zone.surnames);
    fields.addFieldInfo("country_code", zone.countryCode);
    fields.addFieldInfo("nationality", zone.nationalityCountryCode);
    fields.addFieldInfo("birth_date", dottedDate(zone.birthdate));
    fields.addFieldInfo("sex", zone.sex.value_or(""));
    fields.addFieldInfo("validity_date", dottedDate(zone.expiryDate));
    markCheckedFields(fields, zone);
    markUnconfirmedFields(fields, zone);
    settleNamesLetterByLetter(fields);
}

void settleNamesLetterByLetter(FieldsInformation& fields) {
    fields.letterByLetterFields.insert({"first_name", "last_name"});
}

}  // namespace orvid::mrz
