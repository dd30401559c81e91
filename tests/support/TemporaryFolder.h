#pragma once
#include <filesystem>
#include <string>

namespace orvid::testing {

// A new empty folder under /tmp, removed with everything in it when this goes out of scope.
class TemporaryFolder {
public:
    // The folder's name starts with the prefix ("orvid-configure" gives /tmp/orvid-configure-XXXXXX).
    explicit TemporaryFolder(const std::string& prefix);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    // Empty when the folder could not be made.
    const std::filesystem::path& path() const { return path_; }
    std::string string() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace orvid::testing
