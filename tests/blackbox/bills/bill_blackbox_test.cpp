// Reads the bill and free-document sample set as `orvid read` reads them (the real text
// recognizer, a read session with the checks the sandbox configures for the type). A bill sample
// settles right when its side is settled with the expected biller and address; a front settles
// right when its side is settled (it has no fields). Per biller and per front it reports the
// samples settled right and the share of clip frames that the side's reader reads right on their
// own (a measure of the reader alone); the clean page must always settle right.
//
// Set ORVID_BLACKBOX_VERBOSE=1 to see, frame by frame, what the reader found.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include "../common/SampleSetDriver.h"
#include "catalog/ReaderCatalog.h"
#include "platform/image/Image.h"
#include "platform/queue/MainQueue.h"
#include "recognition/OcrContext.h"

namespace orvid {
namespace {

using namespace blackbox;

const fs::path kSetDirectory = setDirectory("bills");

struct Document {
    const char* folder;
    const char* documentType;
    // The least number of samples settled right (the clean page must always be one of them) and
    // the least share of frames read right, alone, in the steady clip and in the two degraded ones.
    int settledSamples;
    double filmedFrameRate;
    double degradedFrameRate;
};

// Whether a frame's own reading holds the expected fields (for a front: whether it was read).
bool readsRight(IdentityOcrizer& reader, const Image& frame,
                const std::map<std::string, std::string>& expected) {
    reader.flush();
    bool completed = false;
    int signs = 0;
    reader.recognizeImage(frame, [&](int found) {
        signs = found;
        completed = true;
    });
    if (!dispatch::MainQueue::shared().runUntil([&] { return completed; }, std::chrono::seconds(60)))
        return false;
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
    IdentityOcrizerPtr reader = ReaderCatalog::makeReader(ReaderChoice::forSide(country, sides.front()));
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
    static void SetUpTestSuite() { ASSERT_EQ(prepareSuite("orvid-bill-blackbox-"), ""); }
};

TEST_P(BillBlackbox, ReadsTheDocument) {
    const Document& document = GetParam();
    const auto samples = samplesOf(kSetDirectory / document.folder);
    ASSERT_FALSE(samples.empty()) << "no samples in " << (kSetDirectory / document.folder);

    int settled = 0;
    FrameCount filmed, degraded;
    for (const auto& sample : samples) {
        const Outcome outcome = readSample(document.documentType, sample, false);
        settled += outcome.passed;
        printOutcome(document.folder, sample, outcome);
        if (sample.frames.size() == 1) {
            EXPECT_TRUE(outcome.passed) << document.folder << "/" << sample.name << ":" << outcome.problem;
            continue;
        }
        const FrameCount frames = frameReadings(document, sample);
        FrameCount& into = sample.degraded ? degraded : filmed;
        into.right += frames.right;
        into.total += frames.total;
    }
    std::cout << document.folder << " (" << document.documentType << ", " << checksText(document.documentType)
              << "): " << settled << "/" << samples.size()
              << " samples settled right; frames read right alone: steady " << filmed.right << "/"
              << filmed.total << ", degraded " << degraded.right << "/" << degraded.total << "\n";
    EXPECT_GE(settled, document.settledSamples) << document.folder;
    EXPECT_GE(filmed.rate(), document.filmedFrameRate) << document.folder;
    EXPECT_GE(degraded.rate(), document.degradedFrameRate) << document.folder;
}

INSTANTIATE_TEST_SUITE_P(Documents, BillBlackbox,
                         // Floors at the rates measured (see README.md).
                         ::testing::Values(Document{"lydec", "14mar", 4, 1.0, 0.75},
                                           Document{"redal", "14mar", 4, 1.0, 0.875},
                                           Document{"onee", "14mar", 4, 1.0, 0.875},
                                           Document{"iam", "14mar", 3, 1.0, 0.5},
                                           Document{"deu-id-front", "01deu", 4, 1.0, 1.0},
                                           Document{"bel-id-front", "01bel", 4, 1.0, 1.0},
                                           Document{"esp-id-front", "01esp", 4, 1.0, 0.875}),
                         [](const auto& info) { return testNameOf(info.param.folder); });

}  // namespace
}  // namespace orvid
