// `orvid ocr IMAGE [--blocks]`: what the text recognizer reads from an image, as JSON.
#include <iostream>
#include <nlohmann/json.hpp>

#include "Command.h"
#include "platform/Image.h"
#include "platform/RecognizerConfig.h"
#include "recognition/orvOcrEngine.h"

namespace orvid::cli {

namespace {

nlohmann::json boxJson(const Rect& box) {
    return {{"x", box.x}, {"y", box.y}, {"width", box.width}, {"height", box.height}};
}

int runOcr(const std::vector<std::string>& args) {
    std::string path;
    bool blocks = false;
    for (const auto& arg : args) {
        if (arg == "--blocks") {
            blocks = true;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            std::cerr << "orvid ocr: unknown option '" << arg << "'\n";
            return 2;
        } else if (path.empty()) {
            path = arg;
        } else {
            std::cerr << "orvid ocr: one image at a time\n";
            return 2;
        }
    }
    if (path.empty()) {
        std::cerr << "usage: orvid ocr IMAGE [--blocks]\n";
        return 2;
    }
    std::string problem;
    const Image image = Image::fromFile(path, &problem);
    if (image.empty()) {
        std::cerr << "orvid ocr: cannot read an image from '" << path << "': " << problem << "\n";
        return 1;
    }

    RecognizerConfig::shared().setupRecognizer();
    orvOcrEngine engine;
    const OrvTextLines lines = blocks ? engine.recognizeBlocksNow(image) : engine.recognizeNow(image);

    nlohmann::json found = nlohmann::json::array();
    for (const auto& line : lines) found.push_back({{"text", line->value}, {"box", boxJson(line->bounds)}});
    const nlohmann::json output{{"image", path},
                                {"width", image.width()},
                                {"height", image.height()},
                                {blocks ? "blocks" : "lines", found}};
    std::cout << output.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return 0;
}

const CommandRegistration registration("ocr", {"ocr IMAGE [--blocks]  print the text lines (or blocks) read from an image, as JSON", runOcr});

}  // namespace

}  // namespace orvid::cli
