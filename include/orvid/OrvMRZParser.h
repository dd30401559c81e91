#pragma once
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orvid/OrvMRZResult.h"

namespace orvid {

class MRZFieldFormatter;

// Parses the lines of an ICAO 9303 machine-readable zone: two lines of 44 characters (TD3), two
// of 36 (TD2) or three of 30 (TD1). Any text is safe to pass: lines of another shape, or text that
// is not valid UTF-8, give nothing. Lengths count characters, not bytes; lines are used as they
// come (no trimming, no change of case). With ocrCorrection, the character confusions typical of
// text recognition are repaired per field (O and 0 in dates, 0 and O in names, ...).
class OrvMRZParser {
public:
    enum class MRZFormat : int { td1 = 0, td2 = 1, td3 = 2, invalid = 3 };
    static std::optional<MRZFormat> formatFromRawValue(int rawValue);

    explicit OrvMRZParser(bool ocrCorrection);

    // The zone's lines, top line first.
    std::optional<OrvMRZResult> parse(const std::vector<std::string>& mrzLines) const;
    std::optional<OrvMRZResult> parse(std::initializer_list<std::string> mrzLines) const;
    // The zone as one text, its lines separated by "\n" (an empty piece counts as a line).
    std::optional<OrvMRZResult> parse(const std::string& mrzString) const;

private:
    static MRZFormat mrzFormat(const std::vector<std::u32string>& lines);
    static std::optional<std::size_t> uniformedLineLength(const std::vector<std::u32string>& lines);

    std::shared_ptr<const MRZFieldFormatter> formatter;
};

}  // namespace orvid
