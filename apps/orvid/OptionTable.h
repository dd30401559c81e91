#pragma once
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace orvid::cli {

// One option of a command, as it is parsed and as its help describes it.
struct Option {
    std::string name;         // "--type"
    std::string valueName;    // "CODE"; empty for a flag
    std::string description;  // may run over several lines ('\n')
    bool service = false;     // parsed by takeServiceOption into the command's ServiceOptions

    bool takesValue() const { return !valueName.empty(); }
};

// A command's options: the one list both the parser and the help read, so they cannot drift.
class OptionTable {
public:
    OptionTable() = default;
    OptionTable(std::initializer_list<Option> options) : options_(options) {}

    // Nothing when `name` is not one of them. Entries whose name does not begin with '-' describe
    // the operands (FILE...) and are never matched.
    const Option* find(const std::string& name) const;
    const std::vector<Option>& options() const { return options_; }
    // These options followed by `more`'s.
    OptionTable with(const OptionTable& more) const;
    // One entry per option: "  --type CODE      description", continuation lines indented under it.
    void print(std::ostream& out) const;

private:
    std::vector<Option> options_;
};

}  // namespace orvid::cli
