#include "orvid/OrvMRZParser.h"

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
    switch (mrzFormat(*lines)) {
        case MRZFormat::td1: return TD1(*lines, *formatter).result();
        case MRZFormat::td2: return TD2(*lines, *formatter).result();
        case MRZFormat::td3: return TD3(*lines, *formatter).result();
        case MRZFormat::invalid: break;
    }
    return std::nullopt;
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
