#pragma once
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

// The build writes these into a header of its own (cmake/OrvidLibrary.cmake); the fallbacks keep
// this header usable alone.
#if __has_include("orvid_data_locations.h")
#include "orvid_data_locations.h"
#endif
#ifndef ORVID_DATA_DIR
#define ORVID_DATA_DIR ""
#endif
#ifndef ORVID_SOURCE_DATA_DIR
#define ORVID_SOURCE_DATA_DIR ""
#endif
#ifndef ORVID_BUILD_TREE
#define ORVID_BUILD_TREE ""
#endif
#ifndef ORVID_DATA_DIR_FROM_BINDIR
#define ORVID_DATA_DIR_FROM_BINDIR "../share/orvid"
#endif
#ifndef ORVID_DATA_DIR_FROM_LIBDIR
#define ORVID_DATA_DIR_FROM_LIBDIR "../share/orvid"
#endif

// Header-only so that the sandbox service finds its answers the same way without linking the
// library.
namespace orvid::platform {

namespace data_directories_detail {

inline void marker() {}

// The file this code was linked into: the program itself, or a host's shared library.
inline std::filesystem::path binaryHoldingLibrary() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&marker), &info) != 0 && info.dli_fname) {
        const std::filesystem::path object(info.dli_fname);
        if (object.is_absolute() && !std::filesystem::equivalent(object, program, error)) return object;
    }
    return program;
}

inline bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    if (folder.empty() || path.empty()) return false;
    std::error_code error;
    const std::string inner = std::filesystem::weakly_canonical(path, error).string();
    std::string outer = std::filesystem::weakly_canonical(folder, error).string();
    while (outer.size() > 1 && outer.back() == '/') outer.pop_back();
    return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
           inner[outer.size()] == '/';
}

inline void addOnce(std::vector<std::filesystem::path>& list, const std::filesystem::path& directory) {
    if (directory.empty()) return;
    const auto normal = directory.lexically_normal();
    if (std::find(list.begin(), list.end(), normal) == list.end()) list.push_back(normal);
}

}  // namespace data_directories_detail

// The folders that may hold the library's data, in search order: for a program of the build tree
// the source tree's data/, otherwise the installed data beside the program or library
// (PREFIX/bin/../share/orvid); then $ORVID_DATA_DIR; then the data directory chosen at build time.
inline std::vector<std::filesystem::path> dataDirectories() {
    namespace detail = data_directories_detail;
    std::vector<std::filesystem::path> directories;
    const std::filesystem::path binary = detail::binaryHoldingLibrary();
    if (detail::isInside(binary, ORVID_BUILD_TREE)) {
        detail::addOnce(directories, ORVID_SOURCE_DATA_DIR);
    } else if (!binary.empty()) {
        detail::addOnce(directories, binary.parent_path() / ORVID_DATA_DIR_FROM_BINDIR);
        detail::addOnce(directories, binary.parent_path() / ORVID_DATA_DIR_FROM_LIBDIR);
    }
    if (const char* fromEnvironment = std::getenv("ORVID_DATA_DIR"); fromEnvironment && *fromEnvironment)
        detail::addOnce(directories, fromEnvironment);
    detail::addOnce(directories, ORVID_DATA_DIR);
    return directories;
}

// The first data directory that holds the relative path; empty when none does.
inline std::filesystem::path findDataPath(const std::filesystem::path& relativePath) {
    for (const auto& directory : dataDirectories()) {
        std::error_code error;
        if (std::filesystem::exists(directory / relativePath, error)) return directory / relativePath;
    }
    return {};
}

}  // namespace orvid::platform
