// Measures how well Tesseract models read machine-readable-zone lines: exact-line rate,
// character error rate and milliseconds per line, per model and per set of lines.
//
//   mrz_evaluate [--model LABEL:TESSDATA_DIR:LANG[:WHITELIST]]... [--lines LABEL=DIR]...
//                [--real LINES.json] [--margin 0.25] [--hmargin 0.75] [--height 0] [--binarize]
//                [--errors] [--limit N] [--pixel-margins 0,2,4,8,12] [--write-lines DIR] [--psm 7|13|zone]
//
// A lines folder holds NAME.png with its text in NAME.gt.txt. A real-lines file lists images and
// the boxes of their zone lines; each box is cut with `margin` times its height added above and
// below and `hmargin` times its height left and right. `height` rescales every line image to that height
// first (0: as it is). The text read is `binarize` gives the model Otsu-thresholded lines instead of grey
// ones. The text read is upper-cased and kept to the 37 zone characters, as the zone reader does before
// parsing. `pixel-margins` adds a set of the real lines for each margin, that many pixels on every side (0:
// the hand-drawn box alone). `write-lines` writes every line read, as read, to DIR/SET/NNNN.png with its text
// in NNNN.gt.txt, for reading the same images another way (ocr-lines). `psm` is how a line is handed
// to the model: 7 (single line, the default: Tesseract finds the line in the image first and reads its
// box), 13 (raw line: the whole image is the line) or zone (as the zone reader does: the whole height,
// from a quarter of the image's height before the line's first print to as far after its last).
#include <tesseract/baseapi.h>

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text/ZoneLineRawReading.h"

namespace {

namespace fs = std::filesystem;

const std::string kZoneCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ<";

struct Sample {
    std::string name;
    cv::Mat gray;
    std::string truth;
};

struct SampleSet {
    std::string label;
    std::vector<Sample> samples;
};

struct ModelChoice {
    std::string label, tessdata, lang, whitelist;
};

struct Score {
    int lines = 0, exact = 0;
    long characters = 0, errors = 0;
    double milliseconds = 0;
};

struct Options {
    std::vector<ModelChoice> models;
    std::vector<std::pair<std::string, std::string>> lineDirs;
    std::string realFile;
    double margin = 0.25;
    double hmargin = 0.75;
    int height = 0;
    bool binarize = false;
    bool showErrors = false;
    size_t limit = 0;
    std::vector<int> pixelMargins;
    std::string writeLines;
    int psm = tesseract::PSM_SINGLE_LINE;  // or zoneWay
};

constexpr int zoneWay = -1;

std::string keepZoneCharacters(const std::string& text) {
    std::string out;
    for (char c : text) {
        const char upper = char(std::toupper(static_cast<unsigned char>(c)));
        if (kZoneCharacters.find(upper) != std::string::npos) out += upper;
    }
    return out;
}

size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string firstLine(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

SampleSet loadLineFolder(const std::string& label, const std::string& dir, size_t limit) {
    SampleSet set{label, {}};
    std::vector<fs::path> images;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() == ".png") images.push_back(entry.path());
    }
    std::sort(images.begin(), images.end());
    if (limit > 0 && images.size() > limit) images.resize(limit);
    for (const auto& image : images) {
        fs::path truth = image;
        truth.replace_extension(".gt.txt");
        cv::Mat gray = cv::imread(image.string(), cv::IMREAD_GRAYSCALE);
        if (gray.empty() || !fs::exists(truth)) continue;
        set.samples.push_back({image.filename().string(), gray, firstLine(truth)});
    }
    return set;
}

