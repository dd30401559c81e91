#pragma once
#include <optional>
#include <string>
#include <vector>

namespace orvid::cli {

// Why an input file cannot be read as a picture or a video, as one line ("cannot read 'NAME': it
// is a folder", "cannot read 'NAME' as an image or a video: the video holds no frame that can be
// read"), the name escaped; nothing when it can. Looked at before any work starts, so that
// every command says the same of the same file, once: no such file, a folder, a picture above the
// size read or damaged, a video without a frame that can be read, anything else.
std::optional<std::string> inputFileProblem(const std::string& path);
// The first problem of the files.
std::optional<std::string> inputFilesProblem(const std::vector<std::string>& paths);

// Why the file cannot be read as a picture, for the commands that take pictures alone, in the
// words inputFileProblem gives the same fault ("it is empty"); empty when it can.
std::string pictureProblem(const std::string& path);

}  // namespace orvid::cli
