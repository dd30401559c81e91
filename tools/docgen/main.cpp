// orvid-docgen: synthetic identity documents and camera clips of them, with the fields a reader
// is expected to find written beside each file.
#include <QGuiApplication>
#include <QImage>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Clip.h"
#include "LayoutVariant.h"
#include "Mrz.h"
#include "Renderer.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace orvid::docgen;

namespace {

// Printed to stdout with status 0 for --help or -h, and to stderr with status 2 when there are no
// arguments or after any Usage error.
constexpr const char* kUsage =
    "usage:\n"
    "  orvid-docgen render LAYOUT.json -o PAGE.png [--expected PAGE.json] [--seed N] [--variant N]\n"
    "  orvid-docgen clip (--image PAGE.png | --layout LAYOUT.json) -o CLIP.avi|CLIP.mp4|FRAMES_DIR/\n"
    "               [--frames N] [--size 1280x720|1920x1080|WxH] [--fps F] [--seed N] [--fill F]\n"
    "               [--perspective P] [--rotation DEG] [--blur SIGMA] [--noise SIGMA] [--light L]\n"
    "               [--motion PX] [--variant N] [--expected CLIP.json]\n"
    "  orvid-docgen mrz DESCRIPTION.json|'{...}'|-\n"
    "The layout format and the options are described in tools/docgen/README.md.\n";

// A run that was asked for correctly but could not be done: run prints only its message and
// returns 1.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A malformed command line: run prints its message followed by kUsage and returns 2.
struct Usage : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "-" reads all of standard input until end of file. Files are read in binary mode so their bytes
// reach the JSON parser unchanged. A file that cannot be opened throws Failure.
std::string readText(const std::string& path) {
    if (path == "-") {
        std::ostringstream text;
        text << std::cin.rdbuf();
        return text.str();
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Failure("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

json readJson(const std::string& path) {
    // Parsing with no callback and exceptions turned off gives a discarded value for bad input
    // instead of throwing, so the error can name the path.
    json value = json::parse(readText(path), nullptr, false);
    if (value.is_discarded()) throw Failure(path + " is not JSON");
    return value;
}

void writeJson(const fs::path& path, const json& value) {
    std::ofstream out(path, std::ios::binary);
    // Indented by two spaces, non-ASCII text kept as UTF-8 and invalid UTF-8 replaced rather than
    // thrown. The stream is checked after writing, so a failed open or write becomes a Failure.
    out << value.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    if (!out) throw Failure("cannot write " + path.string());
}

// Options of the form --name VALUE after the positional arguments.
class Arguments {
public:
    // Each lookup removes the option and its value from args_, so after every option has been
    // taken, only positional arguments and unknown flags are left for rest().
    explicit Arguments(std::vector<std::string> args) : args_(std::move(args)) {}

    // Only the first occurrence is taken, so a repeated option leaves its second copy to show up
    // in rest(). For {"a.json", "-o", "p.png"}, option("-o") returns "p.png" and leaves
    // {"a.json"}.
    std::optional<std::string> option(const std::string& name) {
        for (std::size_t i = 0; i < args_.size(); ++i) {
            if (args_[i] != name) continue;
            if (i + 1 >= args_.size()) throw Usage(name + " needs a value");
            std::string value = args_[i + 1];
            args_.erase(args_.begin() + static_cast<long>(i), args_.begin() + static_cast<long>(i) + 2);
            return value;
        }
        return std::nullopt;
    }
    // An absent option returns the fallback without a range check. A present one must parse to its
    // end and lie in [low, high]. NaN fails because both comparisons are false. For example,
    // "--fps 1e3" with 1..120 throws "--fps takes a number from 1 to 120".
    double number(const std::string& name, double fallback, double low, double high) {
        const auto text = option(name);
        if (!text) return fallback;
        char* end = nullptr;
        const double value = std::strtod(text->c_str(), &end);
        if (text->empty() || *end != '\0' || !(value >= low && value <= high))
            throw Usage(name + " takes a number from " + format(low) + " to " + format(high));
        return value;
    }
    std::vector<std::string> rest() const { return args_; }

private:
    // Default stream formatting, so 4294967295.0 is shown as 4.29497e+09 in messages.
    static std::string format(double value) {
        std::ostringstream text;
        text << value;
        return text.str();
    }
    std::vector<std::string> args_;
};

// Made on first need and destroyed at the end of main: Qt cannot be torn down during exit.
std::unique_ptr<QGuiApplication>& guiApplication() {
    // A function-local static, so main can reset it explicitly before static destruction begins.
    static std::unique_ptr<QGuiApplication> application;
    return application;
}

// Idempotent. Only the layout-rendering paths call it, so mrz and clip --image never start Qt.
void ensureGuiApplication() {
    if (guiApplication()) return;
    // Nothing is ever shown: documents are painted into images.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Some public photos carry colour profiles libpng grumbles about; the pixels are fine.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES")) qputenv("QT_LOGGING_RULES", "qt.gui.imageio=false");
    // Static because QGuiApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "orvid-docgen";
    static char* argv[] = {name, nullptr};
    guiApplication() = std::make_unique<QGuiApplication>(argc, argv);
}

RenderedDocument renderLayout(const std::string& layoutPath, std::optional<std::uint32_t> seed,
                              std::uint32_t variant) {
    ensureGuiApplication();
    // The renderer is given the absolute folder that holds the layout file.
    Renderer renderer(fs::absolute(layoutPath).parent_path());
    const LayoutVariant::Drawing drawing = LayoutVariant(variant).apply(readJson(layoutPath));
    try {
        RenderedDocument document = renderer.render(drawing.layout, seed);
        if (!drawing.description.is_null()) document.expected["variant"] = drawing.description;
        return document;
    } catch (const LayoutError& error) {
        // For example "card.json (variant 3): <message>". Variant 0 adds no parenthesis.
        throw Failure(layoutPath + (variant ? " (variant " + std::to_string(variant) + ")" : "") + ": " +
                      error.what());
    }
}

std::optional<std::uint32_t> seedOption(Arguments& args) {
    // The fallback -1 lies outside the range but is returned unchecked when --seed is absent, and
    // it stands for no seed. The range covers the whole of uint32.
    const double seed = args.number("--seed", -1, 0, 4294967295.0);
    if (seed < 0) return std::nullopt;
    return static_cast<std::uint32_t>(seed);
}

std::uint32_t variantOption(Arguments& args) {
    // Fractions are truncated by the cast: --variant 2.7 gives 2.
    return static_cast<std::uint32_t>(args.number("--variant", 0, 0, 4294967295.0));
}

int runRender(Arguments args) {
    // Every option is taken before rest() is read, so the single leftover is the layout path. A
    // stray flag makes rest() longer than one and is rejected.
    const auto out = args.option("-o");
    const auto expectedPath = args.option("--expected");
    const auto seed = seedOption(args);
    const std::uint32_t variant = variantOption(args);
    const auto rest = args.rest();
    if (!out || rest.size() != 1) throw Usage("render needs one layout and -o PAGE.png");
    const RenderedDocument document = renderLayout(rest[0], seed, variant);
    if (!document.image.save(QString::fromStdString(*out), "PNG")) throw Failure("cannot write " + *out);
    json expected = document.expected;
    // The image is recorded by file name only, while the layout path is recorded as given on the
    // command line.
    expected["image"] = fs::path(*out).filename().string();
    expected["layout"] = rest[0];
    // By default PAGE.png gets PAGE.json beside it.
    const fs::path where = expectedPath ? fs::path(*expectedPath) : fs::path(*out).replace_extension(".json");
    writeJson(where, expected);
    std::cout << *out << " " << document.image.width() << "x" << document.image.height()
              << ", expected fields in " << where.string() << "\n";
    return 0;
}

cv::Size frameSizeOption(Arguments& args) {
    const auto text = args.option("--size");
    if (!text) return {1280, 720};
    int width = 0, height = 0;
    char tail = 0;
    // A return of 2 means nothing followed the height. "1920x1080p" fills tail and returns 3,
    // which is rejected.
    if (std::sscanf(text->c_str(), "%dx%d%c", &width, &height, &tail) != 2 || width < 64 || height < 64 ||
        width > 7680 || height > 4320)
        throw Usage("--size takes WIDTHxHEIGHT, for example 1280x720 or 1920x1080");
    return {width, height};
}

int runClip(Arguments args) {
    const auto out = args.option("-o");
    const auto image = args.option("--image");
    const auto layout = args.option("--layout");
    const auto expectedPath = args.option("--expected");
    ClipOptions options;
    options.frameSize = frameSizeOption(args);
    options.frames = static_cast<int>(args.number("--frames", 30, 1, 10000));
    const double fps = args.number("--fps", 10, 1, 120);
    const auto seed = seedOption(args);
    const std::uint32_t variant = variantOption(args);
    // Without --seed, the clip uses seed 1 while the rendered page gets no seed.
    options.seed = seed.value_or(1);
    // Each default comes from ClipOptions and is returned unchecked when its option is absent.
    options.fill = args.number("--fill", options.fill, 0.05, 1.0);
    options.perspective = args.number("--perspective", options.perspective, 0, 0.3);
    options.rotation = args.number("--rotation", options.rotation, 0, 45);
    options.blur = args.number("--blur", options.blur, 0, 20);
    options.noise = args.number("--noise", options.noise, 0, 64);
    options.light = args.number("--light", options.light, 0, 0.9);
    options.motion = args.number("--motion", options.motion, 0, 50);
    // All options have been taken by this point, so anything left over is positional or unknown.
    if (!args.rest().empty()) throw Usage("unexpected argument " + args.rest().front());
    // Equal has_value results mean both or neither were given.
    if (!out || image.has_value() == layout.has_value())
        throw Usage("clip needs -o and one of --image, --layout");
    if (variant && image) throw Usage("--variant redraws a layout: give --layout, not --image");
    // A trailing slash marks a folder that does not exist yet. It is created before the frames are
    // written.
    const bool toFolder = out->back() == '/' || fs::is_directory(*out);
    const auto extension = fs::path(*out).extension();
    if (!toFolder && extension != ".avi" && extension != ".mp4")
        throw Usage("a clip is written as .avi (MJPG), .mp4 (MPEG-4) or into a folder");

    cv::Mat document;
    // Used when a --image page has no readable sibling JSON object.
    json expected = {{"fields", json::object()}, {"mrz", json::array()}};
    if (layout) {
        const RenderedDocument rendered = renderLayout(*layout, seed, variant);
        // RGB888 gives three bytes per pixel. The Mat wraps QImage's buffer with its bytesPerLine
        // stride, since rows may be padded. cvtColor then copies it into the BGR order OpenCV
        // uses.
        const QImage rgb = rendered.image.convertToFormat(QImage::Format_RGB888);
        cv::Mat view(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()),
                     static_cast<std::size_t>(rgb.bytesPerLine()));
        cv::cvtColor(view, document, cv::COLOR_RGB2BGR);
        expected = rendered.expected;
        expected["layout"] = *layout;
    } else {
        document = cv::imread(*image, cv::IMREAD_COLOR);
        if (document.empty()) throw Failure("cannot read an image from " + *image);
        // A page made by `render` has its expected fields beside it.
        const fs::path sibling = fs::path(*image).replace_extension(".json");
        // The error_code keeps a filesystem error from throwing here. A sibling that is not a JSON
        // object is ignored.
        std::error_code ignored;
        if (fs::is_regular_file(sibling, ignored)) {
            json page = json::parse(readText(sibling.string()), nullptr, false);
            if (page.is_object()) expected = page;
        }
        expected["image"] = *image;
    }

    cv::VideoWriter video;
    if (toFolder) {
        fs::create_directories(*out);
    } else {
        if (fs::path(*out).extension() == ".mp4") {
            // MPEG-4: a tenth of the size of MJPG, for clips kept in the repository.
            video.open(*out, cv::CAP_FFMPEG, cv::VideoWriter::fourcc('m', 'p', '4', 'v'), fps,
                       options.frameSize);
        } else {
            const int fourcc = cv::VideoWriter::fourcc('M', 'J', 'P', 'G');
            // Tries OpenCV's built-in MJPEG writer first, then any backend that accepts MJPG.
            video.open(*out, cv::CAP_OPENCV_MJPEG, fourcc, fps, options.frameSize);
            if (!video.isOpened()) video.open(*out, fourcc, fps, options.frameSize);
        }
        if (!video.isOpened()) throw Failure("cannot write a video to " + *out);
    }

    json frames = json::array();
    // Each frame gets an entry with its index and its corner quad as [x, y] pairs. In folder mode,
    // index 7 is written as frame_0007.png.
    filmDocument(document, options, [&](int index, const cv::Mat& frame, const Quad& corners) {
        json entry{{"index", index}};
        json quad = json::array();
        for (const auto& corner : corners) quad.push_back({corner.x, corner.y});
        entry["corners"] = quad;
        if (toFolder) {
            char name[32];
            std::snprintf(name, sizeof name, "frame_%04d.png", index);
            if (!cv::imwrite((fs::path(*out) / name).string(), frame))
                throw Failure("cannot write " + (fs::path(*out) / name).string());
            entry["file"] = name;
        } else {
            video.write(frame);
        }
        frames.push_back(std::move(entry));
        return true;
    });
    video.release();

    // fields and mrz are also copied to the top level, defaulting to an empty object and an empty
    // array. texts is removed only from the embedded source.
    json clip = {{"source", expected}, {"fps", fps}, {"options", options.toJson()}, {"frames", frames}};
    clip["fields"] = expected.value("fields", json::object());
    clip["mrz"] = expected.value("mrz", json::array());
    clip["source"].erase("texts");
    // The order is --expected, then clip.json inside the folder, then CLIP.json beside the video.
    const fs::path where = expectedPath ? fs::path(*expectedPath)
                           : toFolder   ? fs::path(*out) / "clip.json"
                                        : fs::path(*out).replace_extension(".json");
    writeJson(where, clip);
    std::cout << *out << ": " << options.frames << " frames of " << options.frameSize.width << "x"
              << options.frameSize.height << ", expected fields in " << where.string() << "\n";
    return 0;
}

int runMrz(Arguments args) {
    const auto rest = args.rest();
    if (rest.size() != 1) throw Usage("mrz needs one description");
    // An argument starting with '{' is parsed inline. Anything else is a path, with "-" meaning
    // stdin. readJson throws on bad files itself, so the is_discarded check only matters for
    // inline text.
    const json description =
        !rest[0].empty() && rest[0][0] == '{' ? json::parse(rest[0], nullptr, false) : readJson(rest[0]);
    if (description.is_discarded()) throw Failure("the description is not JSON");
    try {
        // composeZone's invalid_argument becomes a Failure with status 1.
        const ComposedZone zone = composeZone(description);
        std::cout << json{{"lines", zone.lines}, {"fields", zone.fields}}.dump(2) << "\n";
    } catch (const std::invalid_argument& problem) {
        throw Failure(std::string("cannot compose the zone: ") + problem.what());
    }
    return 0;
}

}  // namespace

// Declared here so that main can precede run.
int run(std::vector<std::string> args);

int main(int argc, char** argv) {
    const int status = run(std::vector<std::string>(argv + 1, argv + argc));
    // Destroys the QGuiApplication while main is still running, before static destruction.
    guiApplication().reset();
    return status;
}

int run(std::vector<std::string> args) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        (args.empty() ? std::cerr : std::cout) << kUsage;
        return args.empty() ? 2 : 0;
    }
    const std::string command = args[0];
    // The command word is removed so that each runner sees only its own arguments.
    args.erase(args.begin());
    try {
        if (command == "render") return runRender(Arguments(args));
        if (command == "clip") return runClip(Arguments(args));
        if (command == "mrz") return runMrz(Arguments(args));
        throw Usage("unknown command " + command);
    } catch (const Usage& problem) {
        std::cerr << "orvid-docgen: " << problem.what() << "\n" << kUsage;
        return 2;
    } catch (const Failure& problem) {
        std::cerr << "orvid-docgen: " << problem.what() << "\n";
        return 1;
    } catch (const std::exception& problem) {
        std::cerr << "orvid-docgen: " << problem.what() << "\n";
        return 1;
    }
}