// Cuts each hand-drawn line box out of its image, with a margin around it.
SampleSet loadRealLines(const std::string& file, double margin, double hmargin) {
    SampleSet set{"real", {}};
    std::ifstream in(file);
    const auto doc = nlohmann::json::parse(in);
    const fs::path folder = fs::path(file).parent_path();
    for (const auto& image : doc.at("images")) {
        const std::string name = image.at("file");
        cv::Mat gray = cv::imread((folder / name).string(), cv::IMREAD_GRAYSCALE);
        if (gray.empty()) throw std::runtime_error("cannot read " + name);
        int index = 0;
        for (const auto& line : image.at("lines")) {
            const auto box = line.at("box");
            const int h = box[3];
            const int pad = int(margin * h + 0.5), side = int(hmargin * h + 0.5);
            cv::Rect r(int(box[0]) - side, int(box[1]) - pad, int(box[2]) + 2 * side, h + 2 * pad);
            r &= cv::Rect(0, 0, gray.cols, gray.rows);
            set.samples.push_back({name + "#" + std::to_string(++index), gray(r).clone(), line.at("text")});
        }
    }
    return set;
}

// Cuts each hand-drawn line box out of its image with the same number of pixels on every side.
SampleSet loadRealLinesWithPixels(const std::string& file, int pixels) {
    SampleSet set = loadRealLines(file, 0, 0);
    set.label = "real " + std::to_string(pixels) + " px";
    std::ifstream in(file);
    const auto doc = nlohmann::json::parse(in);
    const fs::path folder = fs::path(file).parent_path();
    size_t next = 0;
    for (const auto& image : doc.at("images")) {
        const cv::Mat gray =
            cv::imread((folder / std::string(image.at("file"))).string(), cv::IMREAD_GRAYSCALE);
        for (const auto& line : image.at("lines")) {
            const auto box = line.at("box");
            cv::Rect r(int(box[0]) - pixels, int(box[1]) - pixels, int(box[2]) + 2 * pixels,
                       int(box[3]) + 2 * pixels);
            r &= cv::Rect(0, 0, gray.cols, gray.rows);
            set.samples[next++].gray = gray(r).clone();
        }
    }
    return set;
}

void writeLines(const std::vector<SampleSet>& sets, const std::string& dir) {
    for (const auto& set : sets) {
        std::string folder = set.label;
        std::replace(folder.begin(), folder.end(), ' ', '-');
        fs::create_directories(fs::path(dir) / folder);
        int index = 0;
        for (const auto& sample : set.samples) {
            char name[16];
            std::snprintf(name, sizeof name, "%04d", index++);
            const fs::path base = fs::path(dir) / folder / name;
            cv::imwrite(base.string() + ".png", sample.gray);
            std::ofstream(base.string() + ".gt.txt") << sample.truth << "\n";
        }
    }
}

class Reader {
public:
    Reader(const ModelChoice& choice, int psm) : psm_(psm) {
        if (api_.Init(choice.tessdata.c_str(), choice.lang.c_str(), tesseract::OEM_LSTM_ONLY) != 0) {
            throw std::runtime_error("cannot load " + choice.lang + " from " + choice.tessdata);
        }
        api_.SetPageSegMode(psm == zoneWay ? tesseract::PSM_RAW_LINE
                                           : static_cast<tesseract::PageSegMode>(psm));
        if (!choice.whitelist.empty()) api_.SetVariable("tessedit_char_whitelist", choice.whitelist.c_str());
    }
    ~Reader() { api_.End(); }

    std::string read(const cv::Mat& gray) {
        api_.SetImage(gray.data, gray.cols, gray.rows, 1, int(gray.step));
        // The zone reader's own way of handing a line to the model.
        if (psm_ == zoneWay) orvid::readZoneLineRaw(api_, gray);
        std::unique_ptr<char[]> text(api_.GetUTF8Text());
        return text ? keepZoneCharacters(text.get()) : std::string();
    }

private:
    tesseract::TessBaseAPI api_;
    int psm_;
};

