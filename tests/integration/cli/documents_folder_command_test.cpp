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

// The test's working folder while it lives: the children run in it.
class WorkingFolder {
public:
    // Saves the current working folder before entering the new one, so the destructor has
    // somewhere to return; fs::current_path throws if either folder cannot be used.
    explicit WorkingFolder(const fs::path& folder) : previous_(fs::current_path()) {
        fs::current_path(folder);
    }
    // Returns to the saved folder so later tests do not run inside a temporary folder that is
    // about to be removed.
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
    // Declared after folder, so it is destroyed first: the process leaves the temporary folder
    // before that folder is removed.
    const WorkingFolder working(folder.path());
    struct Case {
        ChildOptions environment;
        std::string why;
    };
    // The second case gives an absolute XDG_DATA_HOME, so a relative ORVID_DOCUMENTS_DIR is
    // refused even with an absolute fallback. The third removes both variables so HOME is
    // consulted, and the message names HOME instead.
    const std::vector<Case> cases = {
        {ChildOptions().set("ORVID_DOCUMENTS_DIR", "documents"),
         "ORVID_DOCUMENTS_DIR 'documents' is not an absolute path"},
        {ChildOptions().set("ORVID_DOCUMENTS_DIR", "./documents").set("XDG_DATA_HOME", folder.string()),
         "ORVID_DOCUMENTS_DIR './documents' is not an absolute path"},
        {ChildOptions().remove("ORVID_DOCUMENTS_DIR").remove("XDG_DATA_HOME").set("HOME", "home"),
         "HOME 'home' is not an absolute path"},
    };
    const std::string page = std::string(ORVID_SOURCE_DIR) + "/tests/blackbox/mrz/set/td3-fra/clean.jpg";
    const std::vector<std::vector<std::string>> commands = {
        {"configure", "--url", sandbox.url("/get_parameters")},
        {"read", "--type", "03fra", page},
    };
    for (const Case& c : cases) {
        for (const auto& command : commands) {
            SCOPED_TRACE(command.front() + ": " + c.why);
            std::vector<std::string> argv = {std::string(ORVID_BINARY_DIR) + "/bin/orvid"};
            argv.insert(argv.end(), command.begin(), command.end());
            const ChildOutcome run =
                orvid::testing::runChild(argv, ChildOptions(c.environment).remove("ORVID_PARAMS_URL"));
            EXPECT_EQ(run.exitStatus, 1) << run.err;
            // rfind(prefix, 0) == 0 checks that standard error begins with the prefix, for example
            // "orvid read: ".
            EXPECT_EQ(run.err.rfind("orvid " + command.front() + ": ", 0), 0u) << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
            EXPECT_TRUE(sandbox.received().empty()) << "asked the service first";
            // The folder is also the children's working folder, where a relative "documents" or
            // "home" would resolve. gtest builds the streamed message only on failure, when at
            // least one entry exists, so dereferencing the first iterator there names what was
            // made.
            EXPECT_TRUE(fs::is_empty(folder.path())) << fs::directory_iterator(folder.path())->path();
        }
    }
    sandbox.stop();
}

}  // namespace
