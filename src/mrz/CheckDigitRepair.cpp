/*
 * Repairs misread zone characters one field at a time. repairedZone parses the lines once. For
 * each field whose check fails, onlyRepair tries every single swap within a confusion group over
 * the field's characters and its check digit, and reparses each trial with the caller's parse. A
 * swap is kept only when it is the sole one that makes the field and every check digit hold. Later
 * fields are then tried on the repaired lines and result.
 */
#include "mrz/CheckDigitRepair.h"

#include <optional>

namespace orvid::mrz {

namespace {

const std::u32string kConfusionGroups[] = {U"8B", U"0ODQ", U"1I", U"5S", U"2Z", U"6G"};

struct Repair {
    ZoneLines lines;
    OrvMRZResult result;
};

// The one change that makes the field and the whole zone hold; nothing when there are none or
// several.
std::optional<Repair> onlyRepair(const ZoneLines& lines, const CheckedField& field, const ZoneParse& parse) {
    std::optional<Repair> found;
    const std::u32string& line = lines[field.line];
    // The bound is inclusive, so start + length, the check digit itself, is tried too.
    for (int position = field.start; position <= field.start + field.length; ++position) {
        if (position < 0 || std::size_t(position) >= line.size()) continue;
        for (char32_t other : confusedWith(line[position])) {
            ZoneLines trial = lines;
            trial[field.line][position] = other;
            OrvMRZResult result = parse(trial);
            if (!field.holds(result) || !result.allCheckDigitsValid) continue;
            // A second passing change makes the repair ambiguous, so the field is left as read.
            if (found) return std::nullopt;
            found = Repair{std::move(trial), std::move(result)};
        }
    }
    return found;
}

}  // namespace

std::u32string confusedWith(char32_t c) {
    for (const std::u32string& group : kConfusionGroups) {
        if (group.find(c) == std::u32string::npos) continue;
        std::u32string others = group;
        // c itself is dropped: for '0' the others are "ODQ".
        others.erase(others.find(c), 1);
        return others;
    }
    return {};
}

OrvMRZResult repairedZone(ZoneLines lines, const std::vector<CheckedField>& fields, const ZoneParse& parse) {
    OrvMRZResult result = parse(lines);
    for (const CheckedField& field : fields) {
        if (field.line >= lines.size() || field.holds(result)) continue;
        if (auto repair = onlyRepair(lines, field, parse)) {
            lines = std::move(repair->lines);
            result = std::move(repair->result);
        }
    }
    return result;
}

}  // namespace orvid::mrz
