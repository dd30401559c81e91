// `orvid ocr IMAGE [--blocks]`: what the text recognizer reads from an image, as JSON.
#include <iostream>
#include <nlohmann/json.hpp>

#include "Command.h"
#include "ProgressTicker.h"
#include "ScanArguments.h"
#include "platform/Image.h"
#include "platform/RecognizerConfig.h"
#include "platform/TesseractRecognizer.h"
#include "recognition/orvOcrEngine.h"

namespace orvid::cli {

namespace {

// One picture is read before further recognizer instances, loading beside the first, could share
// much of the work, and their loads take the machine's time from it: the command reads with one
// instance unless the settings or ORVID_RECOGNIZER_THREADS ask for more.
std::shared_ptr<TextRecognizer> recognizerForOnePicture() {
    RecognizerConfig::shared().setupRecognizer();
    RecognizerConfig::Settings settings = RecognizerConfig::shared().settings();
    if (settings.threads == 0) settings.threads = 1;
    return makeTesseractRecognizerWith(settings);
}

nlohmann::json boxJson(const Rect& box) {
    return {{"x", box.x}, {"y", box.y}, {"width", box.width}, {"height", box.height}};
}

int runOcr(const std::vector<std::string>& args) {
    ScanArguments arguments(commandInfo("ocr"), ScanArguments::ErrorStyle::problemOnly);
    const auto parsed = arguments.parse(args);
    if (!parsed) return arguments.exitStatus();
    if (parsed->files.empty()) return arguments.usage();
    if (parsed->files.size() > 1) return arguments.usageError("one image at a time");
    const std::string path = parsed->files.front();
    const bool blocks = parsed->flag("--blocks");
    std::string problem;
    const Image image = Image::fromFile(path, &problem);
    if (image.empty()) {
        std::cerr << "orvid ocr: cannot read an image from '" << path << "': " << problem << "\n";
        return 1;
    }

    OrvTextLines lines;
    {
        const ProgressTicker ticker("orvid ocr: reading " + path);
        orvOcrEngine engine(recognizerForOnePicture());
        lines = blocks ? engine.recognizeBlocksNow(image) : engine.recognizeNow(image);
    }

    nlohmann::json found = nlohmann::json::array();
    for (const auto& line : lines) found.push_back({{"text", line->value}, {"box", boxJson(line->bounds)}});
    const nlohmann::json output{{"image", path},
                                {"width", image.width()},
                                {"height", image.height()},
                                {blocks ? "blocks" : "lines", found}};
    std::cout << output.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return 0;
}

const CommandRegistration registration("ocr", runOcr);

}  // namespace

}  // namespace orvid::cli
