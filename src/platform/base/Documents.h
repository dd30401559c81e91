#pragma once
#include <filesystem>
#include <string>
#include <system_error>

namespace orvid::platform {

// The application's Documents directory: $ORVID_DOCUMENTS_DIR when set, else
// $XDG_DATA_HOME/orvid when that is an absolute path, else ~/.local/share/orvid. Created when
// missing. Empty when it cannot be, or when the folder named is relative (ORVID_DOCUMENTS_DIR or
// HOME): that would follow the working folder, each run keeping its own database. Why, in one
// line, in `problem` when given.
std::string documentsDirectory(std::string* problem = nullptr);

// Makes the folder and those above it when missing; why it is not a folder afterwards, or nothing.
std::error_code makeFolder(const std::filesystem::path& folder);

}  // namespace orvid::platform
