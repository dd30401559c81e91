// A program installed apart from its data (a host outside the install's prefix) says once that it
// found no recognizer configuration, and where to point it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"

namespace {

using orvid::testing::ChildOptions;
using orvid::testing::ChildOutcome;

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(DataFolder, AProgramWithoutItsDataSaysSoOnceAndNamesOrvidDataDir) {
    const orvid::testing::TemporaryFolder folder("orvid-data-folder");
    // A copy outside the build tree has no data beside it (no ../share/orvid).
    const auto program = folder.path() / "bin" / "orvid-commands";
    std::filesystem::create_directories(program.parent_path());
    std::filesystem::copy_file(std::string(ORVID_BINARY_DIR) + "/bin/orvid-commands", program);
    const std::string page = std::string(ORVID_SOURCE_DIR) + "/tests/blackbox/mrz/set/td3-fra/clean.jpg";
    const auto read = [&](const ChildOptions& options) {
        return orvid::testing::runChild({program.string(), "read", "--type", "03fra", page},
                                        ChildOptions(options)
                                            .set("ORVID_DOCUMENTS_DIR", folder.string())
                                            .killAfter(std::chrono::seconds(120)));
    };

    // The configuration is looked for by the set-up and by each recognizer: said once.
    const ChildOutcome without = read(ChildOptions().remove("ORVID_DATA_DIR"));
    EXPECT_EQ(occurrences(without.err, "orvid-recognizer.conf"), 1u) << without.err;
    EXPECT_NE(without.err.find("set ORVID_DATA_DIR"), std::string::npos) << without.err;

    const ChildOutcome with =
        read(ChildOptions().set("ORVID_DATA_DIR", std::string(ORVID_SOURCE_DIR) + "/data"));
    EXPECT_EQ(with.exitStatus, 0) << with.err;
    EXPECT_EQ(occurrences(with.err, "orvid-recognizer.conf"), 0u) << with.err;
}

// A recognizer whose models cannot be loaded reads nothing at all: `ocr` printed `"lines": []` and
// exited 0, `read` and `scan` said that no sign of the document was found. Every command that reads
// text now fails in one line naming the models, their folder and why, before any work.
TEST(DataFolder, ModelsThatCannotBeLoadedFailEveryCommandThatReadsTextInOneLine) {
    namespace fs = std::filesystem;
    const orvid::testing::TemporaryFolder folder("orvid-models");
    const auto program = folder.path() / "bin" / "orvid-commands";
    fs::create_directories(program.parent_path());
    fs::copy_file(std::string(ORVID_BINARY_DIR) + "/bin/orvid-commands", program);
    const std::string page = std::string(ORVID_SOURCE_DIR) + "/tests/blackbox/mrz/set/td3-fra/clean.jpg";
    const std::string clip = std::string(ORVID_SOURCE_DIR) + "/data/samples/selfie.mp4";
    const std::string models = "/usr/share/tesseract-ocr/5/tessdata/";
    // A folder holding the English model alone, and one whose French model is no model.
    fs::create_directories(folder.path() / "english");
    fs::create_symlink(models + "eng.traineddata", folder.path() / "english/eng.traineddata");
    fs::create_directories(folder.path() / "damaged");
    fs::create_symlink(models + "eng.traineddata", folder.path() / "damaged/eng.traineddata");
    std::ofstream(folder.path() / "damaged/fra.traineddata") << std::string(5000, 'x');

    const auto run = [&](const std::string& dataPath, const std::vector<std::string>& args) {
        const fs::path data = folder.path() / "data";
        fs::create_directories(data);
        std::ofstream(data / "orvid-recognizer.conf")
            << "languages = eng+fra\ndata_path = " << dataPath << "\nmrz_data_path = " << ORVID_SOURCE_DIR
            << "/data/tessdata\n";
        std::vector<std::string> argv = {program.string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return orvid::testing::runChild(
            argv, ChildOptions()
                      .set("ORVID_DATA_DIR", data.string())
                      .set("ORVID_DOCUMENTS_DIR", (folder.path() / "documents").string())
                      .set("QT_QPA_PLATFORM", "offscreen")
                      .killAfter(std::chrono::seconds(120)));
    };
    const std::string missing = (folder.path() / "missing").string();
    const std::string unable = "the text recognizer cannot load its models \"eng+fra\" from '";
    const std::vector<std::vector<std::string>> commands = {
        {"ocr", page},
        {"read", "--type", "03fra", page},
        {"scan", "--sandbox", "--type", "03fra", "--out", (folder.path() / "out").string(), page},
        {"verify", "--sandbox", "--type", "03fra", "--out", (folder.path() / "out").string(), page,
         "--selfie", clip},
    };
    for (const auto& command : commands) {
        const ChildOutcome outcome = run(missing, command);
        EXPECT_EQ(outcome.exitStatus, 1) << command.front();
        EXPECT_EQ(outcome.err, "orvid " + command.front() + ": " + unable + missing + "': no such folder\n");
        EXPECT_EQ(outcome.out, "");
    }
    EXPECT_FALSE(fs::exists(folder.path() / "out"));

    struct Case {
        std::string dataPath;
        std::string reason;
    };
    const std::vector<Case> reasons = {
        {page, "it is not a folder"},
        {(folder.path() / "english").string(), "it holds no fra.traineddata"},
        {(folder.path() / "damaged").string(),
         "Tesseract could not load fra.traineddata (damaged, or of another version)"},
    };
    for (const Case& c : reasons) {
        const ChildOutcome outcome = run(c.dataPath, {"ocr", page});
        EXPECT_EQ(outcome.exitStatus, 1) << c.dataPath;
        EXPECT_EQ(outcome.err, "orvid ocr: " + unable + c.dataPath + "': " + c.reason + "\n");
        EXPECT_EQ(outcome.out, "");
    }
}

}  // namespace
