#include "orvid/OrvMRZParser.h"

#include "mrz/CheckDigitRepair.h"
#include "mrz/MRZFieldFormatter.h"
#include "mrz/MRZString.h"
#include "mrz/TD1.h"
#include "mrz/TD2.h"
#include "mrz/TD3.h"
#include "mrz/Utf8.h"

namespace orvid {

namespace {

std::optional<std::vector<std::u32string>> decodeLines(const std::vector<std::string>& lines) {
    std::vector<std::u32string> decoded;
    decoded.reserve(lines.size());
    for (const auto& line : lines) {
        auto characters = mrz::decodeUtf8(line);
        if (!characters) return std::nullopt;
        decoded.push_back(std::move(*characters));
    }
    return decoded;
}

bool personalNumberHolds(const OrvMRZResult& zone) { return zone.isPersonalNumberValid == true; }

// The fields a misread character may be repaired in: the passport's personal number, which has a
// check digit of its own and takes part in the composite (a visa has neither). The document number
// is not: its reading is refused when its digit fails, and a wrong repair would let a misread
// number through. Dates have their letters turned into digits by position already.
std::vector<mrz::CheckedField> repairableFields(OrvMRZParser::MRZFormat format,
                                                const std::vector<std::u32string>& lines) {
    if (format != OrvMRZParser::MRZFormat::td3 || mrz::startsWithVisaCode(lines[0])) return {};
    return {{1, 28, 14, personalNumberHolds}};
}

}  // namespace

std::optional<OrvMRZParser::MRZFormat> OrvMRZParser::formatFromRawValue(int rawValue) {
    if (rawValue < 0 || rawValue > 3) return std::nullopt;
    return static_cast<MRZFormat>(rawValue);
}

OrvMRZParser::OrvMRZParser(bool ocrCorrection)
    : formatter(std::make_shared<const MRZFieldFormatter>(ocrCorrection)) {}

std::optional<OrvMRZResult> OrvMRZParser::parse(const std::vector<std::string>& mrzLines) const {
    const auto lines = decodeLines(mrzLines);
    if (!lines) return std::nullopt;
    const MRZFormat format = mrzFormat(*lines);
    if (format == MRZFormat::invalid) return std::nullopt;
    const auto parseLayout = [this, format](const std::vector<std::u32string>& zone) {
        switch (format) {
            case MRZFormat::td1: return TD1(zone, *formatter).result();
            case MRZFormat::td2: return TD2(zone, *formatter).result();
            default: return TD3(zone, *formatter).result();
        }
    };
    if (!formatter->ocrCorrection) return parseLayout(*lines);
    return mrz::repairedZone(*lines, repairableFields(format, *lines), parseLayout);
}

std::optional<OrvMRZResult> OrvMRZParser::parse(std::initializer_list<std::string> mrzLines) const {
    return parse(std::vector<std::string>(mrzLines));
}

std::optional<OrvMRZResult> OrvMRZParser::parse(const std::string& mrzString) const {
    return parse(mrz::splitAtNewlines(mrzString));
}

OrvMRZParser::MRZFormat OrvMRZParser::mrzFormat(const std::vector<std::u32string>& lines) {
    const auto length = uniformedLineLength(lines);
    if (!length) return MRZFormat::invalid;
    if (lines.size() == 2 && *length == TD2::lineLength) return MRZFormat::td2;
    if (lines.size() == 2 && *length == TD3::lineLength) return MRZFormat::td3;
    if (lines.size() == 3 && *length == TD1::lineLength) return MRZFormat::td1;
    return MRZFormat::invalid;
}

std::optional<std::size_t> OrvMRZParser::uniformedLineLength(const std::vector<std::u32string>& lines) {
    if (lines.empty()) return std::nullopt;
    const std::size_t length = lines.front().size();
    for (const auto& line : lines)
        if (line.size() != length) return std::nullopt;
    return length;
}

}  // namespace orvid
