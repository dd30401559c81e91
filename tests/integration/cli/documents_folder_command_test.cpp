// A relative Documents directory would follow the working folder, each run from elsewhere keeping a
// database of its own: refused, the variable named in one line, and nothing made or stored.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "SandboxServer.h"
#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using orvid::testing::ChildOptions;
using orvid::testing::ChildOutcome;

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The test's working folder while it lives: the children run in it.
class WorkingFolder {
public:
    explicit WorkingFolder(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
    ~WorkingFolder() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

TEST(DocumentsFolder, ARelativeOneIsRefusedInOneLineAndNothingIsMade) {
    const orvid::testing::TemporaryFolder folder("orvid-documents-folder");
    ASSERT_FALSE(folder.path().empty());
    orvid::sandbox::SandboxServer sandbox;
    std::string error;
    ASSERT_TRUE(sandbox.start(&error)) << error;
    const WorkingFolder working(folder.path());
    struct Case {
        ChildOptions environment;
        std::string why;
    };
    const std::vector<Case> cases = {
        {ChildOptions().set("ORVID_DOCUMENTS_DIR", "documents"),
         "ORVID_DOCUMENTS_DIR 'documents' is not an absolute path"},
        {ChildOptions().set("ORVID_DOCUMENTS_DIR", "./documents").set("XDG_DATA_HOME", folder.string()),
         "ORVID_DOCUMENTS_DIR './documents' is not an absolute path"},
        {ChildOptions().remove("ORVID_DOCUMENTS_DIR").remove("XDG_DATA_HOME").set("HOME", "home"),
         "HOME 'home' is not an absolute path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const ChildOutcome run = orvid::testing::runChild(
            {std::string(ORVID_BINARY_DIR) + "/bin/orvid", "configure", "--url", sandbox.url("/get_parameters")},
            ChildOptions(c.environment).remove("ORVID_PARAMS_URL"));
        EXPECT_EQ(run.exitStatus, 1) << run.err;
        EXPECT_EQ(run.err.rfind("orvid configure: ", 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(occurrences(run.err, c.why), 1u) << run.err;
        EXPECT_TRUE(sandbox.received().empty()) << "asked the service first";
        EXPECT_TRUE(fs::is_empty(folder.path())) << fs::directory_iterator(folder.path())->path();
    }
    sandbox.stop();
}

}  // namespace
