#include <iostream>

#include "Command.h"

namespace orvid::cli {
std::map<std::string, Command>& commands() {
    static std::map<std::string, Command> all;
    return all;
}
}  // namespace orvid::cli

namespace {
int usage(std::ostream& out) {
    out << "usage: orvid COMMAND [ARGS...]\n\ncommands:\n";
    for (const auto& [name, command] : orvid::cli::commands()) out << "  " << command.summary << "\n";
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage(std::cerr);
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        usage(std::cout);
        return 0;
    }
    auto it = orvid::cli::commands().find(name);
    if (it == orvid::cli::commands().end()) {
        std::cerr << "orvid: unknown command '" << name << "'\n";
        return usage(std::cerr);
    }
    return it->second.run(std::vector<std::string>(argv + 2, argv + argc));
}
