// Reads every page of the machine-readable-zone sample set, clean and filmed, through the real
// recognizer and the document read road, one process per item, and prints a pass-rate table.
//
//   mrz_blackbox [--set DIR] [--clips FILE] [--docgen PATH] [--work DIR] [--jobs N]
//                [--model own|general|PATH] [--min-clean SHARE] [--min-degraded SHARE]
//                [--only TEXT] [--keep-frames] [--json FILE]
//   mrz_blackbox --jpeg QUALITY PICTURE...   (writes PICTURE.jpg beside each picture)
//
// Environment: ORVID_MRZ_BLACKBOX_MODEL (as --model), ORVID_MRZ_BLACKBOX_MIN_CLEAN and
// ORVID_MRZ_BLACKBOX_MIN_DEGRADED (as the options; 0 by default, so the run only reports),
// ORVID_BLACKBOX_JOBS (as --jobs).
// Exit status: 0 when every rate meets its least share, 1 when one does not or an item could not
// be tried, 2 on bad arguments.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "BlackboxReport.h"
#include "BlackboxSet.h"
#include "ItemReader.h"
#include "ZoneModelChoice.h"
#include "platform/base/AvailableCores.h"
#include "platform/image/Image.h"
#include "support/ChildProcess.h"
#include "support/ParallelTasks.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace orvid;
using namespace orvid::mrzbb;
using orvid::testing::ChildOutcome;

namespace {

// parse fills the thresholds and job count from the environment first, so options on the command
// line override them; a non-empty readItem turns the process into a worker for that one item.
struct Options {
    fs::path set = fs::path(ORVID_SOURCE_DIR) / "tests/blackbox/mrz/set";
    fs::path clips = fs::path(ORVID_SOURCE_DIR) / "tests/blackbox/mrz/clips.json";
    fs::path docgen = ORVID_DOCGEN_PATH;
    fs::path work = fs::path(ORVID_BINARY_DIR) / "tests/blackbox/mrz/work";
    int jobs = 0;
    // Read at construction, so the environment's model stands unless --model follows.
    std::string model = zoneModelFromEnvironment("ORVID_MRZ_BLACKBOX_MODEL");
    // Least passing shares for clean and degraded items; 0 lets every rate pass.
    double minClean = 0;
    double minDegraded = 0;
    std::string only;
    bool keepFrames = false;
    fs::path json;
    std::string readItem;  // worker: the one item to read
};

// Accepts only a whole string that parses as a number from 0 to 1. "0.9" gives 0.9. "0.9x" stops
// at the x, so used is 3 of 4 and the result is nothing. "1.5" is out of range. stod's exceptions
// on text that is not a number, or on overflow, become nothing too.
std::optional<double> share(const std::string& text) {
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        if (used == text.size() && value >= 0 && value <= 1) return value;
    } catch (...) {
    }
    return std::nullopt;
}

// An unset or empty variable gives 0; a malformed one is reported and also gives 0 instead of
// ending the run.
double shareFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return 0;
    if (auto parsed = share(value)) return *parsed;
    std::cerr << "mrz_blackbox: " << name << " must be a share from 0 to 1; 0 is used\n";
    return 0;
}

// A positive ORVID_BLACKBOX_JOBS wins; otherwise the number of available cores, raised to at least
// 1.
int defaultJobs() {
    if (const char* value = std::getenv("ORVID_BLACKBOX_JOBS"); value && std::atoi(value) > 0)
        return std::atoi(value);
    return std::max(1, availableCores());
}

