#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/image/Image.h"

namespace orvid::cli {

// The folder a command writes its images into, and the one way a command writes files: each file
// is made anew under a temporary name of the folder (created exclusively, never through a link),
// written whole and flushed; once every file of a result is written, they are renamed over their
// names together. A result that cannot be written whole leaves the folder as it was: none of its
// files, and the earlier files of the same names untouched. A name already taken by anything but
// a regular file (a link, a folder, a pipe) is neither written through nor replaced: that is a
// failure, told in one line. The folder is held open from the start, so every file lands in the
// folder that was checked, whatever its path leads to later.
class OutputFolder : public std::enable_shared_from_this<OutputFolder> {
public:
    // The folder asked for, made when missing, or without one a new NAME-N folder of the working
    // folder; nothing, with why in one line, when it cannot be made or takes no new file. Made
    // before the work, so that such a folder fails at once rather than after an upload.
    static std::shared_ptr<OutputFolder> make(const std::string& requested, const std::string& name,
                                              std::string& error);
    // The folder `name` inside this one, made when missing; refused, in one line, when the name is
    // taken by anything but a folder.
    std::shared_ptr<OutputFolder> subfolder(const std::string& name, std::string& error);
    // A folder made here that holds nothing when it is let go is removed: a run that failed leaves
    // no empty folder behind.
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes the bytes under a temporary name, to be put in place as the file `name` of the folder
    // by commit(), and gives the path the file will have; nothing, with why in one line, when it
    // cannot be written whole or the name is taken by anything but a regular file (then nothing of
    // it is left).
    std::optional<std::filesystem::path> stage(const std::string& name,
                                               const std::vector<std::uint8_t>& bytes, std::string& error);
    // The image as a JPEG file, as stage does.
    std::optional<std::filesystem::path> stageJpeg(const std::string& name, const Image& image,
                                                   std::string& error);
    // Puts the files staged since the last commit in place of their names; false, with why in one
    // line, when one cannot be: then none of them is left and the earlier files are back as they
    // were.
    bool commit(std::string& error);
    // Drops the files staged since the last commit; so does the folder when it is let go.
    void discard();

private:
    OutputFolder(std::filesystem::path path, int descriptor, bool made);

    std::filesystem::path path_;
    int descriptor_;
    bool made_;                                   // made here, not found
    std::shared_ptr<const OutputFolder> parent_;  // the folder it was made in by subfolder()
    std::string entry_;                           // its name there
    // A file written under its temporary name, not yet in place.
    struct Staged {
        std::string name;
        std::string temporary;
    };
    // An earlier file moved aside while the staged ones are put in place.
    struct Replaced {
        std::string name;
        std::optional<std::string> earlier;  // its name aside; nothing when there was none
    };

    // Moves the earlier file of that name aside, never over anything, so that it can come back;
    // `aside` is left empty when there is none. 0 or the system's error.
    int moveAside(const std::string& name, std::optional<std::string>& aside) const;
    // Takes the replaced files' places back: the staged files put there go, the earlier ones return.
    void restore(const std::vector<Replaced>& replaced);
    // A free name in the folder for a file of `name`'s: ".NAME.orvid-PID-N".
    std::string temporaryName(const std::string& name, int attempt) const;

    std::mutex mutex_;
    std::vector<Staged> staged_;
};

// Why there is no Documents directory to keep the configuration in (see documentsDirectory), in
// one line; nothing when there is one. Checked before the service is asked for anything.
std::optional<std::string> documentsFolderProblem();

}  // namespace orvid::cli
