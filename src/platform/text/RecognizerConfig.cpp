/*
 * Loads the text recognizer's settings once per process. setupRecognizer looks for the
 * configuration file in the host resource directory, then in each data directory. It parses the
 * file's key = value lines over the built-in defaults, logs each problem, and stores the result in
 * a function-static Settings guarded by configMutex. settings() hands out copies under that lock,
 * and isConfigured reports whether the one-time setup has stored its result.
 * setHostResourceDirectory changes the search only when it is called before the first
 * setupRecognizer.
 */
#include "platform/text/RecognizerConfig.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <atomic>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>

#include "platform/base/Console.h"
#include "platform/base/DataDirectories.h"
#include "platform/base/FileText.h"

namespace orvid {

namespace fs = std::filesystem;

namespace {

// configMutex guards both hostResourceDirectory and the stored settings.
std::mutex configMutex;
std::string hostResourceDirectory;
// configured runs setupRecognizer's body once; isSet turns true only after the settings are
// stored.
std::once_flag configured;
std::atomic<bool> isSet{false};

// Built from defaults() on first use, so the bundled zone model folder is looked up at that point.
RecognizerConfig::Settings& current() {
    static RecognizerConfig::Settings settings = RecognizerConfig::defaults();
    return settings;
}

// A line of only blanks gives an empty string; "  eng \r" gives "eng".
std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Model names become file names inside a data folder: letters, digits, '_' and '-' only, so a
// name can never point elsewhere.
bool isModelName(const std::string& name) {
    if (name.empty()) return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '_' && c != '-') return false;
    return true;
}

// An empty value stays empty. A relative path is joined to the base directory and normalised, so
// "a/../tessdata" under "/etc/x" gives "/etc/x/tessdata".
std::string resolvePath(const std::string& value, const std::string& baseDirectory) {
    if (value.empty()) return {};
    fs::path path(value);
    if (path.is_relative() && !baseDirectory.empty()) path = fs::path(baseDirectory) / path;
    return path.lexically_normal().string();
}

// Matching ignores case. Any other word gives nullopt, which keeps the setting and reports a
// problem.
std::optional<bool> parseFlag(std::string value) {
    for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (value == "yes" || value == "true" || value == "on" || value == "1") return true;
    if (value == "no" || value == "false" || value == "off" || value == "0") return false;
    return std::nullopt;
}

// The whole text must be a number: "12abc" fails because parsing stops early, and a leading '+' is
// rejected by from_chars.
template <typename Number>
std::optional<Number> parseNumber(const std::string& value) {
    Number number{};
    const char* end = value.data() + value.size();
    auto [stop, error] = std::from_chars(value.data(), end, number);
    if (error != std::errc() || stop != end) return std::nullopt;
    return number;
}

// An hour: a frame's reading is bounded whatever the file says.
constexpr double maxTimeLimit = 3600;

// Accepts modes 1, 3 and up to 13 only.
bool isUsablePageSegmentation(int mode) {
    // 0 only detects orientation and 2 only analyses the layout: neither reads text.
    return mode >= 1 && mode <= 13 && mode != 2;
}

// The recognizer's own diagnostics are discarded; the library reports its errors itself.
void limitRecognizerLogging() {
    // Switches off Leptonica's messages process-wide.
    setMsgSeverity(L_SEVERITY_NONE);
    tesseract::TessBaseAPI api;
    api.SetVariable("debug_file", "/dev/null");
}

// The zone model shipped with the library: the first data directory's tessdata that exists.
std::string bundledZoneModelFolder() {
    // Prefers a tessdata folder that exists. Otherwise it names tessdata under the first data
    // directory, whether or not that folder exists; it gives an empty string when there are no
    // data directories.
    const auto found = platform::findDataPath("tessdata");
    if (!found.empty()) return found.lexically_normal().string();
    const auto directories = platform::dataDirectories();
    return directories.empty() ? std::string() : (directories.front() / "tessdata").string();
}

}  // namespace

