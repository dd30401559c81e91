#pragma once
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orvid {

// Field key to field value. Shared by reference between a reader, the manager's candidates, the
// checks and the result: holders replace their reference instead of clearing a map in place.
class FieldsInformation {
public:
    std::map<std::string, std::string> fieldsInformation;
    // Fields a check digit covers (a zone's number and dates): their value is confirmed unless
    // the check failed. A confirmed value settles the field without waiting for other readings.
    std::set<std::string> checkedFields;
    // Fields whose value the reader's own checks did not confirm (zone data whose check digits
    // fail): settling takes a confirmed reading's value for them when there is one.
    std::set<std::string> unconfirmedFields;
    // Fields whose own check digit fails (a zone's personal number): the value read is not the
    // one printed, and settling takes no value from this reading.
    std::set<std::string> misreadFields;
    // Fields printed at fixed places and covered by no check (a zone's names): settling takes each
    // of their letters from the readings that agree on it rather than one reading whole.
    std::set<std::string> letterByLetterFields;
    // The lines of fields printed over several lines (addresses), as read; the value is them
    // joined by blanks. A frame may lose a field's last lines: settling takes each line from the
    // readings that reach it, and a reading that stops early says nothing of the lines after it.
    std::map<std::string, std::vector<std::string>> fieldLines;
    // Fields the reader saw go on beyond what it could read (text on the value's row that it could
    // not make part of it): the reading does not tell where the value ends.
    std::set<std::string> cutShortFields;

    void addFieldInfo(const std::string& fieldName, const std::string& fieldValue) {
        fieldsInformation[fieldName] = fieldValue;
    }
    std::optional<std::string> getFieldInfoByKey(const std::string& fieldName) const {
        auto it = fieldsInformation.find(fieldName);
        if (it == fieldsInformation.end()) return std::nullopt;
        return it->second;
    }
    bool isConfirmed(const std::string& fieldName) const { return !unconfirmedFields.contains(fieldName); }
    // A check digit covers the field and holds.
    bool isConfirmedByCheckDigit(const std::string& fieldName) const {
        return checkedFields.contains(fieldName) && isConfirmed(fieldName);
    }
    bool isMisread(const std::string& fieldName) const { return misreadFields.contains(fieldName); }
    bool settlesLetterByLetter(const std::string& fieldName) const {
        return letterByLetterFields.contains(fieldName);
    }
    bool isMultiLine(const std::string& fieldName) const { return fieldLines.contains(fieldName); }
    bool isCutShort(const std::string& fieldName) const { return cutShortFields.contains(fieldName); }
    int getFieldsSize() const { return static_cast<int>(fieldsInformation.size()); }
    std::vector<std::string> getFieldsName() const {
        std::vector<std::string> names;
        names.reserve(fieldsInformation.size());
        for (const auto& [name, value] : fieldsInformation) names.push_back(name);
        return names;
    }
};

using FieldsInformationPtr = std::shared_ptr<FieldsInformation>;

}  // namespace orvid
