#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CommandCatalog.h"
#include "ServiceConnection.h"

namespace orvid::cli {

// The arguments of a command that shows a screen: the service options, options with a value,
// plain flags and the input files.
struct ParsedArguments {
    ServiceOptions service;
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
    std::vector<std::string> files;

    std::string value(const std::string& name, const std::string& fallback = {}) const;
    std::optional<std::string> optional(const std::string& name) const;
    bool flag(const std::string& name) const { return flags.count(name) > 0; }
};

// Parses and reports in the command's own words: "orvid NAME: problem" and the usage on standard
// error for a usage error (exit 2), the help on standard output for --help (exit 0), one line for
// a failure (exit 1).
class ScanArguments {
public:
    // How a usage error is told: the problem, then the usage (the commands with many options),
    // or the problem in one line (the commands on files, whose output scripts read line by line).
    enum class ErrorStyle { problemAndUsage, problemOnly };

    explicit ScanArguments(const CommandInfo& command, ErrorStyle style = ErrorStyle::problemAndUsage);

    // Nothing when the command must stop: exitStatus() then says with what.
    std::optional<ParsedArguments> parse(const std::vector<std::string>& args);
    int exitStatus() const { return exitStatus_; }
    int usageError(const std::string& problem);
    // The usage alone, when the command was given nothing to work on.
    int usage();
    int failure(const std::string& line) const;

private:
    const CommandInfo& command_;
    ErrorStyle style_;
    int exitStatus_ = 0;
};

// What is wrong with a document type code, if anything, as a usage error says it: a code is side
// codes of two digits each followed by a country code of lower-case letters ("0102mar", "03fra").
std::optional<std::string> documentTypeProblem(const std::string& type);

// What is wrong with a language code, if anything: the commands speak and read fra, ara or eng.
std::optional<std::string> languageProblem(const std::string& lang);

// What is wrong with the input and language choice, if anything: a language problem, both or
// neither of a camera and files. The files themselves are looked at apart
// (inputFilesProblem): one that cannot be read is a failure, not a usage error.
std::optional<std::string> inputProblem(const std::optional<std::string>& camera,
                                        const std::vector<std::string>& files, const std::string& lang);

}  // namespace orvid::cli
