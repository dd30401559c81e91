// `orvid types`: the document type codes the readers serve, with their sides and readers.
#include <iostream>

#include "CommandCatalog.h"
#include "TypesCommand.h"
#include "recognition/ReaderChoice.h"

namespace orvid::cli {

namespace {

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
    return "none";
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

void printType(const std::string& country, const std::vector<std::string>& sides) {
    std::string code;
    for (const auto& side : sides) code += side;
    code += country;
    std::cout << "  " << code << std::string(code.size() < 10 ? 10 - code.size() : 1, ' ');
    for (std::size_t i = 0; i < sides.size(); ++i)
        std::cout << (i ? "; " : "") << "side " << sides[i] << ": "
                  << readerName(ReaderChoice::forSide(country, sides[i]));
    std::cout << "\n";
}

}  // namespace

int runTypes(const std::vector<std::string>& args) {
    const CommandInfo& command = commandInfo("types");
    if (args.size() == 1 && (args.front() == "--help" || args.front() == "-h")) {
        printCommandHelp(command, std::cout);
        return 0;
    }
    if (!args.empty()) {
        std::cerr << "orvid types: takes no arguments ('" << args.front() << "')\n"
                  << command.help.usage << "\n";
        return 2;
    }
    std::cout << "type code and sides:\n";
    for (const auto& country : kCountries)
        for (const auto& group : kSideGroups)
            if (const auto sides = readableSides(country, group); !sides.empty()) printType(country, sides);
    std::cout << "Any other country code of lower-case letters is read as " << kCountries.back() << " is.\n";
    return 0;
}

}  // namespace orvid::cli
