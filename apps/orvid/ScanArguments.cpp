#include "ScanArguments.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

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

ScanArguments::ScanArguments(std::string command, const char* usage, const char* help)
    : command_(std::move(command)), usage_(usage), help_(help) {}

std::optional<ParsedArguments> ScanArguments::parse(const std::vector<std::string>& args,
                                                    const std::set<std::string>& valueOptions,
                                                    const std::set<std::string>& flagOptions) {
    ParsedArguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string error;
        switch (takeServiceOption(args, i, parsed.service, error)) {
            case OptionMatch::taken: continue;
            case OptionMatch::wrong: usageError(error); return std::nullopt;
            case OptionMatch::notMine: break;
        }
        if (arg == "--help" || arg == "-h") {
            std::cout << usage_ << "\n\n" << help_ << "\n";
            exitStatus_ = 0;
            return std::nullopt;
        }
        if (valueOptions.count(arg)) {
            if (i + 1 >= args.size()) {
                usageError(arg + " needs a value");
                return std::nullopt;
            }
            parsed.values[arg] = args[++i];
        } else if (flagOptions.count(arg)) {
            parsed.flags.insert(arg);
        } else if (!arg.empty() && arg[0] == '-') {
            usageError("unknown option '" + arg + "'");
            return std::nullopt;
        } else {
            parsed.files.push_back(arg);
        }
    }
    if (const auto problem = serviceOptionsProblem(parsed.service)) {
        usageError(*problem);
        return std::nullopt;
    }
    return parsed;
}

int ScanArguments::usageError(const std::string& problem) {
    std::cerr << "orvid " << command_ << ": " << problem << "\n" << usage_ << "\n";
    exitStatus_ = 2;
    return 2;
}

int ScanArguments::failure(const std::string& line) const {
    std::cerr << "orvid " << command_ << ": " << line << "\n";
    return 1;
}

std::optional<std::string> inputProblem(const std::optional<std::string>& camera, const std::vector<std::string>& files,
                                        const std::string& lang) {
    if (lang != "fra" && lang != "ara" && lang != "eng") return "--lang takes fra, ara or eng";
    if (camera && !files.empty()) return "--camera and files exclude each other";
    if (!camera && files.empty()) return "give --camera N or at least one file";
    for (const auto& file : files) {
        std::error_code ignored;
        if (!std::filesystem::is_regular_file(file, ignored)) return "cannot read '" + file + "': no such file";
    }
    return std::nullopt;
}

std::optional<std::string> documentTypeProblem(const std::string& type) {
    const auto firstLetter = std::find_if_not(type.begin(), type.end(), [](char c) { return c >= '0' && c <= '9'; });
    const auto digits = static_cast<std::size_t>(firstLetter - type.begin());
    const bool lettersOnly = std::all_of(firstLetter, type.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    if (digits == 0 || digits % 2 != 0 || firstLetter == type.end() || !lettersOnly)
        return "side codes of two digits each, then a country code of lower-case letters (for example 0102mar, "
               "03fra)";
    return std::nullopt;
}

}  // namespace orvid::cli
