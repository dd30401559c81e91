// `orvid read --type CODE [--lang LANG] [--url URL] [--token TOKEN] [--images DIR] [--step N] FILE...`:
// reads a document from still images or videos as the document screen would from its camera,
// and prints its settled fields as JSON.
#include <chrono>
#include <filesystem>
#include <future>
#include <iostream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "Command.h"
#include "DisplayName.h"
#include "InputFile.h"
#include "OutputFolder.h"
#include "PrintedJson.h"
#include "ProgressLine.h"
#include "RecognizerModels.h"
#include "ScanArguments.h"
#include "ServiceConnection.h"
#include "WholeNumber.h"
#include "catalog/ReaderCatalog.h"
#include "core/OrvIdConfigure.h"
#include "core/SdkSetting.h"
#include "core/orvIdDataFile.h"
#include "core/orvIdParams.h"
#include "platform/base/Console.h"
#include "platform/capture/VideoInput.h"
#include "platform/image/FrameLimit.h"
#include "platform/image/Image.h"
#include "platform/image/ImageCv.h"
#include "platform/net/HttpClient.h"
#include "recognition/DocumentReadSession.h"

namespace orvid::cli {

namespace {

struct ReadOptions {
    std::string type;
    std::optional<std::string> language;
    std::string url;
    std::string token;
    std::string imagesDirectory;
    int step = 1;
    std::vector<std::string> files;
};

// The frames of one file: a still image stands for a camera held still and gives the same frame
// as often as asked; a video gives its frames (every step-th one), once.
class FrameSource {
public:
    static std::unique_ptr<FrameSource> open(const std::string& path, int stillRepeats, int step,
                                             std::string& error) {
        std::error_code ignored;
        if (!std::filesystem::is_regular_file(path, ignored)) {
            const bool folder = std::filesystem::is_directory(path, ignored);
            error = "cannot read " + displayName(path) + ": " + (folder ? "it is a folder" : "no such file");
            return nullptr;
        }
        auto source = std::unique_ptr<FrameSource>(new FrameSource());
        source->path_ = path;
        const DecodedPicture picture = readPictureFile(path);
        source->still_ = fromMat(picture.pixels);
        if (!source->still_.empty()) {
            source->remaining_ = stillRepeats;
            return source;
        }
        std::string problem = picture.problem;
        // A picture that cannot be decoded is not tried as a video: the video back end would
        // decode it again, without the checks.
        if (!picture.isPicture) source->video_ = VideoInput::open(path, problem);
        if (!source->video_) {
            error = "cannot read " + displayName(path) + " as an image or a video" +
                    (problem.empty() ? "" : ": " + problem);
            return nullptr;
        }
        source->step_ = step;
        return source;
    }

    std::optional<Image> next() {
        if (!still_.empty()) {
            if (remaining_ <= 0) return std::nullopt;
            --remaining_;
            return still_;
        }
        cv::Mat frame;
        for (int skipped = 0; skipped < step_; ++skipped) {
            frame = video_->read();
            if (frame.empty()) return std::nullopt;
        }
        return fromMat(frame);
    }

    const std::string& path() const { return path_; }
    // Whether a video ended at the limit of what is read of one file, with frames still in it.
    bool leftUnread() const { return video_ && video_->leftUnread(); }

private:
    FrameSource() = default;

