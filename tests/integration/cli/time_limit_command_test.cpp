// A frame or a picture whose reading runs out of its time is not read, and the command says so:
// `read` counts the frames that ran out in its one line, `ocr` prints nothing of the picture.
// The time is the recognizer's own setting, given here in a configuration file of the test's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using orvid::testing::ChildOptions;
using orvid::testing::ChildOutcome;

// The programs, copied apart from the build tree's data, read the recognizer's configuration from
// $ORVID_DATA_DIR: the project's own, with a microsecond for a frame.
fs::path programsWithAMicrosecondAFrame(const fs::path& folder) {
    const fs::path bin = folder / "bin", data = folder / "data";
    fs::create_directories(bin);
    fs::create_directories(data);
    for (const char* program : {"orvid-commands", "orvid-ocr"})
        fs::copy_file(std::string(ORVID_BINARY_DIR) + "/bin/" + program, bin / program);
    std::ifstream in(std::string(ORVID_SOURCE_DIR) + "/data/orvid-recognizer.conf");
    std::ostringstream configuration;
    configuration << in.rdbuf() << "\nmrz_data_path = " << ORVID_SOURCE_DIR << "/data/tessdata\n"
                  << "time_limit = 0.000001\n";
    std::ofstream(data / "orvid-recognizer.conf") << configuration.str();
    return bin;
}

TEST(TimeLimitCommand, AFrameOrPictureThatRunsOutOfTimeIsNotReadAndSaidSo) {
    const orvid::testing::TemporaryFolder folder("orvid-time-limit");
    const fs::path bin = programsWithAMicrosecondAFrame(folder.path());
    const std::string passport = std::string(ORVID_SOURCE_DIR) + "/data/samples/passport-mar.jpg";
    struct Case {
        std::vector<std::string> command;
        std::string said;
    };
    const std::vector<Case> cases{
        // A still stands for three frames, one for each reading the side needs.
        {{(bin / "orvid-commands").string(), "read", "--type", "03mar", passport},
         "orvid read: side 03 of 03mar was not read from " + passport + ": 3 frames ran out of time\n"},
        {{(bin / "orvid-ocr").string(), "ocr", passport},
         "orvid ocr: '" + passport + "' was not read within its time limit (4e-06 s)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command[1]);
        const ChildOutcome run =
            orvid::testing::runChild(c.command, ChildOptions()
                                                    .set("ORVID_DATA_DIR", (folder.path() / "data").string())
                                                    .set("ORVID_DOCUMENTS_DIR", folder.string())
                                                    .killAfter(std::chrono::seconds(120)));
        EXPECT_EQ(run.exitStatus, 1) << run.err;
        EXPECT_EQ(run.err, c.said);
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

}  // namespace