cv::Mat prepared(const cv::Mat& gray, int height, bool binarize) {
    cv::Mat out = gray;
    if (height > 0 && gray.rows != height) {
        const double s = double(height) / gray.rows;
        cv::resize(gray, out, cv::Size(std::max(1, int(gray.cols * s + 0.5)), height), 0, 0,
                   s < 1.0 ? cv::INTER_AREA : cv::INTER_CUBIC);
    }
    if (binarize) cv::threshold(out, out, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    return out;
}

Score evaluate(Reader& reader, const SampleSet& set, const Options& options, const std::string& model) {
    Score score;
    for (const auto& sample : set.samples) {
        const cv::Mat image = prepared(sample.gray, options.height, options.binarize);
        const auto start = std::chrono::steady_clock::now();
        const std::string text = reader.read(image);
        score.milliseconds +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const size_t errors = editDistance(text, sample.truth);
        ++score.lines;
        score.exact += errors == 0 ? 1 : 0;
        score.errors += long(errors);
        score.characters += long(sample.truth.size());
        if (options.showErrors && errors > 0) {
            std::cout << model << " " << set.label << " " << sample.name << "\n  truth " << sample.truth
                      << "\n  read  " << text << "\n";
        }
    }
    return score;
}

ModelChoice parseModel(const std::string& text) {
    ModelChoice choice;
    std::vector<std::string> parts;
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t colon = text.find(':', start);
        if (colon == std::string::npos) break;
        parts.push_back(text.substr(start, colon - start));
        start = colon + 1;
    }
    parts.push_back(text.substr(start));
    if (parts.size() < 3)
        throw std::runtime_error("model wants LABEL:TESSDATA_DIR:LANG[:WHITELIST]: " + text);
    choice.label = parts[0];
    choice.tessdata = parts[1];
    choice.lang = parts[2];
    if (parts.size() > 3) choice.whitelist = parts[3];
    return choice;
}

Options parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(a + " wants a value");
            return argv[++i];
        };
        if (a == "--model") {
            o.models.push_back(parseModel(next()));
        } else if (a == "--lines") {
            const std::string v = next();
            const size_t eq = v.find('=');
            if (eq == std::string::npos) o.lineDirs.emplace_back(fs::path(v).filename().string(), v);
            else o.lineDirs.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (a == "--real") {
            o.realFile = next();
        } else if (a == "--margin") {
            o.margin = std::stod(next());
        } else if (a == "--hmargin") {
            o.hmargin = std::stod(next());
        } else if (a == "--height") {
            o.height = std::stoi(next());
        } else if (a == "--binarize") {
            o.binarize = true;
        } else if (a == "--errors") {
            o.showErrors = true;
        } else if (a == "--limit") {
            o.limit = std::stoul(next());
        } else if (a == "--pixel-margins") {
            std::stringstream list(next());
            for (std::string item; std::getline(list, item, ',');) o.pixelMargins.push_back(std::stoi(item));
        } else if (a == "--write-lines") {
            o.writeLines = next();
        } else if (a == "--psm") {
            const std::string v = next();
            o.psm = v == "zone" ? zoneWay : std::stoi(v);
        } else {
            throw std::runtime_error("unknown option " + a);
        }
    }
    if (o.models.empty()) throw std::runtime_error("no --model given");
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Options options = parseOptions(argc, argv);
        std::vector<SampleSet> sets;
        for (const auto& [label, dir] : options.lineDirs)
            sets.push_back(loadLineFolder(label, dir, options.limit));
        if (!options.realFile.empty())
            sets.push_back(loadRealLines(options.realFile, options.margin, options.hmargin));
        if (!options.realFile.empty())
            for (int pixels : options.pixelMargins)
                sets.push_back(loadRealLinesWithPixels(options.realFile, pixels));
        if (!options.writeLines.empty()) writeLines(sets, options.writeLines);

        std::printf("| model | set | lines | exact lines | character errors | ms per line |\n");
        std::printf("|---|---|---|---|---|---|\n");
        for (const auto& choice : options.models) {
            Reader reader(choice, options.psm);
            for (const auto& set : sets) {
                if (set.samples.empty()) continue;
                const Score s = evaluate(reader, set, options, choice.label);
                std::printf("| %s | %s | %d | %.1f %% | %.2f %% | %.1f |\n", choice.label.c_str(),
                            set.label.c_str(), s.lines, 100.0 * s.exact / s.lines,
                            100.0 * double(s.errors) / double(s.characters), s.milliseconds / s.lines);
                std::fflush(stdout);
            }
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "mrz_evaluate: " << e.what() << "\n";
        return 2;
    }
}
