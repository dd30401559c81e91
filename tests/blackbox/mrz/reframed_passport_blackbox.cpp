// The bundled passport clip cropped to 4:3: frames the document read road keeps for the side, read
// through the real recognizer, the zone model and the settling over frames, as `orvid read` reads
// the clip. Each frame misreads another letter of the given names, which no check digit covers.
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ZoneModelChoice.h"
#include "catalog/ReaderCatalog.h"
#include "platform/image/Image.h"
#include "recognition/DocumentReadSession.h"
#include "support/TemporaryFolder.h"

namespace orvid::mrzbb {
namespace {

namespace fs = std::filesystem;

const fs::path kFrames = fs::path(ORVID_SOURCE_DIR) / "tests/blackbox/mrz/frames/passport-mar-4x3";

struct Expected {
    std::string documentType;
    std::map<std::string, std::string> fields;
};

Expected expected() {
    std::ifstream in(kFrames / "expected.json");
    const auto page = nlohmann::json::parse(in);
    return {page.at("document_type"), page.at("fields")};
}

std::vector<fs::path> frames() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kFrames))
        if (entry.path().extension() == ".png") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(ReframedPassport, SettlesOnTheNamesThePagePrints) {
    const Expected page = expected();
    const auto files = frames();
    ASSERT_EQ(files.size(), 3u);
    orvid::testing::TemporaryFolder work("orvid-reframed-passport");
    ::setenv("ORVID_DOCUMENTS_DIR", work.string().c_str(), 1);
    installRecordingRecognizers(*settingsForZoneModel("own"));
    DocumentReadSession::Options options;
    options.documentType = page.documentType;
    options.activeChecks = std::vector<std::string>{};  // the zone alone: no frame checks
    options.readerFactory = [](const ReaderChoice& choice) { return ReaderCatalog::makeReader(choice); };
    DocumentReadSession session(options);
    int accepted = 0;
    for (const auto& file : files)
        if (session.offerFrame(Image::fromFile(file.string())) == DocumentReadSession::FrameOutcome::accepted)
            ++accepted;
    ASSERT_TRUE(session.finished()) << accepted << " of 3 frames kept";
    EXPECT_EQ(session.result()->documentFields(), page.fields);
}

}  // namespace
}  // namespace orvid::mrzbb
