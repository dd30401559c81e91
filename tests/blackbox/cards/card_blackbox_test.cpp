// Reads the card sample set through the real text recognizer and the OCR context, side by side,
// and reports a pass rate per side. A sample passes when its side is settled with every expected
// field at its expected value.
//
// Set ORVID_BLACKBOX_VERBOSE=1 to see, frame by frame, what the recognizer and the reader found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/Image.h"
#include "platform/RecognizerConfig.h"
#include "recognition/DocumentReadSession.h"
#include "recognition/OcrContext.h"

namespace orvid {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kSetDirectory = fs::path(ORVID_SOURCE_DIR) / "tests" / "blackbox" / "cards";

// A still image stands for a camera held still: it is offered this many times at most.
constexpr int kStillOffers = 3;

struct Side {
    const char* folder;
    const char* documentType;
    double cleanPassRate;     // the least share of clean samples that must pass
    double degradedPassRate;  // the least share of degraded clips that must pass
};

struct Sample {
    std::string name;
    std::vector<fs::path> frames;  // one for a still image
    std::map<std::string, std::string> expected;
    bool degraded = false;
};

bool verbose() {
    const char* value = std::getenv("ORVID_BLACKBOX_VERBOSE");
    return value && *value && std::string(value) != "0";
}

std::map<std::string, std::string> expectedFields(const fs::path& file) {
    std::ifstream in(file);
    const json value = json::parse(in, nullptr, false);
    std::map<std::string, std::string> fields;
    if (value.is_object() && value.contains("fields") && value["fields"].is_object())
        for (const auto& [key, field] : value["fields"].items())
            if (field.is_string()) fields[key] = field.get<std::string>();
    return fields;
}

bool isPicture(const fs::path& path) {
    const std::string ext = path.extension().string();
    return ext == ".jpg" || ext == ".jpeg" || ext == ".png";
}

// Stills are pictures with their expected fields beside them; clips are folders of frames with
// "<folder>.json" beside them. Clips whose name starts with "degraded" count as degraded.
std::vector<Sample> samplesOf(const fs::path& folder) {
    std::vector<Sample> samples;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const fs::path path = entry.path();
        const fs::path expected = fs::path(path).replace_extension(".json");
        if (entry.is_regular_file() && isPicture(path) && fs::exists(expected)) {
            samples.push_back({path.filename().string(), {path}, expectedFields(expected), false});
        } else if (entry.is_directory() && fs::exists(folder / (path.filename().string() + ".json"))) {
            Sample clip{path.filename().string(), {}, expectedFields(folder / (path.filename().string() + ".json")),
                        path.filename().string().starts_with("degraded")};
            for (const auto& frame : fs::directory_iterator(path))
                if (isPicture(frame.path())) clip.frames.push_back(frame.path());
            std::sort(clip.frames.begin(), clip.frames.end());
            samples.push_back(std::move(clip));
        }
    }
    std::sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.name < b.name; });
    return samples;
}

std::string describe(const std::map<std::string, std::string>& fields) {
    std::ostringstream out;
    for (const auto& [key, value] : fields) out << "  " << key << " = \"" << value << "\"\n";
    return out.str();
}

struct Outcome {
    bool passed = false;
    int framesOffered = 0;
    std::string problem;
};

