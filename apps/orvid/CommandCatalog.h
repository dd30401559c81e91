#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "OptionTable.h"

namespace orvid::cli {

// What --help prints: the usage, what the command does, its options, then what it prints and its
// exit status.
struct CommandHelp {
    const char* usage;
    const char* about;
    const char* notes;
};

// A command as the help knows it. The catalog holds no code of the commands, so the program that
// prints the help loads none of the libraries they stand on.
struct CommandInfo {
    std::string name;
    std::string summary;  // one line for the list of commands: "ocr IMAGE [--blocks]  print ..."
    CommandHelp help;
    OptionTable options;  // parses the command's arguments and describes them
};

const std::vector<CommandInfo>& commandCatalog();
// The command of that name; a name missing from the catalog is a fault of the program.
const CommandInfo& commandInfo(const std::string& name);
void printCommandHelp(const CommandInfo& info, std::ostream& out);

// The options takeServiceOption takes ("--sandbox", "--url URL", ...), for a command's table.
const OptionTable& serviceOptionTable();

}  // namespace orvid::cli
