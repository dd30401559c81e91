// A program installed apart from its data (a host outside the install's prefix) says once that it
// found no recognizer configuration, and where to point it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

}  // namespace