// Names are split at '+', ',' and whitespace; the appended '+' flushes the last name, and empty
// pieces are dropped. "eng, fra++deu" gives eng, fra, deu. Duplicates are kept.
std::vector<std::string> RecognizerConfig::splitLanguages(const std::string& list) {
    std::vector<std::string> names;
    std::string name;
    for (char c : list + "+") {
        if (c == '+' || c == ',' || std::isspace(static_cast<unsigned char>(c))) {
            if (!name.empty()) names.push_back(name);
            name.clear();
        } else {
            name += c;
        }
    }
    return names;
}

// Joins the names with '+': {"eng", "fra"} gives "eng+fra", and no languages give "".
std::string RecognizerConfig::Settings::languageList() const {
    std::string list;
    for (const auto& language : languages) list += (list.empty() ? "" : "+") + language;
    return list;
}

RecognizerConfig& RecognizerConfig::shared() {
    static RecognizerConfig config;
    return config;
}

RecognizerConfig::Settings RecognizerConfig::defaults() {
    Settings settings;
    settings.dataPath = "/usr/share/tesseract-ocr/5/tessdata";
    settings.languages = {"eng", "fra"};
    settings.pageSegmentation = 3;
    settings.mrzModel = "mrz";
    settings.mrzDataPath = bundledZoneModelFolder();
    return settings;
}

// Starts from the defaults. A later line overrides an earlier one with the same key, and a
// rejected value keeps the previous one. Problems carry 1-based line numbers and are dropped when
// problems is null.
RecognizerConfig::Settings RecognizerConfig::parse(const std::string& text, const std::string& baseDirectory,
                                                   std::vector<std::string>* problems) {
    Settings settings = defaults();
    auto problem = [&](int lineNumber, const std::string& what) {
        if (problems) problems->push_back("line " + std::to_string(lineNumber) + ": " + what);
    };
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        // A '#' anywhere starts a comment, so no value can contain '#'.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        line = trim(line);
        if (line.empty()) continue;
        // Only the first '=' splits the line; any later '=' stays in the value.
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            problem(lineNumber, "expected \"key = value\"");
            continue;
        }
        const std::string key = trim(line.substr(0, equals));
        const std::string value = trim(line.substr(equals + 1));
        if (key == "languages") {
            auto names = splitLanguages(value);
            // One bad name rejects the whole list, leaving the previous languages in place.
            bool valid = !names.empty();
            for (const auto& name : names) valid = valid && isModelName(name);
            if (valid) settings.languages = names;
            else problem(lineNumber, "languages: expected model names such as eng+fra");
        } else if (key == "data_path") {
            // The data path is not checked for existence; an empty value clears it.
            settings.dataPath = resolvePath(value, baseDirectory);
        } else if (key == "page_segmentation") {
            auto mode = parseNumber<int>(value);
            if (mode && isUsablePageSegmentation(*mode)) settings.pageSegmentation = *mode;
            else problem(lineNumber, "page_segmentation: expected a mode from 1 to 13, 2 excepted");
        } else if (key == "mrz_model") {
            // An empty model name is accepted and clears mrzModel.
            if (value.empty() || isModelName(value)) settings.mrzModel = value;
            else problem(lineNumber, "mrz_model: expected a model name");
        } else if (key == "mrz_data_path") {
            settings.mrzDataPath = resolvePath(value, baseDirectory);
        } else if (key == "sparse_text") {
            if (auto flag = parseFlag(value)) settings.sparseText = *flag;
            else problem(lineNumber, "sparse_text: expected yes or no");
        } else if (key == "parallel") {
            if (auto flag = parseFlag(value)) settings.parallel = *flag;
            else problem(lineNumber, "parallel: expected yes or no");
        } else if (key == "threads") {
            auto threads = parseNumber<int>(value);
            // Values from 0 to 64 are accepted; 0 stands for the cores available, as the message
            // says.
            if (threads && *threads >= 0 && *threads <= 64) settings.threads = *threads;
            else problem(lineNumber, "threads: expected a number from 0 (the cores available) to 64");
        } else if (key == "flatten_lighting") {
            if (auto flag = parseFlag(value)) settings.flattenLighting = *flag;
            else problem(lineNumber, "flatten_lighting: expected yes or no");
        } else if (key == "min_confidence") {
            auto confidence = parseNumber<double>(value);
            if (confidence && *confidence >= 0 && *confidence <= 100) settings.minConfidence = *confidence;
            else problem(lineNumber, "min_confidence: expected a number from 0 to 100");
        } else if (key == "time_limit") {
            auto seconds = parseNumber<double>(value);
            if (seconds && *seconds > 0 && *seconds <= maxTimeLimit) settings.timeLimit = *seconds;
            else problem(lineNumber, "time_limit: expected a number of seconds above 0, at most 3600");
        } else if (key == "wide_gap") {
            auto gap = parseNumber<double>(value);
            if (gap && *gap > 0 && *gap <= 1000) settings.wideGap = *gap;
            else problem(lineNumber, "wide_gap: expected a positive number of line heights");
        } else {
            problem(lineNumber, "unknown key \"" + key + "\"");
        }
    }
    return settings;
}