std::optional<Options> parse(int argc, char** argv) {
    Options options;
    options.minClean = shareFromEnvironment("ORVID_MRZ_BLACKBOX_MIN_CLEAN");
    options.minDegraded = shareFromEnvironment("ORVID_MRZ_BLACKBOX_MIN_DEGRADED");
    options.jobs = defaultJobs();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the loop never
        // reads a value as an option.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) {
                std::cerr << "mrz_blackbox: " << arg << " needs a value\n";
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        std::optional<std::string> text;
        if (arg == "--keep-frames") {
            options.keepFrames = true;
            continue;
        }
        // Every option except --keep-frames needs a value, and the value is taken before the
        // option name is matched.
        if (!(text = value())) return std::nullopt;
        if (arg == "--set") options.set = *text;
        else if (arg == "--clips") options.clips = *text;
        else if (arg == "--docgen") options.docgen = *text;
        else if (arg == "--work") options.work = *text;
        else if (arg == "--model") options.model = *text;
        else if (arg == "--only") options.only = *text;
        else if (arg == "--json") options.json = *text;
        else if (arg == "--read") options.readItem = *text;
        else if (arg == "--jobs") {
            // atoi gives 0 for text that is not a number, so the check below rejects that along
            // with negatives.
            options.jobs = std::atoi(text->c_str());
            if (options.jobs < 1) {
                std::cerr << "mrz_blackbox: --jobs takes a whole number of at least 1\n";
                return std::nullopt;
            }
        } else if (arg == "--min-clean" || arg == "--min-degraded") {
            auto parsed = share(*text);
            if (!parsed) {
                std::cerr << "mrz_blackbox: " << arg << " takes a share from 0 to 1\n";
                return std::nullopt;
            }
            (arg == "--min-clean" ? options.minClean : options.minDegraded) = *parsed;
        } else {
            std::cerr << "mrz_blackbox: unknown option " << arg << "\n";
            return std::nullopt;
        }
    }
    return options;
}

// Expects argv[2] to be the quality and one or more pictures after it; each is written beside
// itself with its extension replaced, so "a.png" becomes "a.jpg". Stops at the first picture that
// encodes to no bytes or cannot be written.
int convertToJpeg(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: mrz_blackbox --jpeg QUALITY PICTURE...\n";
        return 2;
    }
    const int quality = std::atoi(argv[2]);
    for (int i = 3; i < argc; ++i) {
        const Image picture = Image::fromFile(argv[i]);
        const auto bytes = picture.toJpeg(quality);
        std::ofstream out(fs::path(argv[i]).replace_extension(".jpg"), std::ios::binary);
        if (bytes.empty() ||
            !out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()))) {
            std::cerr << "mrz_blackbox: cannot convert " << argv[i] << "\n";
            return 1;
        }
    }
    return 0;
}

// One folder per item under the work folder, named pageId-variant; the parent creates it and the
// worker reads into it.
fs::path workFolderOf(const Options& options, const Item& item) {
    return options.work / (item.pageId + "-" + item.variant);
}

// The worker's side: finds the item whose name equals --read and reads it with the chosen zone
// model. It prints the result as one JSON line for the parent's answerOf. It exits 2 for an
// unknown model or item, which the parent turns into an error result.
int runWorker(const Options& options, const std::vector<Item>& items) {
    for (const auto& item : items) {
        if (item.name() != options.readItem) continue;
        const auto settings = settingsForZoneModel(options.model);
        if (!settings) return 2;
        ReadSettings read{*settings, options.docgen, workFolderOf(options, item), options.keepFrames,
                          ORVID_SOURCE_DIR};
        // dump(-1) keeps the answer on one line, and the replace handler substitutes invalid UTF-8
        // in misread text instead of throwing on it.
        std::cout << readItem(item, read).dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
        return 0;
    }
    std::cerr << "mrz_blackbox: no item " << options.readItem << "\n";
    return 2;
}

// The worker's answer: the last line of its output that is a JSON object.
json answerOf(const ChildOutcome& run, const Item& item, const fs::path& log) {
    // Only lines starting with '{' count, so other output printed before the answer is skipped;
    // with none, last stays empty and the non-throwing parse gives a value that is not an object.
    std::string line, last;
    std::istringstream lines(run.out);
    while (std::getline(lines, line))
        if (!line.empty() && line.front() == '{') last = line;
    json answer = json::parse(last, nullptr, false);
    // A nonzero exit overrides even a well-formed answer; the fallback carries the keys that the
    // progress line and the report read, and its verdict "error" makes main exit 1.
    if (run.exitStatus == 0 && answer.is_object()) return answer;
    return json{{"item", item.name()},
                {"passed", false},
                {"verdict", "error"},
                {"problem", "the reading process failed (exit " + std::to_string(run.exitStatus) + "; see " +
                                log.string() + ")"}};
}

std::string selfPath(const char* argv0) {
    std::error_code error;
    // /proc/self/exe names the running binary, so workers run this same program however it was
    // invoked; argv[0] is used only when that link cannot be read.
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string(argv0) : self.string();
}

}  // namespace