    std::string path_;
    Image still_;
    int remaining_ = 0;
    std::unique_ptr<VideoInput> video_;
    int step_ = 1;
};

// Nothing (with exitStatus set) when the command must stop.
std::optional<ReadOptions> parse(const std::vector<std::string>& args, int& exitStatus) {
    ScanArguments arguments(commandInfo("read"), ScanArguments::ErrorStyle::problemOnly);
    const auto parsed = arguments.parse(args);
    exitStatus = arguments.exitStatus();
    if (!parsed) return std::nullopt;
    ReadOptions options;
    options.type = parsed->value("--type");
    options.language = parsed->optional("--lang");
    options.url = parsed->value("--url");
    options.token = parsed->optional("--token").value_or(environmentToken(""));
    options.imagesDirectory = parsed->value("--images");
    options.files = parsed->files;
    if (const auto step = parsed->optional("--step")) {
        const auto every = programs::wholeNumber(*step, 1, std::numeric_limits<int>::max());
        if (!every) {
            exitStatus = arguments.usageError("--step takes a whole number of at least 1");
            return std::nullopt;
        }
        options.step = static_cast<int>(*every);
    }
    if (options.type.empty() || options.files.empty()) {
        exitStatus = arguments.usage();
        return std::nullopt;
    }
    // Checked as scan checks it, whether a configuration is stored or not.
    if (const auto problem = options.language ? languageProblem(*options.language) : std::nullopt) {
        exitStatus = arguments.usageError(*problem);
        return std::nullopt;
    }
    if (parsed->optional("--images") && options.imagesDirectory.empty()) {
        exitStatus = arguments.usageError("--images needs a folder");
        return std::nullopt;
    }
    return options;
}

// "orvid read: 42 frames read; side 01: 2 of 3 readings kept, side 02: 0 of 3".
std::string progressText(const DocumentReadSession& session, int framesRead) {
    std::string text = "orvid read: " + std::to_string(framesRead) + " frames read";
    const std::string quota = std::to_string(session.quota());
    const auto reports = session.reports();
    for (std::size_t i = 0; i < reports.size(); ++i)
        text += (i ? ", side " : "; side ") + reports[i].side + ": " +
                std::to_string(reports[i].readingsAccepted) + " of " + quota + (i ? "" : " readings kept");
    return text;
}

// Loads the parameters from the service at `url`, as the other commands do; false (and one line)
// when that fails.
bool configureFrom(const std::string& url, const std::string& token) {
    ServiceOptions service;
    service.url = url;
    service.token = token;
    ServiceConnection connection;
    std::string error;
    if (connection.open(service, error)) return true;
    std::cerr << "orvid read: " << terminalSafe(error) << "\n";
    return false;
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The session options for the type and language, checked against the stored configuration when
// there is one; without one, the defaults (three readings per side, no checks).
bool isKnownType(const std::string& type) {
    if (const auto problem = documentTypeProblem(type)) {
        std::cerr << "orvid read: " << *problem << "\n";
        return false;
    }
    const auto missing = DocumentReadSession::sidesWithoutReader(type);
    if (missing.empty() && !OcrContext::sidesOf(type).front().empty()) return true;
    std::cerr << "orvid read: unknown document type '" << type << "'";
    if (!missing.empty() && !missing.front().empty())
        std::cerr << ": no reader for its side " << missing.front();
    std::cerr << " (for example 0102mar, 0405mar, 03fra, 14mar, 0102civ, 0102deu)\n";
    return false;
}

// Every file opens as an image or a video.
bool areReadable(const std::vector<std::string>& files) {
    const auto problem = inputFilesProblem(files);
    if (problem) std::cerr << "orvid read: " << *problem << "\n";
    return !problem;
}

std::optional<DocumentReadSession::Options> sessionOptions(const ReadOptions& options) {
    DocumentReadSession::Options session;
    session.documentType = options.type;
    session.language = options.language.value_or("eng");
    session.readerFactory = &ReaderCatalog::makeReader;

    const auto services = orvIdParams::shared().getActiveServices("01");
    if (services.empty()) {
        session.activeChecks = std::vector<std::string>{};
        return session;
    }
    if (!contains(services, options.type)) {
        std::cerr << "orvid read: document type '" << options.type
                  << "' is not among the configured services of document analysis\n";
        return std::nullopt;
    }
    const auto languages = orvIdParams::shared().getActiveLamguages("01");
    if (!options.language && !languages.empty() && !contains(languages, session.language))
        session.language = languages.front();
    if (!languages.empty() && !contains(languages, session.language)) {
        std::cerr << "orvid read: language '" << session.language << "' is not configured\n";
        return std::nullopt;
    }
    return session;
}

// The folder for the side images, when one is asked for, is made before the work; nothing, after
// one line, when it cannot be.
bool makeImagesFolder(const std::string& directory, std::shared_ptr<OutputFolder>& folder) {
    if (directory.empty()) return true;
    std::string error;
    folder = OutputFolder::make(directory, "read", error);
    if (!folder) std::cerr << "orvid read: " << error << "\n";
    return folder != nullptr;
}

// False, after one line, when an image cannot be written; the folder is as it was then.
bool writeSideImages(const DocumentReadSession& session, OutputFolder& folder) {
    std::string error;
    for (const auto& [side, images] : session.result()->documentImages()) {
        for (std::size_t i = 0; i < images.size(); ++i) {
            if (!folder.stageJpeg(side + "-" + std::to_string(i + 1) + ".jpg", images[i], error)) {
                folder.discard();
                std::cerr << "orvid read: " << error << "\n";
                return false;
            }
        }
    }
    if (folder.commit(error)) return true;
    std::cerr << "orvid read: " << error << "\n";
    return false;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

// "; the rest of 'F' was left unread: ..." for the videos cut short at the limit of one file.
std::string unreadRest(const std::vector<std::string>& cutShort) {
    std::string said;
    for (const auto& path : cutShort) said += "; the rest of " + displayName(path) + " was left unread";
    if (!said.empty())
        said += " (of one video, at most " + std::to_string(kMaxFileFrames) + " frames and " +
                std::to_string(kMaxFilePixels / 1'000'000'000) + " gigapixels are read)";
    return said;
}

// A stored configuration that cannot be read (locked, unopenable) is reported rather than read
// without; an empty store is no configuration and reads with none.
bool isConfigurationReadable() {
    const auto problem = orvIdDataFile::shared().readProblem();
    if (problem) std::cerr << "orvid read: the stored configuration cannot be read: " << *problem << "\n";
    return !problem;
}

int runRead(const std::vector<std::string>& args) {
    int exitStatus = 0;
    const auto options = parse(args, exitStatus);
    if (!options) return exitStatus;
    if (!isKnownType(options->type)) return 2;
    if (!options->url.empty() && !http::isAllowedUrl(options->url)) {
        std::cerr << "orvid read: " << displayName(options->url) << " is not an http or https address\n";
        return 2;  // a wrong value, as configure says of it
    }
    if (!areReadable(options->files)) return 1;
    std::shared_ptr<OutputFolder> images;
    if (!makeImagesFolder(options->imagesDirectory, images)) return 1;
    if (const auto problem = documentsFolderProblem()) {
        std::cerr << "orvid read: " << terminalSafe(*problem) << "\n";
        return 1;
    }

    // The models' loading is part of the wait the progress line tells of.
    ProgressLine progress;
    if (const auto problem = readersRecognizerProblem()) {
        std::cerr << "orvid read: " << terminalSafe(*problem) << "\n";
        return 1;
    }
    if (!options->url.empty() && !configureFrom(options->url, options->token)) return 1;
    OrvIdConfigure::shared().setup(options->token);
    if (!isConfigurationReadable()) return 1;
    auto sessionSettings = sessionOptions(*options);
    if (!sessionSettings) return 2;

    // A busy machine can take long over a frame; only a reader that never answers should stop us.
    sessionSettings->frameTimeout = std::chrono::minutes(10);
    DocumentReadSession session(*sessionSettings);
    const std::vector<std::string> sides = session.sides();
    const int stillRepeats = static_cast<int>(std::min<std::int64_t>(session.quota(), 1000));
    // One file per side when they match in number; otherwise the files are one stream of frames,
    // like a camera, and the session turns to the next side when one is complete.
    const bool filePerSide = options->files.size() == sides.size();

    std::vector<std::string> usedFiles;
    std::vector<std::string> cutShort;  // videos whose frames beyond the limit were left unread
    std::size_t fileIndex = 0;
    int framesRead = 0;
    while (!session.finished() && !session.stalled() && fileIndex < options->files.size()) {
        const std::size_t side = session.currentSideIndex();
        if (filePerSide && fileIndex < side) {
            ++fileIndex;  // the side of this file is complete: its remaining frames are not needed
            continue;
        }
        std::string error;
        auto source = FrameSource::open(options->files[fileIndex], stillRepeats, options->step, error);
        if (!source) {
            progress.clear();
            std::cerr << "orvid read: " << error << "\n";
            return 1;
        }
        usedFiles.push_back(source->path());
        while (!session.finished() && !session.stalled() &&
               (!filePerSide || session.currentSideIndex() == side)) {
            auto frame = source->next();
            if (!frame) break;
            session.offerFrame(*frame);
            ++framesRead;
            progress.update([&] { return progressText(session, framesRead); });
        }
        if (source->leftUnread()) cutShort.push_back(source->path());
        // The side's file has ended: the side ends on what its readings agree on, or is not read.
        if (filePerSide && !session.finished() && session.currentSideIndex() == side && !session.endOfInput())
            break;
        ++fileIndex;
    }
    if (!filePerSide && !session.finished() && !session.stalled()) session.endOfInput();

    progress.clear();
    for (const auto& warning : session.warnings())
        if (!warning.empty()) std::cerr << "warning: " << warning << "\n";
    for (const auto& field : session.fieldsLeftOut())
        std::cerr << "warning: " << field << " left out: its readings did not agree\n";

    if (!session.finished()) {
        const auto reports = session.reports();
        const auto& report = reports.back();
        std::cerr << "orvid read: side " << report.side << " of " << options->type << " was not read from "
                  << joined(usedFiles.empty() ? options->files : usedFiles) << ": "
                  << report.failure(session.quota()) << unreadRest(cutShort) << "\n";
        return 1;
    }

    if (images && !writeSideImages(session, *images)) return 1;
    nlohmann::json fields = nlohmann::json::object();
    for (const auto& [key, value] : session.result()->documentFields()) fields[key] = value;
    const nlohmann::json output{{"documentType", options->type}, {"fields", fields}};
    std::cout << PrintedJson::text(output) << std::endl;
    return 0;
}

const CommandRegistration readRegistration("read", runRead);

}  // namespace

}  // namespace orvid::cli
