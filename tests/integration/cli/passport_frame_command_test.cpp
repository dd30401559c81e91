// Frame 31 of the bundled passport clip, as ffmpeg writes it to PNG: on it Tesseract 5.3, reading
// a short line whole with two languages, followed a freed list and ended the process. Every
// command that reads it ends by itself, with a result or a reason, whatever reader the type asks
// for; the zone is read from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"

namespace {

using orvid::testing::ChildOptions;
using orvid::testing::ChildOutcome;

const std::string kFrame = std::string(ORVID_SOURCE_DIR) + "/tests/integration/cli/fixtures/passport-frame-31.png";

class PassportFrame : public ::testing::Test {
protected:
    ChildOutcome orvid(const std::vector<std::string>& args) const {
        std::vector<std::string> argv = {std::string(ORVID_BINARY_DIR) + "/bin/orvid"};
        argv.insert(argv.end(), args.begin(), args.end());
        return orvid::testing::runChild(argv, ChildOptions()
                                                  .set("ORVID_DOCUMENTS_DIR", (folder.path() / "documents").string())
                                                  .remove("ORVID_PARAMS_URL")
                                                  .set("QT_QPA_PLATFORM", "offscreen")
                                                  .killAfter(std::chrono::seconds(300)));
    }

    orvid::testing::TemporaryFolder folder{"orvid-passport-frame"};
};

TEST_F(PassportFrame, IsReadByTheLineReaderWithItsZone) {
    const ChildOutcome ocr = orvid({"ocr", kFrame});
    ASSERT_EQ(ocr.signal, 0) << ocr.err;
    EXPECT_EQ(ocr.exitStatus, 0) << ocr.err;
    EXPECT_NE(ocr.out.find("P<MAR"), std::string::npos) << ocr.out;
}

TEST_F(PassportFrame, EndsEveryReaderWithAResultOrAReason) {
    for (const std::string type : {"0102mar", "0102civ", "0405mar", "14mar", "0102deu", "03mar", "01fra"}) {
        SCOPED_TRACE(type);
        const ChildOutcome read = orvid({"read", "--type", type, kFrame});
        ASSERT_EQ(read.signal, 0) << read.err;
        EXPECT_TRUE(read.exitStatus == 0 || read.exitStatus == 1) << read.exitStatus << "\n" << read.err;
        EXPECT_FALSE((read.exitStatus == 0 ? read.out : read.err).empty());
    }
}

}  // namespace