// The host directory is copied under the lock, and the disk is searched without it. The first
// regular file found wins, and the error_code overload keeps filesystem errors from throwing. The
// result is empty when nothing is found.
std::string RecognizerConfig::findConfigurationFile() {
    std::vector<std::string> directories;
    {
        std::lock_guard lock(configMutex);
        if (!hostResourceDirectory.empty()) directories.push_back(hostResourceDirectory);
    }
    for (const auto& directory : platform::dataDirectories()) directories.push_back(directory.string());
    for (const auto& directory : directories) {
        std::error_code error;
        const fs::path candidate = fs::path(directory) / fileName;
        if (fs::is_regular_file(candidate, error)) return candidate.string();
    }
    return {};
}

void RecognizerConfig::setupRecognizer() {
    // After the first run, later calls do nothing, even if the host resource directory has since
    // changed.
    std::call_once(configured, [] {
        limitRecognizerLogging();
        Settings settings = defaults();
        const std::string file = findConfigurationFile();
        if (file.empty()) {
            // Said once per process; a host outside the install's prefix needs ORVID_DATA_DIR.
            std::string looked;
            for (const auto& directory : platform::dataDirectories())
                looked += (looked.empty() ? "" : ", ") + directory.string();
            consoleLog(std::string("text recognizer: no ") + fileName + " in " +
                       (looked.empty() ? std::string("any data folder") : looked) +
                       " (set ORVID_DATA_DIR to the installed share/orvid); built-in settings in use");
        } else {
            // When the file exists but cannot be read, the defaults stay in use.
            if (auto text = platform::readFile(file)) {
                std::vector<std::string> problems;
                // Relative paths in the file are resolved against the file's own folder.
                settings = parse(*text, fs::path(file).parent_path().string(), &problems);
                settings.configurationFile = file;
                for (const auto& problem : problems) consoleLog("text recognizer: " + file + ", " + problem);
            } else {
                consoleLog("text recognizer: cannot read " + file + "; built-in settings in use");
            }
        }
        {
            // The settings are stored before isSet is raised, so a caller that sees isConfigured
            // true reads the file's settings rather than the defaults.
            std::lock_guard lock(configMutex);
            current() = std::move(settings);
        }
        isSet = true;
    });
}

bool RecognizerConfig::isConfigured() const { return isSet; }

// Returns a copy, so callers never hold a reference into the guarded settings.
RecognizerConfig::Settings RecognizerConfig::settings() const {
    std::lock_guard lock(configMutex);
    return current();
}

// Affects the search only if it is called before setupRecognizer's one run.
void RecognizerConfig::setHostResourceDirectory(std::string directory) {
    std::lock_guard lock(configMutex);
    hostResourceDirectory = std::move(directory);
}

}  // namespace orvid
