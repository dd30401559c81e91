// orvid-ocr's way to the picture `orvid ocr` reads (OcrInput.h): a picture it decodes itself; any
// other file, which may be a video, goes to orvid-commands, which holds the video decoders that
// orvid-ocr is linked without (over two hundred libraries, a second's start), and the same command.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "OcrInput.h"

namespace orvid::cli {

namespace {

constexpr const char* kCommandsProgram = "orvid-commands";

// Replaces this process with `orvid-commands ocr ARGS...` from this program's folder; returns the
// line that says why only when it cannot.
std::string handedToCommandsProgram(const std::vector<std::string>& args) {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::string program = (self.parent_path() / kCommandsProgram).string();
    std::vector<std::string> words{program, "ocr"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    return "cannot start " + program + " to read a file that is not a picture: " + std::strerror(errno);
}

}  // namespace

Image ocrInputImage(const std::string& path, const std::vector<std::string>& args, std::string& problem) {
    if (startsAsPicture(path)) return ocrPicture(path, problem);
    problem = handedToCommandsProgram(args);
    return {};
}

}  // namespace orvid::cli
