// Reads the card sample set as `orvid read` reads a card (the real text recognizer, a read session
// with the checks the sandbox configures for cards), side by side, and reports a pass rate per side. A sample
// passes when its side is settled with every expected field at its expected value.
//
// Set ORVID_BLACKBOX_VERBOSE=1 to see, frame by frame, what the recognizer and the reader found.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "../common/SampleSetDriver.h"

namespace orvid {
namespace {

using namespace blackbox;

const fs::path kSetDirectory = setDirectory("cards");

struct Side {
    const char* folder;
    const char* documentType;
    double cleanPassRate;     // the least share of clean samples that must pass
    double degradedPassRate;  // the least share of degraded clips that must pass
};

class CardBlackbox : public ::testing::TestWithParam<Side> {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(prepareSuite("orvid-card-blackbox-"), ""); }
};

TEST_P(CardBlackbox, ReadsTheSide) {
    const Side& side = GetParam();
    const auto samples = samplesOf(kSetDirectory / side.folder);
    ASSERT_FALSE(samples.empty()) << "no samples in " << (kSetDirectory / side.folder);

    int clean = 0, cleanPassed = 0, degraded = 0, degradedPassed = 0;
    for (const auto& sample : samples) {
        const Outcome outcome = readSample(side.documentType, sample, true);
        (sample.degraded ? degraded : clean)++;
        if (outcome.passed) (sample.degraded ? degradedPassed : cleanPassed)++;
        printOutcome(side.folder, sample, outcome);
    }
    const double cleanRate = clean ? static_cast<double>(cleanPassed) / clean : 1.0;
    const double degradedRate = degraded ? static_cast<double>(degradedPassed) / degraded : 1.0;
    std::cout << side.folder << " (" << side.documentType << ", " << checksText(side.documentType)
              << "): " << (cleanPassed + degradedPassed) << "/" << samples.size() << " passed; clean "
              << cleanPassed << "/" << clean << ", degraded " << degradedPassed << "/" << degraded << "\n";
    EXPECT_GE(cleanRate, side.cleanPassRate) << side.folder;
    EXPECT_GE(degradedRate, side.degradedPassRate) << side.folder;
}

INSTANTIATE_TEST_SUITE_P(Sides, CardBlackbox,
                         // Floors: what this set reads today with Debian 12's Tesseract, clean samples and
                         // degraded clips alike (README.md keeps the figures). The Ivorian front's
                         // harsh clip has a frame read with its dates swapped, refused as expired.
                         ::testing::Values(Side{"mar-id-front", "01mar", 1.0, 1.0},
                                           Side{"mar-id-back", "02mar", 1.0, 0.75},
                                           Side{"mar-residence-front", "04mar", 1.0, 1.0},
                                           Side{"mar-residence-back", "05mar", 1.0, 1.0},
                                           Side{"civ-id-front", "01civ", 1.0, 0.75},
                                           Side{"civ-id-back", "02civ", 1.0, 1.0}),
                         [](const auto& info) { return testNameOf(info.param.folder); });

}  // namespace
}  // namespace orvid
