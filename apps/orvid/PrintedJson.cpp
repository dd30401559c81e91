/*
 * Prints a command's JSON result indented, while each service answer inside it is printed
 * compactly or, when too long, replaced by a short note. text puts a unique placeholder string
 * where each answer stands, dumps the whole value indented, then replaces each quoted placeholder
 * in the output with the answer's compact text. omitted builds the note, keeping the answer's
 * string status fields of at most 1024 bytes.
 */
#include "PrintedJson.h"

#include "platform/base/Console.h"

namespace orvid::cli {

namespace {

using nlohmann::json;

std::string compactText(const json& value) {
    // Compact, non-ASCII kept as it is, and invalid UTF-8 replaced rather than thrown on.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// A string no printed result holds otherwise: its control characters are escaped when printed.
std::string placeholder(std::size_t index) {
    // The index makes each answer's marker unique within one printed result.
    return "\x01orvid-service-answer-" + std::to_string(index) + "\x01";
}

}  // namespace

json PrintedJson::omitted(const json& answer, std::size_t compactBytes) {
    json note = json::object();
    for (const char* key : {"status_code", "status_label"}) {
        const auto found = answer.is_object() ? answer.find(key) : answer.end();
        if (answer.is_object() && found != answer.end() && found->is_string() &&
            found->get<std::string>().size() <= 1024)
            note[key] = *found;
    }
    note["omitted"] = "the answer's compact text of " + std::to_string(compactBytes) +
                      " bytes is above the " + std::to_string(kMaxAnswerBytes) + " printed at most";
    return note;
}

std::string PrintedJson::text(json value, const std::vector<json::json_pointer>& answers) {
    std::vector<std::pair<std::string, std::string>> substitutions;  // placeholder as printed, answer
    for (const auto& pointer : answers) {
        // A pointer that is absent or leads to null is skipped, and the value there stays as it
        // is.
        if (!value.contains(pointer) || value.at(pointer).is_null()) continue;
        std::string compact = compactText(value.at(pointer));
        if (compact.size() > kMaxAnswerBytes) {
            value.at(pointer) = omitted(value.at(pointer), compact.size());
            continue;
        }
        // Example: the first answer's marker dumps as a quoted string with its \x01 bytes escaped;
        // that quoted text, quotes included, is what is searched for in the printed output and
        // swapped for the answer's compact JSON.
        const std::string marker = placeholder(substitutions.size());
        value.at(pointer) = marker;
        substitutions.emplace_back(json(marker).dump(), std::move(compact));
    }
    std::string printed = value.dump(2, ' ', false, json::error_handler_t::replace);
    for (const auto& [marker, compact] : substitutions)
        if (const auto at = printed.find(marker); at != std::string::npos)
            printed.replace(at, marker.size(), compact);
    // The escaping runs after the substitution, so the compact answers are covered too.
    return terminalSafeJson(printed);
}

}  // namespace orvid::cli
