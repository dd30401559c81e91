#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace orvid::cli {

// Why the images cannot be written into the folder (created when missing), in one line: it is a
// file, cannot be created or takes no new file. Nothing when it takes one, or for an empty path
// (no folder asked for: the command makes one of its own). Checked before the work, so that such a
// folder fails at once rather than after the reading and the upload.
std::optional<std::string> outputFolderProblem(const std::filesystem::path& folder);

// Why there is no Documents directory to keep the configuration in (see documentsDirectory), in
// one line; nothing when there is one. Checked before the service is asked for anything.
std::optional<std::string> documentsFolderProblem();

}  // namespace orvid::cli
