#include "recognition/DocumentIdentity.h"

#include <algorithm>
#include <optional>

#include "core/StringMetrics.h"
#include "platform/base/Unicode.h"

namespace orvid {

namespace {

// The first of them both readings give is the document's number (a zone's personal number, under
// cin_id, is never compared: its document number comes first).
constexpr const char* kNumbers[] = {"document_number", "cin_id", "cin_id_back"};
constexpr const char* kNames[] = {"last_name", "first_name", "father_name", "mother_name"};

// Misread characters a value may hold and still be the same value: a number's quarter, a name's
// third.
constexpr std::size_t kNumberShare = 4;
constexpr std::size_t kNameShare = 3;

// What a reading gives a field to compare: nothing when it lacks it, holds it empty, or saw it cut
// short or misread.
std::optional<std::string> comparable(const FieldsInformation& reading, const std::string& name) {
    const auto value = reading.getFieldInfoByKey(name);
    if (!value || reading.isCutShort(name) || reading.isMisread(name)) return std::nullopt;
    const std::size_t start = value->find_first_not_of(' ');
    if (start == std::string::npos) return std::nullopt;
    return value->substr(start, value->find_last_not_of(' ') - start + 1);
}

int editsBetween(const std::string& one, const std::string& other) {
    return StringMetrics(one).distanceLevenshtein(other);
}

bool differBeyond(const std::string& one, const std::string& other, std::size_t share) {
    const std::size_t longer = std::max(unicode::graphemeCount(one), unicode::graphemeCount(other));
    const auto allowed = static_cast<int>(std::max<std::size_t>(1, longer / share));
    return editsBetween(one, other) > allowed;
}

}  // namespace

bool DocumentIdentity::numbersDiffer(const std::string& one, const std::string& other) {
    return differBeyond(one, other, kNumberShare);
}

bool DocumentIdentity::confirmedNumbersDiffer(const std::string& one, const std::string& other) {
    return editsBetween(one, other) > 1;
}

bool DocumentIdentity::namesAnotherDocument(const FieldsInformation& one, const FieldsInformation& other) {
    for (const char* key : kNumbers) {
        const auto first = comparable(one, key), second = comparable(other, key);
        if (!first || !second) continue;
        if (one.isConfirmedByCheckDigit(key) && other.isConfirmedByCheckDigit(key))
            return confirmedNumbersDiffer(*first, *second);
        return numbersDiffer(*first, *second);
    }
    bool compared = false;
    for (const char* key : kNames) {
        const auto first = comparable(one, key), second = comparable(other, key);
        if (!first || !second) continue;
        if (!differBeyond(*first, *second, kNameShare)) return false;
        compared = true;
    }
    return compared;
}

}  // namespace orvid