int main(int argc, char** argv) {
    // Checked before parse, which would treat --jpeg as an option taking a value and then reject
    // it as unknown.
    if (argc > 1 && std::string(argv[1]) == "--jpeg") return convertToJpeg(argc, argv);
    auto options = parse(argc, argv);
    if (!options) return 2;

    std::string error;
    // An empty set counts as a failed load: main prints loadSet's message and exits 1.
    std::vector<Item> items = loadSet(options->set, options->clips, error);
    if (items.empty()) {
        std::cerr << "mrz_blackbox: " << error << "\n";
        return 1;
    }
    // A worker stops here, before the model check, the filter and the docgen check below;
    // runWorker checks the model itself.
    if (!options->readItem.empty()) return runWorker(*options, items);

    const auto settings = settingsForZoneModel(options->model);
    if (!settings) {
        std::cerr << "mrz_blackbox: unknown zone model \"" << options->model
                  << "\": give own, general, a .traineddata file or a folder holding mrz.traineddata\n";
        return 2;
    }
    // --only keeps each item whose name contains the text anywhere.
    if (!options->only.empty())
        std::erase_if(items,
                      [&](const Item& item) { return item.name().find(options->only) == std::string::npos; });
    if (items.empty()) {
        std::cerr << "mrz_blackbox: no item matches " << options->only << "\n";
        return 2;
    }
    if (!fs::exists(options->docgen)) {
        std::cerr << "mrz_blackbox: " << options->docgen << " not found (build orvid_docgen)\n";
        return 1;
    }

    const std::string self = selfPath(argv[0]);
    // Results are stored by item index, not in the order items finish, so the report pairs each
    // result with its item; each task writes its own slot, and only the printing is locked.
    std::vector<json> results(items.size());
    std::mutex printing;
    int done = 0;
    // The clips take longest: they start first, so that no long item is left running alone.
    std::vector<std::size_t> order;
    // Two passes: degraded items first, then clean ones, each in set order. Example: clean A, clip
    // B, clean C give the order B, A, C.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].degraded() == (pass == 0)) order.push_back(i);
    // Each task's number is mapped through order, so tasks are handed out degraded items first.
    orvid::testing::forEachInParallel(static_cast<int>(items.size()), options->jobs, [&](int next) {
        const std::size_t index = order[static_cast<std::size_t>(next)];
        const Item& item = items[index];
        const fs::path folder = workFolderOf(*options, item);
        fs::create_directories(folder);
        const fs::path log = folder / "read.log";
        // The worker gets the same set, clips, docgen, work folder and model, so it loads the same
        // items and finds this one by name.
        std::vector<std::string> worker{self,
                                        "--set",
                                        options->set.string(),
                                        "--clips",
                                        options->clips.string(),
                                        "--docgen",
                                        options->docgen.string(),
                                        "--work",
                                        options->work.string(),
                                        "--model",
                                        options->model,
                                        "--read",
                                        item.name()};
        if (options->keepFrames) worker.push_back("--keep-frames");
        // The worker's error stream goes into the item's read.log, which the failure message
        // names; its standard output is what answerOf parses.
        const auto run =
            orvid::testing::runChild(worker, orvid::testing::ChildOptions().errorInto(log.string()));
        results[index] = answerOf(run, item, log);
        std::lock_guard lock(printing);
        const json& result = results[index];
        // done is counted under the lock, so the counter rises by one on each line even though
        // items finish out of order.
        std::cout << "[" << ++done << "/" << items.size() << "] " << item.name() << ": "
                  << (result.value("passed", false) ? "pass" : "FAIL") << " "
                  << result.value("problem", std::string()) << std::endl;
    });

    BlackboxReport report(items, results);
    report.print(std::cout, "Machine-readable zone blackbox: " + std::to_string(items.size()) + " items, " +
                                describeZoneModel(*settings) + ", " + std::to_string(options->jobs) +
                                " jobs");
    if (!options->json.empty()) {
        std::ofstream out(options->json);
        // The results are written in item order, with a one-space indent.
        out << json(results).dump(1, ' ', false, json::error_handler_t::replace) << "\n";
    }

    // Status 1 when any item gave an error or any rate falls below its least share; the report and
    // the shares are printed either way.
    int status = 0;
    for (const auto& result : results)
        if (result.value("verdict", std::string()) == "error") status = 1;
    const auto failing = report.below(options->minClean, options->minDegraded);
    std::cout << "\nleast shares: clean " << options->minClean << ", degraded " << options->minDegraded
              << "\n";
    for (const auto& rate : failing) std::cout << "BELOW THE LEAST SHARE: " << rate << "\n";
    if (!failing.empty()) status = 1;
    return status;
}
