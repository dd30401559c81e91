/*
 * Explains a failed model load from the files Tesseract would have read. of() walks the configured
 * languages that were not loaded and keeps the first folder or file problem it finds; when none
 * turns up, Tesseract's refusal of the files is the reason. describe() wraps the result in one
 * sentence.
 */
#include "platform/text/ModelLoadFailure.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orvid {

namespace {

std::string modelErrorText(int error) { return std::strerror(error); }

// Why the folder holds no model that could be read, if that is why.
std::string modelFolderProblem(const std::string& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0)
        return errno == ENOENT ? "no such folder" : "cannot read the folder: " + modelErrorText(errno);
    if (!S_ISDIR(status.st_mode)) return "it is not a folder";
    return {};
}

// Why the model's file cannot be read, if it cannot.
std::string modelFileProblem(const std::string& folder, const std::string& language) {
    const std::string name = language + ".traineddata";
    // Opening the file, not only statting it, reports a file present but unreadable with the
    // system's reason.
    const int file = ::open((folder + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return errno == ENOENT ? "it holds no " + name : "cannot read " + name + ": " + modelErrorText(errno);
    struct stat status {};
    // A folder of that name opens read-only too, hence the check that the open file is a regular
    // one.
    const bool regular = ::fstat(file, &status) == 0 && S_ISREG(status.st_mode);
    ::close(file);
    return regular ? std::string() : name + " is not a file";
}

}  // namespace

ModelLoadFailure ModelLoadFailure::of(const RecognizerConfig::Settings& settings,
                                      const std::vector<std::string>& loaded) {
    ModelLoadFailure failure{settings.languageList(), settings.dataPath, {}};
    std::string refused;  // the files Tesseract could not load, though they can be read
    for (const auto& language : settings.languages) {
        if (std::find(loaded.begin(), loaded.end(), language) != loaded.end()) continue;
        // With Tesseract's own folder no path is known here, so the file cannot be checked and is
        // counted as refused.
        if (failure.folder.empty()) {
            refused += (refused.empty() ? "" : " and ") + language + ".traineddata";
            continue;
        }
        // Once a reason is set, later languages are neither checked nor named.
        if (failure.reason.empty()) failure.reason = modelFolderProblem(failure.folder);
        if (failure.reason.empty()) failure.reason = modelFileProblem(failure.folder, language);
        if (failure.reason.empty()) refused += (refused.empty() ? "" : " and ") + language + ".traineddata";
    }
    // With eng and fra asked, only eng loaded and fra.traineddata readable, this gives "Tesseract
    // could not load fra.traineddata (damaged, or of another version)"; "them" is used when no
    // file was named.
    if (failure.reason.empty())
        failure.reason = "Tesseract could not load " + (refused.empty() ? std::string("them") : refused) +
                         " (damaged, or of another version)";
    return failure;
}

std::string ModelLoadFailure::describe() const {
    return "cannot load the models \"" + models + "\" from " +
           (folder.empty() ? std::string("Tesseract's data folder") : folder) + ": " + reason;
}

}  // namespace orvid
