// `orvid-commands COMMAND ARGS...`: runs the commands of `orvid` that need the library; `orvid`
// itself starts it for them, and answers the help without it.
#include <exception>
#include <iostream>

#include "Command.h"
#include "StandardOutput.h"

namespace orvid::cli {
std::map<std::string, Command>& commands() {
    static std::map<std::string, Command> all;
    return all;
}
}  // namespace orvid::cli

int main(int argc, char** argv) {
    orvid::programs::StandardOutput output;
    const auto& commands = orvid::cli::commands();
    const auto found = argc < 2 ? commands.end() : commands.find(argv[1]);
    if (found == commands.end()) {
        std::cerr << "orvid: unknown command '" << (argc < 2 ? "" : argv[1])
                  << "' (orvid help lists the commands)\n";
        return output.checkedStatus("orvid", 2);
    }
    int status = 1;
    try {
        status = found->second.run(std::vector<std::string>(argv + 2, argv + argc));
    } catch (const std::exception& error) {
        // Reported as a failure in one line rather than an abort with a core dump.
        std::cerr << "orvid " << found->first << ": " << error.what() << "\n";
    }
    return output.checkedStatus("orvid " + found->first, status);
}
