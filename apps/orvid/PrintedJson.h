#pragma once
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace orvid::cli {

// A command's JSON result as printed: indented, except for the service answers it holds, which
// are printed compactly and only up to a bound. An answer is the service's to shape: indenting
// one of great breadth nested deep multiplied it (a 3 MB answer took 130 MB), and its strings'
// escapes can make even its compact text several times its size. The terminal controls JSON
// leaves in strings are escaped throughout (terminalSafeJson).
class PrintedJson {
public:
    // An answer whose compact text is longer is replaced by its status and a note of its length.
    static constexpr std::size_t kMaxAnswerBytes = std::size_t{1} << 20;

    // `value` indented by two, with the answers at `answers` (JSON pointers; absent or null ones
    // are left as they are) printed compactly or replaced.
    static std::string text(nlohmann::json value,
                            const std::vector<nlohmann::json::json_pointer>& answers = {});

private:
    static nlohmann::json omitted(const nlohmann::json& answer, std::size_t compactBytes);
};

}  // namespace orvid::cli