Outcome readSample(const Side& side, const Sample& sample) {
    DocumentReadSession::Options options;
    options.documentType = side.documentType;
    options.activeChecks = std::vector<std::string>{};  // the readers alone, no frame checks
    std::shared_ptr<IdentityOcrizer> reader;
    options.readerFactory = [&reader](const ReaderChoice& choice) {
        reader = OcrContext::makeReader(choice);
        return reader;
    };
    DocumentReadSession session(options);

    Outcome outcome;
    std::vector<fs::path> frames = sample.frames;
    if (frames.size() == 1) frames.assign(kStillOffers, frames.front());
    for (const auto& path : frames) {
        const Image frame = Image::fromFile(path.string());
        if (frame.empty()) return {false, outcome.framesOffered, "cannot read " + path.string()};
        const auto result = session.offerFrame(frame);
        ++outcome.framesOffered;
        if (verbose() && reader) {
            std::cout << "--- " << sample.name << " / " << path.filename().string() << ": estimation "
                      << reader->processCheck << ", anchors " << reader->iKeysRect.size() << "\n"
                      << describe(reader->fieldsResult->fieldsInformation);
        }
        if (result == DocumentReadSession::FrameOutcome::stalled) return {false, outcome.framesOffered, "stalled"};
        if (session.finished()) break;
    }
    if (!session.finished()) {
        const auto reports = session.reports();
        outcome.problem = reports.empty() ? "not read" : reports.back().failure(session.quota());
        return outcome;
    }
    const auto fields = session.result()->documentFields();
    std::ostringstream wrong;
    for (const auto& [key, value] : sample.expected) {
        auto it = fields.find(key);
        const std::string read = it == fields.end() ? "<none>" : "\"" + it->second + "\"";
        if (read != "\"" + value + "\"") wrong << " " << key << ": " << read << " instead of \"" << value << "\";";
    }
    outcome.problem = wrong.str();
    outcome.passed = outcome.problem.empty();
    return outcome;
}

class CardBlackbox : public ::testing::TestWithParam<Side> {
protected:
    static void SetUpTestSuite() {
        // The session may open the parameter store: keep it out of the user's files.
        static const fs::path documents = fs::temp_directory_path() / ("orvid-card-blackbox-" + std::to_string(::getpid()));
        fs::create_directories(documents);
        ::setenv("ORVID_DOCUMENTS_DIR", documents.c_str(), 1);
        RecognizerConfig::shared().setupRecognizer();
    }
};

TEST_P(CardBlackbox, ReadsTheSide) {
    const Side& side = GetParam();
    const auto samples = samplesOf(kSetDirectory / side.folder);
    ASSERT_FALSE(samples.empty()) << "no samples in " << (kSetDirectory / side.folder);

    int clean = 0, cleanPassed = 0, degraded = 0, degradedPassed = 0;
    for (const auto& sample : samples) {
        const Outcome outcome = readSample(side, sample);
        (sample.degraded ? degraded : clean)++;
        if (outcome.passed) (sample.degraded ? degradedPassed : cleanPassed)++;
        std::cout << "  " << side.folder << "/" << sample.name << ": " << (outcome.passed ? "pass" : "FAIL") << " after "
                  << outcome.framesOffered << (outcome.framesOffered == 1 ? " frame" : " frames")
                  << (outcome.problem.empty() ? "" : " —" + outcome.problem) << "\n";
    }
    const double cleanRate = clean ? static_cast<double>(cleanPassed) / clean : 1.0;
    const double degradedRate = degraded ? static_cast<double>(degradedPassed) / degraded : 1.0;
    std::cout << side.folder << " (" << side.documentType << "): " << (cleanPassed + degradedPassed) << "/"
              << samples.size() << " passed; clean " << cleanPassed << "/" << clean << ", degraded " << degradedPassed
              << "/" << degraded << "\n";
    EXPECT_GE(cleanRate, side.cleanPassRate) << side.folder;
    EXPECT_GE(degradedRate, side.degradedPassRate) << side.folder;
}

INSTANTIATE_TEST_SUITE_P(Sides, CardBlackbox,
                         // Floors: at or one sample below what this set reads today with Debian 12's Tesseract; the
                         // degraded clips are reported, not held to a floor.
                         ::testing::Values(Side{"mar-id-front", "01mar", 0.66, 0.0},
                                           Side{"mar-id-back", "02mar", 0.66, 0.0},
                                           Side{"mar-residence-front", "04mar", 0.66, 0.0},
                                           Side{"mar-residence-back", "05mar", 0.33, 0.0},
                                           Side{"civ-id-front", "01civ", 0.33, 0.0},
                                           Side{"civ-id-back", "02civ", 0.66, 0.0}),
                         [](const auto& info) {
                             std::string name = info.param.folder;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace orvid
