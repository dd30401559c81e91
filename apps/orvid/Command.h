#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orvid::cli {

// What runs one sub-command of the `orvid` program; its help and options are in the
// CommandCatalog. Each command lives in a file of its own and registers itself with a static
// CommandRegistration.
struct Command {
    std::function<int(const std::vector<std::string>& args)> run;  // args after the command name
};

std::map<std::string, Command>& commands();

// The product whose services read documents, in the stored parameters.
constexpr const char* kDocumentProduct = "01";

struct CommandRegistration {
    CommandRegistration(const std::string& name, std::function<int(const std::vector<std::string>&)> run) {
        commands()[name] = Command{std::move(run)};
    }
};

}  // namespace orvid::cli
