#include "ui/FrameworkResources.h"

#include <filesystem>

#include "platform/base/DataDirectories.h"

namespace orvid {

namespace fs = std::filesystem;

namespace {

// Resource names are plain file names; anything with a separator or a parent step is refused.
bool isPlainName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

}  // namespace

std::string frameworkResourcePath(std::string_view name, std::string_view extension) {
    if (!isPlainName(name) || extension.find('/') != std::string_view::npos) return {};
    const std::string fileName = std::string(name) + (extension.empty() ? "" : "." + std::string(extension));
    for (const auto& directory : platform::dataDirectories()) {
        std::error_code error;
        const fs::path candidate = directory / "pictures" / fileName;
        if (fs::is_regular_file(candidate, error)) return candidate.string();
    }
    return {};
}

}  // namespace orvid
