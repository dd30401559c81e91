// What the card and the bill sample-set drivers share: finding the samples of a folder, reading
// one as `orvid read` and the document screen read it (a read session with the frame checks the
// sandbox configures), and keeping the parameter store out of the user's files. Each driver keeps
// its own table of folders and floors.
#pragma once

#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "ConfiguredChecks.h"
#include "UnhurriedReading.h"
#include "catalog/ReaderCatalog.h"
#include "platform/image/Image.h"
#include "platform/text/RecognizerConfig.h"
#include "recognition/DocumentReadSession.h"
#include "recognition/OcrContext.h"

namespace orvid::blackbox {

namespace fs = std::filesystem;

struct Sample {
    std::string name;
    std::vector<fs::path> frames;  // one for a still picture
    std::map<std::string, std::string> expected;
    bool degraded = false;
};

struct Outcome {
    bool passed = false;
    int framesOffered = 0;
    std::string problem;
};

// The set's folder: ORVID_BLACKBOX_SETS/<name> when that is given (a set drawn apart from the
// tree, for trying it without disturbing others), the one kept in the tree otherwise.
inline fs::path setDirectory(const std::string& name) {
    const char* sets = std::getenv("ORVID_BLACKBOX_SETS");
    if (sets && *sets) return fs::path(sets) / name;
    return fs::path(ORVID_SOURCE_DIR) / "tests" / "blackbox" / name;
}

inline bool verbose() {
    const char* value = std::getenv("ORVID_BLACKBOX_VERBOSE");
    return value && *value && std::string(value) != "0";
}

inline std::map<std::string, std::string> expectedFields(const fs::path& file) {
    std::ifstream in(file);
    const nlohmann::json value = nlohmann::json::parse(in, nullptr, false);
    std::map<std::string, std::string> fields;
    if (value.is_object() && value.contains("fields") && value["fields"].is_object())
        for (const auto& [key, field] : value["fields"].items())
            if (field.is_string()) fields[key] = field.get<std::string>();
    return fields;
}

inline bool isPicture(const fs::path& path) {
    const std::string ext = path.extension().string();
    return ext == ".jpg" || ext == ".jpeg" || ext == ".png";
}

// Pictures with "<name>.json" beside them, and folders of frames with "<folder>.json" beside them;
// a name starting with "degraded" marks a degraded clip.
inline std::vector<Sample> samplesOf(const fs::path& folder) {
    std::vector<Sample> samples;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const fs::path path = entry.path();
        const std::string name = path.filename().string();
        if (entry.is_regular_file() && isPicture(path)) {
            const fs::path expected = fs::path(path).replace_extension(".json");
            if (fs::exists(expected)) samples.push_back({name, {path}, expectedFields(expected), false});
        } else if (entry.is_directory() && fs::exists(folder / (name + ".json"))) {
            Sample clip{name, {}, expectedFields(folder / (name + ".json")), name.starts_with("degraded")};
            for (const auto& frame : fs::directory_iterator(path))
                if (isPicture(frame.path())) clip.frames.push_back(frame.path());
            std::sort(clip.frames.begin(), clip.frames.end());
            samples.push_back(std::move(clip));
        }
    }
    std::sort(samples.begin(), samples.end(),
              [](const Sample& a, const Sample& b) { return a.name < b.name; });
    return samples;
}

inline std::string quoted(const std::map<std::string, std::string>& fields, const std::string& key) {
    auto it = fields.find(key);
    return it == fields.end() ? "<none>" : "\"" + it->second + "\"";
}

// With ORVID_BLACKBOX_VERBOSE set: what the reader found in one frame.
inline void reportFrame(const Sample& sample, const fs::path& path, const IdentityOcrizer& reader,
                        bool withAnchors) {
    std::cout << "--- " << sample.name << " / " << path.filename().string() << ": estimation "
              << reader.processCheck;
    if (withAnchors) std::cout << ", anchors " << reader.iKeysRect.size();
    std::cout << "\n";
    for (const auto& [key, value] : reader.fieldsResult->fieldsInformation)
        std::cout << "  " << key << " = \"" << value << "\"\n";
}

