#pragma once
#include <filesystem>
#include <string>
#include <system_error>

namespace orvid::platform {

// The application's Documents directory: $ORVID_DOCUMENTS_DIR when set, else
// $XDG_DATA_HOME/orvid when that is an absolute path, else ~/.local/share/orvid. Created when
// missing; empty when it cannot be.
std::string documentsDirectory();

// Makes the folder and those above it when missing; why it is not a folder afterwards, or nothing.
std::error_code makeFolder(const std::filesystem::path& folder);

}  // namespace orvid::platform
