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

// The folder a command writes its images into, and the one way a command writes a file: each file
// is made anew under a temporary name of the folder (created exclusively, never through a link),
// written whole, flushed, then renamed over its name. A name already taken by anything but a
// regular file (a link, a folder, a pipe) is neither written through nor replaced: that is a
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

    // Writes the bytes as the file `name` of the folder and gives its path; nothing, with why in
    // one line, when it cannot be written whole (then nothing of it is left).
    std::optional<std::filesystem::path> write(const std::string& name,
                                               const std::vector<std::uint8_t>& bytes, std::string& error);
    // The image as a JPEG file, as write does.
    std::optional<std::filesystem::path> writeJpeg(const std::string& name, const Image& image,
                                                   std::string& error);
    // Removes the files written so far: a result that could not be written whole leaves none of
    // its files.
    void removeWritten();

private:
    OutputFolder(std::filesystem::path path, int descriptor, bool made);

    std::filesystem::path path_;
    int descriptor_;
    bool made_;                                   // made here, not found
    std::shared_ptr<const OutputFolder> parent_;  // the folder it was made in by subfolder()
    std::string entry_;                           // its name there
    std::mutex mutex_;
    std::vector<std::string> written_;
};

// Why there is no Documents directory to keep the configuration in (see documentsDirectory), in
// one line; nothing when there is one. Checked before the service is asked for anything.
std::optional<std::string> documentsFolderProblem();

}  // namespace orvid::cli
