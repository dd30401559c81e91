// `orvid ocr IMAGE [--blocks]`: what the text recognizer reads from an image, as JSON.
#include <algorithm>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

#include "Command.h"
#include "CommandCatalog.h"
#include "DisplayName.h"
#include "OcrInput.h"
#include "PrintedJson.h"
#include "ProgressTicker.h"
#include "RecognizerModels.h"
#include "platform/base/AvailableCores.h"
#include "platform/base/Console.h"
#include "platform/text/RecognizerConfig.h"
#include "platform/text/TesseractRecognizer.h"
#include "recognition/orvOcrEngine.h"

namespace orvid::cli {

namespace {

// A picture's lines are read one by one: a few recognizer instances share them out, the others
// loading while the first reads the layout. Two or three of them halve the wait for a card against
// one; a fourth only costs its load. Each instance holds its own copy of the page, so a picture
// larger than a phone's photograph is read by one (a 49-megapixel one took 550 MB with one, 750 MB
// with three). The settings or ORVID_RECOGNIZER_THREADS may ask otherwise. Each line is read the
// same by any instance: the output does not depend on their number.
constexpr long kMostPixelsReadTogether = 16'000'000;

// A picture is read at its own size, up to ten times a camera frame's pixels, often on one
// instance: it may take this many times a frame's time limit.
constexpr double kPictureTimeLimitInFrames = 4;

RecognizerConfig::Settings settingsForOnePicture(const Image& picture) {
    RecognizerConfig::shared().setupRecognizer();
    RecognizerConfig::Settings settings = RecognizerConfig::shared().settings();
    const bool large = long(picture.width()) * picture.height() > kMostPixelsReadTogether;
    if (settings.threads == 0) settings.threads = large ? 1 : std::clamp(availableCores(), 1, 3);
    settings.timeLimit *= kPictureTimeLimitInFrames;
    return settings;
}

nlohmann::json boxJson(const Rect& box) {
    return {{"x", box.x}, {"y", box.y}, {"width", box.width}, {"height", box.height}};
}

// The command's arguments: its flags and its files. Read here rather than by ScanArguments, whose
// service options would link the service's client, and through it OpenCV's image codecs, into
// orvid-ocr; the messages are those of the other commands on files.
struct OcrArguments {
    std::set<std::string> flags;
    std::vector<std::string> files;
};

int usageError(const CommandInfo& command, const std::string& problem) {
    std::cerr << "orvid " << command.name << ": " << problem << "\n";
    return 2;
}

// Nothing when the command must stop, with the exit status in `status`.
std::optional<OcrArguments> readArguments(const CommandInfo& command, const std::vector<std::string>& args,
                                          int& status) {
    OcrArguments read;
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            printCommandHelp(command, std::cout);
            status = 0;
            return std::nullopt;
        }
        const Option* option = command.options.find(arg);
        if (option && !option->takesValue() && !option->service) {
            read.flags.insert(arg);
        } else if (arg.size() > 1 && arg[0] == '-') {
            status = usageError(command, "unknown option '" + arg + "'");
            return std::nullopt;
        } else {
            read.files.push_back(arg);
        }
    }
    if (read.files.empty()) {
        std::cerr << command.help.usage << "\n";
        status = 2;
    } else if (read.files.size() > 1) {
        status = usageError(command, "one image at a time");
    } else {
        return read;
    }
    return std::nullopt;
}

int notReadInTime(const std::string& path, double seconds) {
    std::ostringstream limit;
    limit << seconds;
    std::cerr << "orvid ocr: " << displayName(path) << " was not read within its time limit (" << limit.str()
              << " s)\n";
    return 1;
}

int runOcr(const std::vector<std::string>& args) {
    const CommandInfo& command = commandInfo("ocr");
    int status = 0;
    const auto parsed = readArguments(command, args, status);
    if (!parsed) return status;
    const std::string path = parsed->files.front();
    const bool blocks = parsed->flags.count("--blocks") > 0;
    std::string problem;
    const Image image = ocrInputImage(path, args, problem);
    if (image.empty()) {
        std::cerr << "orvid ocr: " << problem << "\n";
        return 1;
    }

    OrvTextLines lines;
    const RecognizerConfig::Settings settings = settingsForOnePicture(image);
    std::optional<std::string> unloadable;
    bool outOfTime = false;
    {
        // The models' loading is part of the wait the line tells of.
        const ProgressTicker ticker("orvid ocr: reading " + path);
        std::shared_ptr<TextRecognizer> recognizer;
        unloadable = recognizerProblem([&] { return makeTesseractRecognizerWith(settings); }, &recognizer);
        if (!unloadable) {
            orvOcrEngine engine(std::move(recognizer));
            lines = blocks ? engine.recognizeBlocksNow(image) : engine.recognizeNow(image);
            outOfTime = engine.recognitionsOutOfTime() > 0;
        }
    }
    if (unloadable) {
        std::cerr << "orvid ocr: " << terminalSafe(*unloadable) << "\n";
        return 1;
    }
    // What was read of a picture when its time ran out would depend on the machine's speed: none of
    // it is printed, as none of a frame that runs out is read.
    if (outOfTime) return notReadInTime(path, settings.timeLimit);

    nlohmann::json found = nlohmann::json::array();
    for (const auto& line : lines) found.push_back({{"text", line->value}, {"box", boxJson(line->bounds)}});
    const nlohmann::json output{{"image", path},
                                {"width", image.width()},
                                {"height", image.height()},
                                {blocks ? "blocks" : "lines", found}};
    std::cout << PrintedJson::text(output) << "\n";
    return 0;
}

const CommandRegistration ocrRegistration("ocr", runOcr);

}  // namespace

}  // namespace orvid::cli
