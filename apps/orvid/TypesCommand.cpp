// `orvid types [--json]`: the document type codes the stored configuration serves (those the
// screens accept), and apart from them the codes the readers know, with their sides and readers.
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>

#include "Command.h"
#include "CommandCatalog.h"
#include "PrintedJson.h"
#include "ScanArguments.h"
#include "core/orvIdDataFile.h"
#include "core/orvIdParams.h"
#include "platform/base/Console.h"
#include "platform/base/Documents.h"
#include "recognition/OcrContext.h"
#include "recognition/ReaderChoice.h"

namespace orvid::cli {

namespace {

using nlohmann::json;

// The countries whose sides have readers of their own; any other reads as the last one.
const std::vector<std::string> kCountries = {"mar", "civ", "fra", "deu"};
// The documents a type code can name, by their sides.
const std::vector<std::vector<std::string>> kSideGroups = {{"01", "02"}, {"03"}, {"04", "05"}, {"14"}};

std::string readerName(const ReaderChoice& choice) {
    using K = ReaderChoice::Kind;
    switch (choice.kind) {
        case K::mrz:
            return "machine-readable zone (" + choice.docType + (choice.faceNone ? ", no photo)" : ")");
        case K::ivorianIdFront: return "Ivorian identity card front";
        case K::ivorianIdBack: return "Ivorian identity card back";
        case K::moroccanIdFront: return "Moroccan identity card front";
        case K::moroccanIdBack: return "Moroccan identity card back";
        case K::moroccanResidenceFront: return "Moroccan residence permit front";
        case K::moroccanResidenceBack: return "Moroccan residence permit back";
        case K::bill: return "utility bill";
        case K::freeDocument: return "printed document (" + choice.countryDoc + ")";
        case K::none: break;
    }
    return "no reader";
}

bool hasReader(const std::string& country, const std::string& side) {
    return ReaderChoice::forSide(country, side).kind != ReaderChoice::Kind::none;
}

// The sides of a group that make a type code: all of them, or the first alone when only it has a
// reader (a one-sided card); nothing when the first has none.
std::vector<std::string> readableSides(const std::string& country, const std::vector<std::string>& group) {
    if (!hasReader(country, group.front())) return {};
    for (const auto& side : group)
        if (!hasReader(country, side)) return {group.front()};
    return group;
}

// {"type", "sides": [{"side", "reader"}]} of a code.
json typeJson(const std::string& code) {
    const std::string country = OcrContext::countryOf(code);
    json sides = json::array();
    for (const auto& side : OcrContext::sidesOf(code))
        sides.push_back({{"side", side}, {"reader", readerName(ReaderChoice::forSide(country, side))}});
    return {{"type", code}, {"sides", sides}};
}

json knownTypes() {
    json types = json::array();
    for (const auto& country : kCountries)
        for (const auto& group : kSideGroups)
            if (const auto sides = readableSides(country, group); !sides.empty()) {
                std::string code;
                for (const auto& side : sides) code += side;
                types.push_back(typeJson(code + country));
            }
    return types;
}

// What the stored configuration says: its database, and the types it serves, or why there are
// none. The database is not made when there is none.
struct StoredTypes {
    std::string database;
    std::optional<std::string> problem;  // no stored configuration, or why it cannot be read
    bool unreadable = false;
    json types = json::array();
};

StoredTypes storedTypes() {
    StoredTypes stored;
    std::string why;
    const std::string documents = platform::documentsDirectory(&why);
    if (documents.empty()) {
        stored.problem = "no stored configuration: there is no Documents directory: " + why;
        return stored;
    }
    stored.database = (std::filesystem::path(documents) / orvIdDataFile::dbPath).string();
    std::error_code ignored;
    if (!std::filesystem::exists(stored.database, ignored)) {
        stored.problem = "no stored configuration (orvid configure loads one)";
        return stored;
    }
    if (const auto problem = orvIdDataFile::shared().readProblem()) {
        stored.problem = "the stored configuration cannot be read: " + *problem;
        stored.unreadable = true;
        return stored;
    }
    for (const auto& type : orvIdParams::shared().getActiveServices(kDocumentProduct))
        stored.types.push_back(typeJson(type));
    if (stored.types.empty()) stored.problem = "no stored configuration (orvid configure loads one)";
    return stored;
}

void printTypes(const json& types) {
    for (const auto& type : types) {
        const std::string code = terminalSafe(type["type"].get<std::string>());
        std::cout << "  " << code << std::string(code.size() < 10 ? 10 - code.size() : 1, ' ');
        bool first = true;
        for (const auto& side : type["sides"]) {
            std::cout << (first ? "" : "; ") << "side " << terminalSafe(side["side"].get<std::string>())
                      << ": " << side["reader"].get<std::string>();
            first = false;
        }
        std::cout << "\n";
    }
}

void printReadable(const StoredTypes& stored, const json& known) {
    if (stored.problem) {
        if (!stored.unreadable) std::cout << *stored.problem << "\n";  // else said on standard error
    } else {
        std::cout << "configured document types (" << terminalSafe(stored.database) << "):\n";
        printTypes(stored.types);
    }
    std::cout << "document types the readers know:\n";
    printTypes(known);
    std::cout << "Any other country code of lower-case letters is read as " << kCountries.back() << " is.\n";
}

int runTypes(const std::vector<std::string>& args) {
    ScanArguments arguments(commandInfo("types"), ScanArguments::ErrorStyle::problemOnly);
    const auto parsed = arguments.parse(args);
    if (!parsed) return arguments.exitStatus();
    if (!parsed->files.empty())
        return arguments.usageError("unknown argument '" + parsed->files.front() + "'");

    const StoredTypes stored = storedTypes();
    const json known = knownTypes();
    if (parsed->flag("--json")) {
        json configured = stored.problem ? json(nullptr) : stored.types;
        json output{{"configured", configured}, {"known", known}};
        if (stored.problem) output["problem"] = *stored.problem;
        if (!stored.database.empty()) output["database"] = stored.database;
        std::cout << PrintedJson::text(output) << "\n";
    } else {
        printReadable(stored, known);
    }
    if (stored.unreadable) std::cerr << "orvid types: " << *stored.problem << "\n";
    return stored.unreadable ? 1 : 0;
}

const CommandRegistration typesRegistration("types", runTypes);

}  // namespace

}  // namespace orvid::cli
