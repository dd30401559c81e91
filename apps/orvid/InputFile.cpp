/*
 * Checks an input path before work starts: first that a regular file is there, then, from its
 * first 64 bytes, that it is a still picture the picture check accepts or a video whose first
 * frame decodes. The first fault found becomes one line with the name escaped.
 */
#include "InputFile.h"

#include <array>
#include <filesystem>
#include <fstream>

#include "DisplayName.h"
#include "platform/capture/VideoInput.h"
#include "platform/image/ImageCv.h"
#include "platform/image/ImageHeader.h"

namespace orvid::cli {

namespace {

constexpr const char* kEmpty = "it is empty";

struct FileStart {
    std::array<std::uint8_t, 64> bytes{};
    std::size_t count = 0;
};

FileStart startOf(const std::string& path) {
    FileStart start;
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(start.bytes.data()), start.bytes.size());
    // gcount is what the read got: fewer than 64 for a short file, 0 for an empty or unopenable
    // one.
    start.count = static_cast<std::size_t>(in.gcount());
    return start;
}

// A container a video is kept in (MP4, MOV, 3GP, Matroska, WebM, AVI), from its first bytes.
bool isVideoContainer(const FileStart& start) {
    const std::string bytes(reinterpret_cast<const char*>(start.bytes.data()), start.count);
    // ftyp at offset 4 marks MP4, MOV and 3GP, the four-byte signature marks Matroska and WebM,
    // and RIFF with "AVI " at offset 8 marks AVI; the size checks keep compare in range.
    return (bytes.size() >= 8 && bytes.compare(4, 4, "ftyp") == 0) ||
           bytes.rfind("\x1A\x45\xDF\xA3", 0) == 0 ||
           (bytes.size() >= 12 && bytes.rfind("RIFF", 0) == 0 && bytes.compare(8, 4, "AVI ") == 0);
}

// Why the file is not there to read, if it is not.
std::optional<std::string> absence(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    // With an error_code this does not throw: a path whose status cannot be read is not known to
    // exist, so it reads as no such file.
    const auto status = fs::status(path, error);
    if (!fs::exists(status)) return "no such file";
    if (fs::is_directory(status)) return "it is a folder";
    if (!fs::is_regular_file(status)) return "it is not a regular file";
    return std::nullopt;
}

// Why the file's content is no picture or video that can be read, if it is not.
std::optional<std::string> unreadableContent(const std::string& path) {
    const FileStart start = startOf(path);
    if (start.count == 0) return kEmpty;
    if (ImageHeader::read(start.bytes.data(), start.count).isStillPicture()) {
        if (std::string problem = pictureFileProblem(path); !problem.empty()) return problem;
        return std::nullopt;
    }
    std::string problem;
    const auto video = VideoInput::open(path, problem);
    if (!problem.empty()) return problem;
    // A video counts only when a first frame decodes; otherwise the message depends on whether the
    // first bytes name a container.
    if (video && !video->read().empty()) return std::nullopt;
    return isVideoContainer(start)
               ? "the video holds no frame that can be read"
               : "it is neither a PNG, JPEG, BMP, TIFF or WebP picture nor a video the decoders take";
}

}  // namespace

std::optional<std::string> inputFileProblem(const std::string& path) {
    if (const auto problem = absence(path)) return "cannot read " + displayName(path) + ": " + *problem;
    if (const auto problem = unreadableContent(path))
        return "cannot read " + displayName(path) + " as an image or a video: " + *problem;
    return std::nullopt;
}

std::optional<std::string> inputFilesProblem(const std::vector<std::string>& paths) {
    for (const auto& path : paths)
        if (auto problem = inputFileProblem(path)) return problem;
    return std::nullopt;
}

std::string pictureProblem(const std::string& path) {
    // An empty file gets inputFileProblem's words; a missing one is left to pictureFileProblem.
    if (!absence(path) && startOf(path).count == 0) return kEmpty;
    return pictureFileProblem(path);
}

}  // namespace orvid::cli
