/*
 * Keeps a command's options in one ordered list that both lookup and help printing walk. find
 * scans it in order and returns the first entry whose name matches, so after with() an earlier
 * table's entry wins over a later one of the same name. print aligns every description at one
 * column and indents each continuation line under it.
 */
#include "OptionTable.h"

#include <sstream>

namespace orvid::cli {

namespace {

// The column where every description starts, counted from the line's start, leading two spaces
// included.
constexpr std::size_t kDescriptionColumn = 19;

std::string spelled(const Option& option) {
    return option.takesValue() ? option.name + " " + option.valueName : option.name;
}

}  // namespace

const Option* OptionTable::find(const std::string& name) const {
    for (const auto& option : options_)
        if (option.name == name && option.name.front() == '-') return &option;
    return nullptr;
}

OptionTable OptionTable::with(const OptionTable& more) const {
    OptionTable joined = *this;
    joined.options_.insert(joined.options_.end(), more.options_.begin(), more.options_.end());
    return joined;
}

void OptionTable::print(std::ostream& out) const {
    const std::string indent(kDescriptionColumn, ' ');
    for (const auto& option : options_) {
        // Example: "  --type CODE" is 13 characters and 14 < 19, so 6 spaces pad it to column 19;
        // a head of 18 characters or more instead ends its line, and the description starts on the
        // next, indented 19.
        std::string head = "  " + spelled(option);
        // A long name gets its description on the next line rather than a ragged column.
        head += head.size() + 1 < kDescriptionColumn ? std::string(kDescriptionColumn - head.size(), ' ')
                                                     : "\n" + indent;
        out << head;
        std::istringstream lines(option.description);
        std::string line;
        bool first = true;
        while (std::getline(lines, line)) {
            out << (first ? "" : indent) << line << "\n";
            first = false;
        }
        // An empty description gives getline nothing, so the head alone still ends its line.
        if (first) out << "\n";
    }
}

}  // namespace orvid::cli
