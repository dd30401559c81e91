/*
 * Writes a command's files so that a result lands whole or not at all. make or subfolder opens a
 * folder descriptor once, and every later call works relative to it: stage writes each file under
 * a temporary name, commit moves any earlier file of that name aside and renames the new one into
 * place, and on any failure puts the earlier ones back. Until commit or discard, staged_ holds the
 * pending temporaries, guarded by mutex_. The destructor discards what is left and removes the
 * folder when this object made it and it is empty.
 */
#include "OutputFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdio.h>

#include <cerrno>
#include <system_error>

#include "DisplayName.h"
#include "platform/base/Documents.h"

namespace orvid::cli {

namespace {

namespace fs = std::filesystem;

// The quality the images have always been saved at (the encoder's own default).
constexpr int kJpegQuality = 95;

// The message for an errno value, as strerror would give it.
std::string reason(int error) { return std::generic_category().message(error); }

std::string cannotMake(const fs::path& folder, const std::string& why) {
    return "cannot write images into " + displayName(folder.string()) + ": " + why;
}

// What holds a name in the folder, when it is not what the name should be.
std::string kindOf(mode_t mode) {
    // Given a mode read without following links, so a link is named as a link rather than as what
    // it points to.
    if (S_ISREG(mode)) return "a file";
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "something that is not a regular file";
}

// What holds the name in the folder when it is anything but a regular file; nothing when it is
// free or a regular file.
std::optional<std::string> takenBy(int folder, const std::string& name) {
    struct stat taken {};
    // The name is read without following a link. A failed stat, the name being free or any other
    // error, counts as nothing holding it.
    if (::fstatat(folder, name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) != 0 || S_ISREG(taken.st_mode))
        return std::nullopt;
    return kindOf(taken.st_mode);
}

// Whether a new file can be made in the folder: one is made and removed.
int newFileProblem(int folder) {
    // The probe carries the process id, so two runs in one folder do not collide; O_EXCL makes it
    // a new file. The returned errno says why none could be made: no permission, a read-only file
    // system, and the like.
    const std::string probe = ".orvid-write-check-" + std::to_string(::getpid());
    const int file =
        ::openat(folder, probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0) return errno;
    ::close(file);
    ::unlinkat(folder, probe.c_str(), 0);
    return 0;
}

// The first free NAME-N of the working folder, made: a name held by anything, a dangling link
// included, is passed over.
std::optional<std::string> makeNumberedFolder(const std::string& name, int& error) {
    // Example: for "scan" it tries scan-1, scan-2 and so on. mkdir does not follow links, so a
    // dangling link also gives EEXIST and is passed over. Any other error ends the search, and
    // nothing else bounds it.
    for (int n = 1;; ++n) {
        const std::string candidate = name + "-" + std::to_string(n);
        if (::mkdir(candidate.c_str(), 0777) == 0) return candidate;
        if (errno != EEXIST) {
            error = errno;
            return std::nullopt;
        }
    }
}

// Writes all the bytes and flushes them to the disk; 0 or the system's error (a full disk is
// often told only by write, fsync or close).
int writeWhole(int file, const std::vector<std::uint8_t>& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(file, bytes.data() + written, bytes.size() - written);
        // An interrupted write is retried; a write of zero bytes is taken as a full disk.
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return errno;
        if (count == 0) return ENOSPC;
        written += static_cast<std::size_t>(count);
    }
    // fsync makes a late failure, such as a full disk, show up here, before anything is renamed
    // into place.
    return ::fsync(file) == 0 ? 0 : errno;
}

}  // namespace

OutputFolder::OutputFolder(fs::path path, int descriptor, bool made)
    : path_(std::move(path)), descriptor_(descriptor), made_(made) {}

