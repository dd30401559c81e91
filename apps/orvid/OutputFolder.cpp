#include "OutputFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "DisplayName.h"
#include "platform/base/Documents.h"

namespace orvid::cli {

namespace {

namespace fs = std::filesystem;

// The quality the images have always been saved at (the encoder's own default).
constexpr int kJpegQuality = 95;

std::string reason(int error) { return std::generic_category().message(error); }

std::string cannotMake(const fs::path& folder, const std::string& why) {
    return "cannot write images into " + displayName(folder.string()) + ": " + why;
}

// What holds a name in the folder, when it is not what the name should be.
std::string kindOf(mode_t mode) {
    if (S_ISREG(mode)) return "a file";
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "something that is not a regular file";
}

// Whether a new file can be made in the folder: one is made and removed.
int newFileProblem(int folder) {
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
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return errno;
        if (count == 0) return ENOSPC;
        written += static_cast<std::size_t>(count);
    }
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
        descriptor = ::open(created->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } else {
        std::error_code ignored;
        made = !fs::exists(fs::symlink_status(path, ignored));
        if (const std::error_code problem = platform::makeFolder(path)) {
            error = cannotMake(path, problem.message());
            return nullptr;
        }
        // The folder named by the user is theirs to lead anywhere, a link included.
        descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    const int problem = descriptor < 0 ? errno : newFileProblem(descriptor);
    auto folder = std::shared_ptr<OutputFolder>(new OutputFolder(path, descriptor, made));
    if (problem) {
        error = cannotMake(path, reason(problem));
        return nullptr;
    }
    return folder;
}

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

OutputFolder::~OutputFolder() {
    if (descriptor_ >= 0) ::close(descriptor_);
    if (!made_) return;
    // Removes the folder only when empty.
    if (parent_) ::unlinkat(parent_->descriptor_, entry_.c_str(), AT_REMOVEDIR);
    else ::rmdir(path_.c_str());
}

std::optional<fs::path> OutputFolder::write(const std::string& name, const std::vector<std::uint8_t>& bytes,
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
    if (struct stat taken{};
        ::fstatat(descriptor_, name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(taken.st_mode))
        return fail("the name is taken by " + kindOf(taken.st_mode));

    std::string temporary;
    int file = -1;
    for (int attempt = 0; file < 0 && attempt < 100; ++attempt) {
        temporary = "." + name + ".orvid-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        file = ::openat(descriptor_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0666);
        if (file < 0 && errno != EEXIST) break;
    }
    if (file < 0) return fail(reason(errno));
    int problem = writeWhole(file, bytes);
    if (::close(file) != 0 && !problem) problem = errno;
    // Renaming replaces the name itself: a link planted meanwhile is replaced, never followed.
    if (!problem && ::renameat(descriptor_, temporary.c_str(), descriptor_, name.c_str()) != 0)
        problem = errno;
    if (problem) {
        ::unlinkat(descriptor_, temporary.c_str(), 0);
        return fail(reason(problem));
    }
    written_.push_back(name);
    return path;
}

std::optional<fs::path> OutputFolder::writeJpeg(const std::string& name, const Image& image,
                                                std::string& error) {
    const std::vector<std::uint8_t> bytes = image.toJpeg(kJpegQuality);
    if (bytes.empty()) {
        error = "cannot write " + displayName((path_ / name).string()) + ": there is no image to write";
        return std::nullopt;
    }
    return write(name, bytes, error);
}

void OutputFolder::removeWritten() {
    std::lock_guard lock(mutex_);
    for (const auto& name : written_) ::unlinkat(descriptor_, name.c_str(), 0);
    written_.clear();
}

std::optional<std::string> documentsFolderProblem() {
    std::string why;
    if (!platform::documentsDirectory(&why).empty()) return std::nullopt;
    return "there is no Documents directory to keep the configuration in: " + why;
}

}  // namespace orvid::cli
