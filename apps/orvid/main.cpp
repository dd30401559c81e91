#include <exception>
#include <iostream>
#include <set>

#include "Command.h"

#ifndef ORVID_VERSION
#define ORVID_VERSION "unknown"
#endif

namespace orvid::cli {
std::map<std::string, Command>& commands() {
    static std::map<std::string, Command> all;
    return all;
}
}  // namespace orvid::cli

namespace {

constexpr const char* kExitStatus = R"(exit status:
  0  success
  1  the work failed: a file, the camera, the service, the database or the document was not
     read or written (one line on standard error says which and why)
  2  usage error: an unknown command or option, a missing or wrong value)";

// Every option any command takes, once, with the first command's description.
orvid::cli::OptionTable commandOptions() {
    orvid::cli::OptionTable all;
    std::set<std::string> seen;
    for (const auto& [name, command] : orvid::cli::commands())
        for (const auto& option : command.options.options())
            if (option.name.front() == '-' && seen.insert(option.name).second) all = all.with({option});
    return all;
}

void printHelp(std::ostream& out) {
    out << "usage: orvid COMMAND [OPTION...] [ARG...]\n"
           "       orvid COMMAND --help    what a command does and every option it takes\n\ncommands:\n";
    for (const auto& [name, command] : orvid::cli::commands()) out << "  " << command.summary << "\n";
    out << "\noptions of the commands (orvid COMMAND --help says which takes which):\n";
    commandOptions().print(out);
    out << "\nglobal options:\n";
    orvid::cli::OptionTable{{"-h, --help", "", "this help (also: orvid help)"},
                            {"--version", "", "the program's version"}}
        .print(out);
    out << "\n" << kExitStatus << "\n";
}

int usageError(const std::string& problem) {
    std::cerr << "orvid: " << problem << " (orvid help lists the commands)\n";
    return 2;
}

int run(const std::vector<std::string>& args) {
    if (args.empty()) return usageError("give a command");
    const std::string& name = args.front();
    if (name == "--help" || name == "-h" || name == "help") {
        printHelp(std::cout);
        return 0;
    }
    if (name == "--version") {
        std::cout << "orvid " << ORVID_VERSION << "\n";
        return 0;
    }
    const auto found = orvid::cli::commands().find(name);
    if (found == orvid::cli::commands().end())
        return usageError((name.size() > 1 && name[0] == '-' ? "unknown option '" : "unknown command '") + name + "'");
    return found->second.run(std::vector<std::string>(args.begin() + 1, args.end()));
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        // Reported as a failure in one line rather than an abort with a core dump.
        std::cerr << "orvid: " << error.what() << "\n";
        return 1;
    }
}