std::shared_ptr<OutputFolder> OutputFolder::make(const std::string& requested, const std::string& name,
                                                 std::string& error) {
    fs::path path = requested;
    bool made = false;
    int descriptor = -1;
    if (requested.empty()) {
        int problem = 0;
        const auto created = makeNumberedFolder(name, problem);
        std::error_code noWorkingFolder;
        const fs::path here = fs::current_path(noWorkingFolder);
        path =
            noWorkingFolder ? fs::path(created.value_or(name + "-1")) : here / created.value_or(name + "-1");
        if (!created) {
            error = cannotMake(path, reason(problem));
            return nullptr;
        }
        made = true;
        // Opened by the name just made, with O_NOFOLLOW, so a link swapped in after mkdir is not
        // followed.
        descriptor = ::open(created->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } else {
        std::error_code ignored;
        // Decided before makeFolder: true only when nothing held the path, a dangling link
        // included, so the destructor removes only a folder this run created.
        made = !fs::exists(fs::symlink_status(path, ignored));
        if (const std::error_code problem = platform::makeFolder(path)) {
            error = cannotMake(path, problem.message());
            return nullptr;
        }
        // The folder named by the user is theirs to lead anywhere, a link included.
        descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    // errno is read at once, before the allocation below.
    const int problem = descriptor < 0 ? errno : newFileProblem(descriptor);
    // Built even when the check failed, so that letting it go closes the descriptor and removes a
    // folder it made.
    auto folder = std::shared_ptr<OutputFolder>(new OutputFolder(path, descriptor, made));
    if (problem) {
        error = cannotMake(path, reason(problem));
        return nullptr;
    }
    return folder;
}

// Made and opened relative to this folder's descriptor, never by path. mkdirat fails with EEXIST
// on anything holding the name; the openat with O_NOFOLLOW then tells them apart: a link gives
// ELOOP, a file ENOTDIR.
std::shared_ptr<OutputFolder> OutputFolder::subfolder(const std::string& name, std::string& error) {
    const fs::path path = path_ / name;
    const bool made = ::mkdirat(descriptor_, name.c_str(), 0777) == 0;
    if (!made && errno != EEXIST) {
        error = cannotMake(path, reason(errno));
        return nullptr;
    }
    const int descriptor =
        ::openat(descriptor_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int problem = descriptor < 0 ? errno : newFileProblem(descriptor);
    // parent_ and entry_ are set before the checks, so a refused subfolder is removed through its
    // parent's descriptor. shared_from_this works because folders are made only through make and
    // subfolder, which return shared_ptr.
    auto folder = std::shared_ptr<OutputFolder>(new OutputFolder(path, descriptor, made));
    folder->parent_ = shared_from_this();
    folder->entry_ = name;
    struct stat taken {};
    if ((problem == ELOOP || problem == ENOTDIR) &&
        ::fstatat(descriptor_, name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) {
        error = cannotMake(path, "the name is taken by " + kindOf(taken.st_mode));
        return nullptr;
    }
    if (problem) {
        error = cannotMake(path, reason(problem));
        return nullptr;
    }
    return folder;
}

// Temporaries go first so that the folder can be empty; the removal fails and leaves the folder
// when anything else is in it. parent_ keeps the parent, and so its descriptor, open until then.
OutputFolder::~OutputFolder() {
    discard();
    if (descriptor_ >= 0) ::close(descriptor_);
    if (!made_) return;
    // Removes the folder only when empty.
    if (parent_) ::unlinkat(parent_->descriptor_, entry_.c_str(), AT_REMOVEDIR);
    else ::rmdir(path_.c_str());
}

// Example: "a.jpg", pid 4242, attempt 3 gives ".a.jpg.orvid-4242-3". stage uses attempts 0 to 99
// and moveAside 100 to 199, so their names never meet within one process.
std::string OutputFolder::temporaryName(const std::string& name, int attempt) const {
    return "." + name + ".orvid-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
}

// Returns the path the file will have after commit. Up to 100 temporary names are tried with
// O_EXCL and O_NOFOLLOW; any error but EEXIST ends the search. A write, fsync or close failure
// removes the temporary, so nothing of the file is left.
std::optional<fs::path> OutputFolder::stage(const std::string& name, const std::vector<std::uint8_t>& bytes,
                                            std::string& error) {
    const fs::path path = path_ / name;
    const auto fail = [&](const std::string& why) {
        error = "cannot write " + displayName(path.string()) + ": " + why;
        return std::nullopt;
    };
    // The names are the commands' own; one leading elsewhere would be a fault here.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return fail("it is not a plain file name");
    std::lock_guard lock(mutex_);
    if (const auto taken = takenBy(descriptor_, name)) return fail("the name is taken by " + *taken);

    std::string temporary;
    int file = -1;
    for (int attempt = 0; file < 0 && attempt < 100; ++attempt) {
        temporary = temporaryName(name, attempt);
        file = ::openat(descriptor_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0666);
        if (file < 0 && errno != EEXIST) break;
    }
    if (file < 0) return fail(reason(errno));
    int problem = writeWhole(file, bytes);
    if (::close(file) != 0 && !problem) problem = errno;
    if (problem) {
        ::unlinkat(descriptor_, temporary.c_str(), 0);
        return fail(reason(problem));
    }
    // Recorded for commit to put in place or for discard to remove.
    staged_.push_back({name, temporary});
    return path;
}

std::optional<fs::path> OutputFolder::stageJpeg(const std::string& name, const Image& image,
                                                std::string& error) {
    // No bytes from the encoder is taken as no image.
    const std::vector<std::uint8_t> bytes = image.toJpeg(kJpegQuality);
    if (bytes.empty()) {
        error = "cannot write " + displayName((path_ / name).string()) + ": there is no image to write";
        return std::nullopt;
    }
    return stage(name, bytes, error);
}

// Example: a.jpg and b.jpg are staged and a.jpg already exists. a.jpg is renamed to its name aside
// and the new a.jpg renamed over the name; if b.jpg then fails, restore brings the old a.jpg back
// over the new one, and every temporary is removed. Only after every rename succeeded are the
// earlier files deleted.
bool OutputFolder::commit(std::string& error) {
    std::lock_guard lock(mutex_);
    std::vector<Replaced> replaced;
    const auto fail = [&](const Staged& file, const std::string& why) {
        error = "cannot write " + displayName((path_ / file.name).string()) + ": " + why;
        restore(replaced);
        for (const Staged& left : staged_) ::unlinkat(descriptor_, left.temporary.c_str(), 0);
        staged_.clear();
        return false;
    };
    for (const Staged& file : staged_) {
        // A name taken meanwhile is refused as one taken before.
        if (const auto taken = takenBy(descriptor_, file.name))
            return fail(file, "the name is taken by " + *taken);
        Replaced place{file.name, std::nullopt};
        if (const int problem = moveAside(file.name, place.earlier)) return fail(file, reason(problem));
        // Renaming replaces the name itself: a link planted meanwhile is replaced, never followed.
        if (::renameat(descriptor_, file.temporary.c_str(), descriptor_, file.name.c_str()) != 0) {
            const int problem = errno;
            if (place.earlier)
                ::renameat(descriptor_, place.earlier->c_str(), descriptor_, file.name.c_str());
            return fail(file, reason(problem));
        }
        replaced.push_back(std::move(place));
    }
    for (const Replaced& place : replaced)
        if (place.earlier) ::unlinkat(descriptor_, place.earlier->c_str(), 0);
    staged_.clear();
    return true;
}

// renameat2 with RENAME_NOREPLACE never moves over an existing name. EINVAL means the file system
// lacks that flag; then a candidate found free by fstatat is used with a plain rename. ENOENT
// means nothing held the name, which is success with `aside` empty; after 100 taken candidates the
// answer is EEXIST.
int OutputFolder::moveAside(const std::string& name, std::optional<std::string>& aside) const {
    for (int attempt = 100; attempt < 200; ++attempt) {
        const std::string candidate = temporaryName(name, attempt);
        int moved = ::renameat2(descriptor_, name.c_str(), descriptor_, candidate.c_str(), RENAME_NOREPLACE);
        // A file system that cannot promise it is asked whether the name is free first.
        if (moved != 0 && errno == EINVAL) {
            struct stat held {};
            if (::fstatat(descriptor_, candidate.c_str(), &held, AT_SYMLINK_NOFOLLOW) == 0) continue;
            moved = ::renameat(descriptor_, name.c_str(), descriptor_, candidate.c_str());
        }
        if (moved == 0) {
            aside = candidate;
            return 0;
        }
        if (errno == ENOENT) return 0;  // no earlier file
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

void OutputFolder::restore(const std::vector<Replaced>& replaced) {
    // Undone in reverse order of replacement.
    for (auto place = replaced.rbegin(); place != replaced.rend(); ++place) {
        if (place->earlier)
            ::renameat(descriptor_, place->earlier->c_str(), descriptor_, place->name.c_str());
        else ::unlinkat(descriptor_, place->name.c_str(), 0);
    }
}

// Takes the lock, so it does not interleave with stage or commit from another thread.
void OutputFolder::discard() {
    std::lock_guard lock(mutex_);
    for (const Staged& file : staged_) ::unlinkat(descriptor_, file.temporary.c_str(), 0);
    staged_.clear();
}

// An empty path from documentsDirectory means there is none; its reason is passed on.
std::optional<std::string> documentsFolderProblem() {
    std::string why;
    if (!platform::documentsDirectory(&why).empty()) return std::nullopt;
    return "there is no Documents directory to keep the configuration in: " + why;
}

}  // namespace orvid::cli
