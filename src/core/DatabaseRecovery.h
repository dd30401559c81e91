#pragma once
#include <sys/types.h>
#include <chrono>
#include <optional>
#include <string>

namespace orvid {

// Puts a damaged or foreign database file out of the way without losing it: the file and its
// journal files are renamed to NAME.corrupt-YYYYMMDDTHHMMSS (UTC), so that a new database can be
// created under the old name while the old one stays there for whoever wants to look at it. A
// symbolic link is renamed itself: the file it names is never touched.
class DatabaseRecovery {
public:
    // Which file a path names: device and inode, so a file renamed by another process is noticed.
    struct FileIdentity {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const FileIdentity&) const = default;
    };

    // Whether an SQLite result code (plain or extended) says the file is not a sound database.
    static bool isDamage(int resultCode);

    // "NAME.corrupt-20261214T110503" for the first attempt, then "...-2", "...-3".
    static std::string asideName(const std::string& path, std::chrono::system_clock::time_point when,
                                 int attempt = 1);

    // The identity of the file at `path`, nothing when there is none.
    static std::optional<FileIdentity> identityOf(const std::string& path);

    // The first of the database's names (`path`, then its -journal, -wal and -shm files) that is a
    // symbolic link, nothing when none is.
    static std::optional<std::string> symbolicLinkAmong(const std::string& path);

    // Renames the file at `path`, then its -journal, -wal and -shm files, to the first free aside
    // name; an existing file is never replaced and nothing is deleted. The file's new path, or
    // nothing with the reason in `problem`.
    static std::optional<std::string> moveAside(const std::string& path, std::string& problem);
};

}  // namespace orvid
