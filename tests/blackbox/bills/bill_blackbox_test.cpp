// Reads the bill and free-document sample set through the real text recognizer and the OCR
// context. A bill sample settles right when its side is settled with the expected biller and
// address; a front settles right when its side is settled (it has no fields). Per biller and per
// front it reports the samples settled right and the share of clip frames that the side's reader
// reads right on their own; the clean page must always settle right.
//
// Set ORVID_BLACKBOX_VERBOSE=1 to see, frame by frame, what the reader found.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/Image.h"
#include "platform/MainQueue.h"
#include "platform/RecognizerConfig.h"
#include "recognition/DocumentReadSession.h"
#include "recognition/OcrContext.h"

namespace orvid {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kSetDirectory = fs::path(ORVID_SOURCE_DIR) / "tests" / "blackbox" / "bills";

// A still picture stands for a camera held still: offered as often as the side needs readings.
constexpr int kStillOffers = 3;

struct Document {
    const char* folder;
    const char* documentType;
    // The least share of frames read right, alone, in the steady and in the degraded clips. The
    // clean page must always settle right.
    double filmedFrameRate;
    double degradedFrameRate;
};

struct Sample {
    std::string name;
    std::vector<fs::path> frames;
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

// Pictures with "<name>.json" beside them, and folders of frames with "<folder>.json" beside them;
// a name starting with "degraded" marks a degraded clip.
std::vector<Sample> samplesOf(const fs::path& folder) {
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
    std::sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.name < b.name; });
    return samples;
}

struct Outcome {
    bool passed = false;
    int framesOffered = 0;
    std::string problem;
};

std::string quoted(const std::map<std::string, std::string>& fields, const std::string& key) {
    auto it = fields.find(key);
    return it == fields.end() ? "<none>" : "\"" + it->second + "\"";
}

Outcome readSample(const Document& document, const Sample& sample) {
    DocumentReadSession::Options options;
    options.documentType = document.documentType;
    options.activeChecks = std::vector<std::string>{};  // the readers alone, no frame checks
    IdentityOcrizerPtr reader;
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
                      << reader->processCheck << "\n";
            for (const auto& [key, value] : reader->fieldsResult->fieldsInformation)
                std::cout << "  " << key << " = \"" << value << "\"\n";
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
    for (const auto& [key, value] : sample.expected)
        if (quoted(fields, key) != "\"" + value + "\"")
            wrong << " " << key << ": " << quoted(fields, key) << " instead of \"" << value << "\";";
    outcome.problem = wrong.str();
    outcome.passed = outcome.problem.empty();
    return outcome;
}

// Whether a frame's own reading holds the expected fields (for a front: whether it was read).
bool readsRight(IdentityOcrizer& reader, const Image& frame, const std::map<std::string, std::string>& expected) {
    reader.flush();
    bool completed = false;
    int signs = 0;
    reader.recognizeImage(frame, [&](int found) {
        signs = found;
        completed = true;
    });
    if (!dispatch::MainQueue::shared().runUntil([&] { return completed; }, std::chrono::seconds(60))) return false;
    if (signs < 1 || reader.inferfieldsInfo() <= reader.estimationThreshold) return false;
    for (const auto& [key, value] : expected)
        if (reader.fieldsResult->getFieldInfoByKey(key) != value) return false;
    return true;
}

struct FrameCount {
    int right = 0;
    int total = 0;
    double rate() const { return total ? double(right) / total : 1.0; }
};

// Every frame of a clip read on its own by the side's reader, as the pipeline reads it.
FrameCount frameReadings(const Document& document, const Sample& sample) {
    const std::string type = document.documentType;
    const auto sides = OcrContext::sidesOf(type);
    const std::string country = type.substr(type.find_first_not_of("0123456789"));
    IdentityOcrizerPtr reader = OcrContext::makeReader(ReaderChoice::forSide(country, sides.front()));
    reader->buildModel();
    FrameCount count;
    for (const auto& path : sample.frames) {
        ++count.total;
        if (readsRight(*reader, Image::fromFile(path.string()), sample.expected)) ++count.right;
    }
    return count;
}

class BillBlackbox : public ::testing::TestWithParam<Document> {
protected:
    static void SetUpTestSuite() {
        // The session may open the parameter store: keep it out of the user's files.
        static const fs::path documents = fs::temp_directory_path() / ("orvid-bill-blackbox-" + std::to_string(::getpid()));
        fs::create_directories(documents);
        ::setenv("ORVID_DOCUMENTS_DIR", documents.c_str(), 1);
        RecognizerConfig::shared().setupRecognizer();
    }
};

TEST_P(BillBlackbox, ReadsTheDocument) {
    const Document& document = GetParam();
    const auto samples = samplesOf(kSetDirectory / document.folder);
    ASSERT_FALSE(samples.empty()) << "no samples in " << (kSetDirectory / document.folder);

    int settled = 0;
    FrameCount filmed, degraded;
    for (const auto& sample : samples) {
        const Outcome outcome = readSample(document, sample);
        settled += outcome.passed;
        std::cout << "  " << document.folder << "/" << sample.name << ": " << (outcome.passed ? "pass" : "FAIL")
                  << " after " << outcome.framesOffered << (outcome.framesOffered == 1 ? " frame" : " frames")
                  << (outcome.problem.empty() ? "" : " —" + outcome.problem) << "\n";
        if (sample.frames.size() == 1) {
            EXPECT_TRUE(outcome.passed) << document.folder << "/" << sample.name << ":" << outcome.problem;
            continue;
        }
        const FrameCount frames = frameReadings(document, sample);
        FrameCount& into = sample.degraded ? degraded : filmed;
        into.right += frames.right;
        into.total += frames.total;
    }
    std::cout << document.folder << " (" << document.documentType << "): " << settled << "/" << samples.size()
              << " samples settled right; frames read right alone: steady " << filmed.right << "/" << filmed.total
              << ", degraded " << degraded.right << "/" << degraded.total << "\n";
    EXPECT_GE(filmed.rate(), document.filmedFrameRate) << document.folder;
    EXPECT_GE(degraded.rate(), document.degradedFrameRate) << document.folder;
}

INSTANTIATE_TEST_SUITE_P(Documents, BillBlackbox,
                         // Floors at or a little under the rates measured when the set was made.
                         ::testing::Values(Document{"lydec", "14mar", 0.25, 0.25},
                                           Document{"redal", "14mar", 0.5, 0.0},
                                           Document{"onee", "14mar", 0.5, 0.0},
                                           Document{"iam", "14mar", 0.75, 0.0},
                                           Document{"deu-id-front", "01deu", 0.75, 0.75},
                                           Document{"bel-id-front", "01bel", 0.75, 0.25},
                                           Document{"esp-id-front", "01esp", 0.75, 0.75}),
                         [](const auto& info) {
                             std::string name = info.param.folder;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace orvid
