/*
 * Moves a damaged SQLite database aside instead of deleting it. moveAside takes a name from
 * asideName and renames the file with renameWithoutReplacing, so no existing file is overwritten.
 * It then renames the -journal, -wal and -shm companions to that same name plus their suffix.
 * isDamage tells from an SQLite result code whether such a move is called for. identityOf and
 * symbolicLinkAmong let a caller notice a file swapped by another process, or a name that is a
 * link, before acting.
 */
#include "core/DatabaseRecovery.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace orvid {

namespace {

constexpr int kMostAttempts = 100;
constexpr const char* kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

// Formats the moment in UTC as fifteen characters in the form YYYYMMDDTHHMMSS; the 32-byte buffer
// leaves room for them and the terminator.
std::string utcStamp(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &utc);
    return text;
}

// Renames without ever replacing `to`; errno EEXIST when it exists.
bool renameWithoutReplacing(const std::string& from, const std::string& to) {
    // RENAME_NOREPLACE makes the check and the rename one step, failing with EEXIST when `to`
    // already exists.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: check first, the narrow race is accepted.
    struct stat existing {};
    // lstat does not follow links, so a dangling link already at `to` also counts as a taken name.
    if (lstat(to.c_str(), &existing) == 0) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

// A journal left beside a damaged file belongs to it: a new database must not replay it.
void moveCompanions(const std::string& path, const std::string& aside) {
    for (const char* suffix : kCompanionSuffixes) renameWithoutReplacing(path + suffix, aside + suffix);
}

}  // namespace

bool DatabaseRecovery::isDamage(int resultCode) {
    // Extended codes keep the primary code in the low byte, so an extended corruption code masks
    // down to SQLITE_CORRUPT.
    const int primary = resultCode & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string DatabaseRecovery::asideName(const std::string& path, std::chrono::system_clock::time_point when,
                                        int attempt) {
    std::string name = path + ".corrupt-" + utcStamp(when);
    if (attempt > 1) name += "-" + std::to_string(attempt);
    return name;
}

std::optional<DatabaseRecovery::FileIdentity> DatabaseRecovery::identityOf(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

std::optional<std::string> DatabaseRecovery::symbolicLinkAmong(const std::string& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) return path;
    for (const char* suffix : kCompanionSuffixes) {
        const std::string companion = path + suffix;
        if (lstat(companion.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) return companion;
    }
    return std::nullopt;
}

std::optional<std::string> DatabaseRecovery::moveAside(const std::string& path, std::string& problem) {
    // One moment serves all attempts, so the names tried differ only in the -2, -3 ... suffix, up
    // to kMostAttempts of them.
    const auto now = std::chrono::system_clock::now();
    for (int attempt = 1; attempt <= kMostAttempts; ++attempt) {
        const std::string aside = asideName(path, now, attempt);
        if (renameWithoutReplacing(path, aside)) {
            moveCompanions(path, aside);
            return aside;
        }
        // Only a taken name moves on to the next attempt; any other failure ends the search and
        // reports its errno text.
        if (errno != EEXIST) {
            problem = std::strerror(errno);
            return std::nullopt;
        }
    }
    problem = "every name it could be given is taken";
    return std::nullopt;
}

}  // namespace orvid
