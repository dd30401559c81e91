/*
 * Picks the application's documents folder from the environment and creates it. chosenDirectory
 * settles on a path or on a reason it cannot, and homeDirectory names where the home came from so
 * relativeProblem can quote that source. documentsDirectory then makes the folder with makeFolder
 * and returns either the path or nothing, with the one-line reason.
 */
#include "platform/base/Documents.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace orvid::platform {

namespace {

namespace fs = std::filesystem;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// $HOME, else the user's entry in the password database; the source is named for a message.
std::pair<std::string, std::string> homeDirectory() {
    if (std::string home = environment("HOME"); !home.empty()) return {home, "HOME"};
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return {entry->pw_dir, "the user's home directory"};
    return {};
}

std::string relativeProblem(const std::string& source, const fs::path& path) {
    return source + " '" + path.string() + "' is not an absolute path";
}

fs::path chosenDirectory(std::string& problem) {
    // A set but relative ORVID_DOCUMENTS_DIR is an error, not a reason to fall through to
    // XDG_DATA_HOME or HOME, so a chosen folder is never silently replaced.
    if (fs::path dir = environment("ORVID_DOCUMENTS_DIR"); !dir.empty()) {
        if (dir.is_absolute()) return dir;
        problem = relativeProblem("ORVID_DOCUMENTS_DIR", dir);
        return {};
    }
    // A relative XDG_DATA_HOME is invalid and to be ignored: it would follow the working folder.
    if (fs::path dataHome = environment("XDG_DATA_HOME"); dataHome.is_absolute()) return dataHome / "orvid";
    const auto [home, source] = homeDirectory();
    if (home.empty()) problem = "neither ORVID_DOCUMENTS_DIR, XDG_DATA_HOME nor HOME is set";
    else if (!fs::path(home).is_absolute()) problem = relativeProblem(source, home);
    else return fs::path(home) / ".local" / "share" / "orvid";
    return {};
}

}  // namespace

std::string documentsDirectory(std::string* problem) {
    std::string why;
    const fs::path dir = chosenDirectory(why);
    // The folder is made only when a path was chosen. For example, HOME='home/u' leaves the path
    // empty, with the reason "HOME 'home/u' is not an absolute path".
    if (const std::error_code error = dir.empty() ? std::error_code() : makeFolder(dir))
        why = "'" + dir.string() + "' cannot be made a folder: " + error.message();
    if (problem) *problem = why;
    return why.empty() ? dir.string() : std::string();
}

std::error_code makeFolder(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return error;
    // A file already at the path is reported as not_a_directory when create_directories itself
    // raised no error.
    if (!fs::is_directory(folder, error) && !error) return std::make_error_code(std::errc::not_a_directory);
    return error;
}

}  // namespace orvid::platform
