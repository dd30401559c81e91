#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "OptionTable.h"

namespace orvid::cli {

// One sub-command of the `orvid` program. Each command lives in a file of its own and registers
// itself with a static CommandRegistration, so adding a command touches no other file.
struct Command {
    std::string summary;  // one line for the usage text: "configure [--url URL] [--token T]  ..."
    std::function<int(const std::vector<std::string>& args)> run;  // args after the command name
    OptionTable options;  // what the top-level help lists
};

std::map<std::string, Command>& commands();

struct CommandRegistration {
    CommandRegistration(const std::string& name, Command command) { commands()[name] = std::move(command); }
};

}  // namespace orvid::cli
