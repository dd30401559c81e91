/*
 * Parses a command's arguments into service options, option values, flags and files, and reports
 * usage errors in the command's own words. It also holds the checks on language codes, the
 * camera-or-files choice and document type codes that the commands share. parse walks the
 * arguments once, left to right, and records its exit status on the ScanArguments, so a caller
 * reads exitStatus() after a failed parse.
 */
#include "ScanArguments.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "platform/base/Console.h"

namespace orvid::cli {

std::string ParsedArguments::value(const std::string& name, const std::string& fallback) const {
    const auto found = values.find(name);
    return found == values.end() ? fallback : found->second;
}

std::optional<std::string> ParsedArguments::optional(const std::string& name) const {
    const auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

ScanArguments::ScanArguments(const CommandInfo& command, ErrorStyle style)
    : command_(command), style_(style) {}

std::optional<ParsedArguments> ScanArguments::parse(const std::vector<std::string>& args) {
    ParsedArguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // --help ends parsing where it stands, so arguments after it are not checked, and status 0
        // marks this stop as no error.
        if (arg == "--help" || arg == "-h") {
            printCommandHelp(command_, std::cout);
            exitStatus_ = 0;
            return std::nullopt;
        }
        const Option* option = command_.options.find(arg);
        // Service options go to takeServiceOption with the index. When it does not report them
        // taken, its error ends the parse, or an unknown-option line does when it gives none.
        if (option && option->service) {
            std::string error;
            if (takeServiceOption(args, i, parsed.service, error) == OptionMatch::taken) continue;
            usageError(error.empty() ? "unknown option '" + arg + "'" : error);
            return std::nullopt;
        }
        if (option && option->takesValue()) {
            if (i + 1 >= args.size()) {
                usageError(arg + " needs a value");
                return std::nullopt;
            }
            // A repeated option keeps its last value, and the next argument is taken as the value
            // whatever it is, so '--type --lang' stores '--lang' as the type.
            parsed.values[arg] = args[++i];
        } else if (option) {
            parsed.flags.insert(arg);
        } else if (arg.size() > 1 && arg[0] == '-') {
            usageError("unknown option '" + arg + "'");
            return std::nullopt;
        } else {
            parsed.files.push_back(arg);
        }
    }
    // The service options are checked together only after every argument has been seen.
    if (const auto problem = serviceOptionsProblem(parsed.service)) {
        usageError(*problem);
        return std::nullopt;
    }
    return parsed;
}

int ScanArguments::usageError(const std::string& problem) {
    std::cerr << "orvid " << command_.name << ": " << terminalSafe(problem) << "\n";
    if (style_ == ErrorStyle::problemAndUsage) std::cerr << command_.help.usage << "\n";
    exitStatus_ = 2;
    return 2;
}

int ScanArguments::usage() {
    std::cerr << command_.help.usage << "\n";
    exitStatus_ = 2;
    return 2;
}

int ScanArguments::failure(const std::string& line) const {
    std::cerr << "orvid " << command_.name << ": " << terminalSafe(line) << "\n";
    return 1;
}

std::optional<std::string> languageProblem(const std::string& lang) {
    if (lang != "fra" && lang != "ara" && lang != "eng") return "--lang takes fra, ara or eng";
    return std::nullopt;
}

std::optional<std::string> inputProblem(const std::optional<std::string>& camera,
                                        const std::vector<std::string>& files, const std::string& lang) {
    if (auto problem = languageProblem(lang)) return problem;
    if (camera && !files.empty()) return "--camera and files exclude each other";
    if (!camera && files.empty()) return "give --camera N or at least one file";
    return std::nullopt;
}

std::optional<std::string> documentTypeProblem(const std::string& type) {
    const auto firstLetter =
        std::find_if_not(type.begin(), type.end(), [](char c) { return c >= '0' && c <= '9'; });
    const auto digits = static_cast<std::size_t>(firstLetter - type.begin());
    const bool lettersOnly =
        std::all_of(firstLetter, type.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    // For 0102mar the digits run to index 4, an even count, and 'mar' is all lower-case letters,
    // so there is no problem. Each of '012mar' (odd digits), 'mar' (no digits) and '0102' (no
    // letters) fails.
    if (digits == 0 || digits % 2 != 0 || firstLetter == type.end() || !lettersOnly)
        return "unknown document type '" + type +
               "': side codes of two digits each, then a country code of lower-case letters (for example "
               "0102mar, "
               "03fra)";
    return std::nullopt;
}

}  // namespace orvid::cli