// Offers the sample's frames to a session for the document type, with the checks the configured
// service runs, as `orvid read` offers them: a still picture as often as the side needs readings
// (a camera held still), a clip's frames once each in order. Checks the settled fields against the
// expected ones.
inline Outcome readSample(const std::string& documentType, const Sample& sample, bool reportAnchors) {
    DocumentReadSession::Options options;
    options.documentType = documentType;
    options.activeChecks = configuredChecks(documentType);
    if (!options.activeChecks) return {false, 0, "no configured service reads " + documentType};
    IdentityOcrizerPtr reader;
    options.readerFactory = [&reader](const ReaderChoice& choice) {
        reader = ReaderCatalog::makeReader(choice);
        return reader;
    };
    DocumentReadSession session(options);

    Outcome outcome;
    std::vector<fs::path> frames = sample.frames;
    if (frames.size() == 1)
        frames.assign(static_cast<std::size_t>(std::clamp<std::int64_t>(session.quota(), 1, 1000)),
                      frames.front());
    for (const auto& path : frames) {
        const Image frame = Image::fromFile(path.string());
        if (frame.empty()) return {false, outcome.framesOffered, "cannot read " + path.string()};
        const auto result = session.offerFrame(frame);
        ++outcome.framesOffered;
        if (verbose() && reader) reportFrame(sample, path, *reader, reportAnchors);
        if (result == DocumentReadSession::FrameOutcome::stalled)
            return {false, outcome.framesOffered, "stalled"};
        if (session.finished()) break;
    }
    // As `orvid read` at the end of a file: the side ends on what its readings agree on.
    if (!session.finished() && !session.stalled()) session.endOfInput();
    if (!session.finished()) {
        const auto reports = session.reports();
        outcome.problem = reports.empty() ? "not read" : reports.back().failure(session.quota());
        return outcome;
    }
    const auto fields = session.result()->documentFields();
    std::ostringstream wrong;
    for (const auto& [key, value] : sample.expected)
        if (quoted(fields, key) != "\"" + value + "\"")
            wrong << " " << key << ": " << quoted(fields, key) << " instead of \"" << value << "\";";
    outcome.problem = wrong.str();
    outcome.passed = outcome.problem.empty();
    return outcome;
}

// "checks 11 13 01 04 06": the frame checks the side is read with, for the driver's report.
inline std::string checksText(const std::string& documentType) {
    const auto checks = configuredChecks(documentType);
    if (!checks) return "no configured service";
    std::string text = "checks";
    for (const auto& check : *checks) text += " " + check;
    return text;
}

// One line per sample in the driver's report.
inline void printOutcome(const std::string& folder, const Sample& sample, const Outcome& outcome) {
    std::cout << "  " << folder << "/" << sample.name << ": " << (outcome.passed ? "pass" : "FAIL")
              << " after " << outcome.framesOffered << (outcome.framesOffered == 1 ? " frame" : " frames")
              << (outcome.problem.empty() ? "" : " —" + outcome.problem) << "\n";
}

// The parameter store is kept in a folder of this run and holds the sandbox's configuration; the
// recognizer is loaded once for the suite, unhurried. "" when ready, else what is missing.
inline std::string prepareSuite(const std::string& storePrefix) {
    static const fs::path documents = fs::temp_directory_path() / (storePrefix + std::to_string(::getpid()));
    fs::create_directories(documents);
    ::setenv("ORVID_DOCUMENTS_DIR", documents.c_str(), 1);
    if (auto problem = configureUnhurriedRecognizer(documents, ORVID_SOURCE_DIR); !problem.empty()) return problem;
    RecognizerConfig::shared().setupRecognizer();
    return storeSandboxConfiguration(ORVID_SOURCE_DIR);
}

// Test names from folder names ("mar-id-front" -> "mar_id_front").
inline std::string testNameOf(std::string folder) {
    std::replace(folder.begin(), folder.end(), '-', '_');
    return folder;
}

}  // namespace orvid::blackbox
