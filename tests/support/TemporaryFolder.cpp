/*
 * Makes a uniquely named folder with mkdtemp and removes it recursively on destruction, ignoring
 * removal errors.
 */
#include "support/TemporaryFolder.h"

#include <stdlib.h>

#include <vector>

namespace orvid::testing {

TemporaryFolder::TemporaryFolder(const std::string& prefix) {
    const std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp replaces the XXXXXX in place; on failure path_ stays empty.
    if (::mkdtemp(name.data())) path_ = name.data();
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace orvid::testing
