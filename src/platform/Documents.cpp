/*
 * Works out the application's data folder from the environment, falling back to the password
 * database when HOME is unset or empty, and creates it on demand. makeFolder creates any folder
 * path and reports why it is not a folder afterwards.
 */
#include "platform/Documents.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace orvid::platform {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string homeDirectory() {
    std::string home = environment("HOME");
    if (!home.empty()) return home;
    // Reached only when HOME is unset or empty; a missing entry or home field yields an empty
    // path.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return {};
}

std::filesystem::path chosenDirectory() {
    if (std::string dir = environment("ORVID_DOCUMENTS_DIR"); !dir.empty()) return dir;
    // A relative XDG_DATA_HOME is invalid and to be ignored: it would follow the working folder.
    if (std::filesystem::path dataHome = environment("XDG_DATA_HOME"); dataHome.is_absolute())
        return dataHome / "orvid";
    if (std::string home = homeDirectory(); !home.empty())
        return std::filesystem::path(home) / ".local" / "share" / "orvid";
    return {};
}

}  // namespace

std::string documentsDirectory() {
    const std::filesystem::path dir = chosenDirectory();
    if (dir.empty()) return {};
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    // A path that exists but is not a folder gives an empty result, as does any failure to create
    // it.
    if (error || !std::filesystem::is_directory(dir, error)) return {};
    return dir.string();
}

std::error_code makeFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return error;
    // Creation may succeed while the path is a file; when the check itself fails, its own error is
    // returned instead.
    if (!std::filesystem::is_directory(folder, error) && !error) return std::make_error_code(std::errc::not_a_directory);
    return error;
}

}  // namespace orvid::platform
