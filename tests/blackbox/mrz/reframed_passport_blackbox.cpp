// The bundled passport clip re-framed, read through the real recognizer, the zone model and the
// settling over frames, as `orvid read` reads the clip:
// - cropped to 4:3, the frames the document read road keeps for the side: each misreads another
//   letter of the given names, which no check digit covers;
// - scaled into an upright 9:16 frame between black bands, its first frames: the page fills little
//   of the frame and its zone prints about half as large.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../common/ConfiguredChecks.h"
#include "ZoneModelChoice.h"
#include "catalog/ReaderCatalog.h"
#include "platform/image/Image.h"
#include "recognition/DocumentReadSession.h"
#include "support/TemporaryFolder.h"

namespace orvid::mrzbb {
namespace {

namespace fs = std::filesystem;

const fs::path kFrameSets = fs::path(ORVID_SOURCE_DIR) / "tests/blackbox/mrz/frames";

struct Expected {
    std::string documentType;
    std::map<std::string, std::string> fields;
};

Expected expected(const fs::path& folder) {
    std::ifstream in(folder / "expected.json");
    const auto page = nlohmann::json::parse(in);
    return {page.at("document_type"), page.at("fields")};
}

std::vector<fs::path> frames(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".png") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

class ReframedPassport : public ::testing::TestWithParam<const char*> {
protected:
    // The parameter store stays open for the process: one folder for the suite, holding the
    // sandbox's configuration.
    static void SetUpTestSuite() {
        work_ = std::make_unique<orvid::testing::TemporaryFolder>("orvid-reframed-passport");
        ::setenv("ORVID_DOCUMENTS_DIR", work_->string().c_str(), 1);
        ASSERT_EQ(blackbox::storeSandboxConfiguration(ORVID_SOURCE_DIR), "");
    }
    static void TearDownTestSuite() { work_.reset(); }

    static std::unique_ptr<orvid::testing::TemporaryFolder> work_;
};

std::unique_ptr<orvid::testing::TemporaryFolder> ReframedPassport::work_;

TEST_P(ReframedPassport, SettlesOnTheValuesThePagePrints) {
    const fs::path folder = kFrameSets / GetParam();
    const Expected page = expected(folder);
    const auto files = frames(folder);
    ASSERT_FALSE(files.empty()) << folder;
    installRecordingRecognizers(*settingsForZoneModel("own"));
    DocumentReadSession::Options options;
    options.documentType = page.documentType;
    options.activeChecks = blackbox::configuredChecks(page.documentType);  // as a configured `orvid read`
    ASSERT_TRUE(options.activeChecks) << page.documentType;
    options.readerFactory = [](const ReaderChoice& choice) { return ReaderCatalog::makeReader(choice); };
    DocumentReadSession session(options);
    int accepted = 0;
    for (const auto& file : files)
        if (session.offerFrame(Image::fromFile(file.string())) == DocumentReadSession::FrameOutcome::accepted)
            ++accepted;
    ASSERT_TRUE(session.finished()) << accepted << " of " << files.size() << " frames kept";
    EXPECT_EQ(session.result()->documentFields(), page.fields);
}

INSTANTIATE_TEST_SUITE_P(Framings, ReframedPassport,
                         ::testing::Values("passport-mar-4x3", "passport-mar-9x16"), [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace orvid::mrzbb
