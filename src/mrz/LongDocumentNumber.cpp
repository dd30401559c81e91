/*
 * Rebuilds a document number that runs on into the optional data. A filler in the number's
 * check-digit place signals it. The optional data up to its first filler continues the number, and
 * the last of those characters is its check digit.
 */
#include "mrz/LongDocumentNumber.h"

namespace orvid {

std::optional<LongDocumentNumber> LongDocumentNumber::read(const MRZField& documentNumber,
                                                           const MRZField& optionalData,
                                                           const MRZFieldFormatter& formatter) {
    const std::string& data = optionalData.rawValue;
    if (documentNumber.checkDigit != "<" || data.empty() || data.front() == '<') return std::nullopt;
    // For data "345<12", end is 3: "34" extends the number, '5' is its check digit and "12" is
    // formatted as the optional data. With no filler, end is the data's size and the rest is
    // empty.
    const std::size_t end = std::min(data.find('<'), data.size());
    // Zone characters are one byte each; anything else cannot close a number.
    const char lastCharacter = data[end - 1];
    if (static_cast<unsigned char>(lastCharacter) >= 0x80) return std::nullopt;
    const std::string raw = documentNumber.rawValue + data.substr(0, end - 1);
    const std::string checkDigit(1, lastCharacter);
    const std::string rest = end < data.size() ? data.substr(end + 1) : std::string();
    return LongDocumentNumber{
        MRZField(formatter.format(raw, MRZFieldType::documentNumber), raw, checkDigit),
        std::get<std::string>(formatter.format(rest, MRZFieldType::optionalData)),
    };
}

}  // namespace orvid
