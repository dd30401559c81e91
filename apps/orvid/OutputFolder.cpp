#include "OutputFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "DisplayName.h"
#include "platform/base/Documents.h"

namespace orvid::cli {

namespace {

namespace fs = std::filesystem;

// Whether a new file can be made in the folder: one is made and removed.
std::error_code newFileProblem(const fs::path& folder) {
    const fs::path probe = folder / (".orvid-write-check-" + std::to_string(::getpid()));
    const int file = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0) return {errno, std::generic_category()};
    ::close(file);
    std::error_code ignored;
    fs::remove(probe, ignored);
    return {};
}

}  // namespace

std::optional<std::string> outputFolderProblem(const fs::path& folder) {
    if (folder.empty()) return std::nullopt;
    std::error_code error = platform::makeFolder(folder);
    if (!error) error = newFileProblem(folder);
    if (!error) return std::nullopt;
    return "cannot write images into " + displayName(folder.string()) + ": " + error.message();
}

std::optional<std::string> documentsFolderProblem() {
    std::string why;
    if (!platform::documentsDirectory(&why).empty()) return std::nullopt;
    return "there is no Documents directory to keep the configuration in: " + why;
}

}  // namespace orvid::cli
