// Where `orvid scan`, `read`, `selfie` and `verify` write their images: each is written whole
// before anything of the result is sent, so that a result that cannot be kept is not sent; nothing
// is ever written through a name planted in the folder; what has been sent is printed whatever
// fails after.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "SandboxServer.h"
#include "support/ChildProcess.h"
#include "support/Instrumented.h"
#include "support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using orvid::testing::ChildOptions;
using orvid::testing::ChildOutcome;

// Each case is a whole instrumented run: sanitizer builds keep one planted name per command (every
// planted name takes the same path) and the full disk, and leave the selfie to the release build
// (its step runs on the main queue; the screen's path of a request kept back runs in the selfie
// screen's own tests under these builds).
using orvid::testing::kInstrumented;

const std::string kPage = std::string(ORVID_SOURCE_DIR) + "/tests/blackbox/mrz/set/td3-fra/clean.jpg";
const std::string kClip = std::string(ORVID_SOURCE_DIR) + "/data/samples/selfie.mp4";
const std::string kOutsideBytes = "a file of the user's, outside the output folder\n";

// One reading of the page (a side image and a face photo), and the one selfie move the man of the
// clip makes, keep each run short.
const json kShortRuns = json::parse(R"({"get_parameters": {"timestamp": 1717000000888, "patch":
    {"response_data": {"products_params": {
      "01": {"services_params": {"03fra": {"serviceConfigs": {"maxProcessedDocs": "1"}}}},
      "02": {"services_params": {"01": {"active_checks": ["04"],
             "serviceConfigs": {"security": {"NumberOfChecks": "1", "numberOfToleratedCheks": "1"}}}}}}}}}})");

std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names in a folder, sorted; none for a folder that is not there.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A folder of the test's mounted as a small file system, unmounted when this goes; only where the
// test may mount (as root with the right to).
class Mounted {
public:
    Mounted(const fs::path& folder, unsigned long flags, const std::string& options) : folder_(folder) {
        fs::create_directories(folder);
        mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", flags, options.c_str()) == 0;
    }
    ~Mounted() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    Mounted(const Mounted&) = delete;
    Mounted& operator=(const Mounted&) = delete;
    bool ok() const { return mounted_; }

private:
    fs::path folder_;
    bool mounted_ = false;
};

class OutputFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        std::string error;
        ASSERT_TRUE(sandbox.start(&error)) << error;
        ASSERT_TRUE(sandbox.applyControl(kShortRuns, error)) << error;
    }
    void TearDown() override { sandbox.stop(); }

    std::string at(const std::string& name) const { return (folder.path() / name).string(); }

    ChildOutcome orvid(std::vector<std::string> args, const std::string& workingFolder = {}) const {
        args.insert(args.begin(), std::string(ORVID_BINARY_DIR) + "/bin/orvid");
        return orvid::testing::runChild(args, ChildOptions()
                                                  .set("ORVID_DOCUMENTS_DIR", at("documents"))
                                                  .remove("ORVID_PARAMS_URL")
                                                  .set("QT_QPA_PLATFORM", "offscreen")
                                                  .workIn(workingFolder)
                                                  .killAfter(std::chrono::seconds(300)));
    }
    std::vector<std::string> scan(const std::vector<std::string>& out) const {
        std::vector<std::string> args = {"scan", "--type", "03fra", "--url", sandbox.url("/get_parameters")};
        args.insert(args.end(), out.begin(), out.end());
        args.push_back(kPage);
        return args;
    }
    // What the sandbox received besides the parameters: the upload, the face matching.
    std::vector<std::string> sent() const {
        std::vector<std::string> paths;
        for (const auto& request : sandbox.received())
            if (request.path != "/get_parameters") paths.push_back(request.path);
        return paths;
    }

    const orvid::testing::TemporaryFolder folder{"orvid-output-files"};
    orvid::sandbox::SandboxServer sandbox;
};

// A link to a file elsewhere got that file overwritten with a face photo; a fifo held the command
// forever. Whatever holds the name, nothing is written through it or in its place, nothing is
// sent, and one line says what holds it.
TEST_F(OutputFiles, ANamePlantedInTheFolderIsNeitherWrittenThroughNorReplaced) {
    struct Planted {
        std::string kind;  // as the line says it
        std::function<void(const fs::path&)> plant;
    };
    const std::vector<Planted> planted = {
        {"a symbolic link", [&](const fs::path& name) { fs::create_symlink(at("outside.txt"), name); }},
        {"a symbolic link", [&](const fs::path& name) { fs::create_symlink(at("nowhere.jpg"), name); }},
        {"a folder", [](const fs::path& name) { fs::create_directory(name); }},
        {"a named pipe", [](const fs::path& name) { ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0); }},
    };
    struct Command {
        std::string name;
        std::string planted;  // scan writes the side image first: it must not be left either
        std::function<std::vector<std::string>(const std::string& out)> args;
    };
    const std::vector<Command> commands = {
        {"scan", "face-1.jpg",
         [&](const std::string& out) {
             return scan({"--out", out});
         }},
        {"read", "03-1.jpg",
         [](const std::string& out) {
             return std::vector<std::string>{"read", "--type", "03fra", "--images", out, kPage};
         }},
    };
    int run = 0;
    for (const Command& command : commands) {
        for (const Planted& p : planted) {
            if (kInstrumented && &p != &planted.front()) continue;
            const std::string out = at("out-" + std::to_string(++run));
            SCOPED_TRACE(command.name + ", " + command.planted + " is " + p.kind + " (" + out + ")");
            std::ofstream(at("outside.txt")) << kOutsideBytes;
            fs::remove(at("nowhere.jpg"));
            fs::create_directories(out);
            p.plant(fs::path(out) / command.planted);
            sandbox.clearReceived();

            const ChildOutcome outcome = orvid(command.args(out));
            EXPECT_EQ(outcome.exitStatus, 1) << outcome.err;
            EXPECT_EQ(outcome.err, "orvid " + command.name + ": cannot write '" + out + "/" +
                                       command.planted + "': the name is taken by " + p.kind + "\n");
            EXPECT_EQ(outcome.out, "");
            EXPECT_TRUE(bytesOf(at("outside.txt")) == kOutsideBytes) << "the file outside was overwritten";
            EXPECT_FALSE(fs::exists(at("nowhere.jpg")));
            EXPECT_EQ(namesIn(out), std::vector<std::string>{command.planted});
            EXPECT_EQ(sent(), std::vector<std::string>{});
        }
    }
}

// A run that could not write one of its files had already put the others in place, then removed
// them: the earlier files of those names were gone. Each file is now put in place only once all are
// written: a run that fails leaves the folder as it found it.
TEST_F(OutputFiles, ARunThatCannotWriteAllItsFilesLeavesTheEarlierOnesAsTheyWere) {
    const std::string earlier = "an earlier run's side image\n";
    struct Command {
        std::string name;
        std::string planted;  // a folder, where the run writes after 03-1.jpg
        std::function<std::vector<std::string>(const std::string& out)> args;
    };
    const std::vector<Command> commands = {
        // Read first: without a stored configuration, it keeps three images (03-1 to 03-3.jpg).
        {"read", "03-3.jpg",
         [](const std::string& out) {
             return std::vector<std::string>{"read", "--type", "03fra", "--images", out, kPage};
         }},
        {"scan", "face-1.jpg",
         [&](const std::string& out) {
             return scan({"--out", out});
         }},
    };
    for (const Command& command : commands) {
        if (kInstrumented && command.name == "read") continue;  // the same folder's path as scan
        const std::string out = at(command.name + "-out");
        SCOPED_TRACE(command.name);
        fs::create_directories(fs::path(out) / command.planted);
        std::ofstream(fs::path(out) / "03-1.jpg") << earlier;
        sandbox.clearReceived();

        const ChildOutcome outcome = orvid(command.args(out));
        EXPECT_EQ(outcome.exitStatus, 1) << outcome.err;
        EXPECT_EQ(outcome.err, "orvid " + command.name + ": cannot write '" + out + "/" + command.planted +
                                   "': the name is taken by a folder\n");
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(namesIn(out), (std::vector<std::string>{"03-1.jpg", command.planted}));
        EXPECT_TRUE(bytesOf(fs::path(out) / "03-1.jpg") == earlier) << "the earlier file was replaced";
        EXPECT_EQ(sent(), std::vector<std::string>{});
    }
}

// The folder was checked, then the upload went out and the images could not be written after it:
// the result the service holds was thrown away. Now the images are written first; when they
// cannot be, nothing is sent and nothing half-written is left.
TEST_F(OutputFiles, AResultWhoseImagesCannotBeWrittenIsNotSent) {
    // 16 KB free: the probe of the folder passes, the side image does not fit.
    const Mounted small(at("small"), 0, "size=64k");
    // A working folder that takes no new folder, for a scan without --out.
    const Mounted readOnly(at("read-only"), MS_RDONLY, "size=64k");
    const bool chmodBinds = ::geteuid() != 0;
    if (!readOnly.ok() && chmodBinds) {
        fs::create_directories(at("read-only"));
        fs::permissions(at("read-only"), fs::perms::owner_read | fs::perms::owner_exec);
    }
    if (small.ok()) std::ofstream(at("small/fill"), std::ios::binary) << std::string(48 << 10, '\0');
    struct Case {
        std::string name;
        bool possible;
        std::vector<std::string> args;
        std::string workingFolder;
        std::string line;
        std::string leftEmpty;  // the folder that holds no file after the run
    };
    const std::vector<Case> cases = {
        {"a full disk", small.ok(), scan({"--out", at("small/out")}), "",
         "orvid scan: cannot write '" + at("small/out/03-1.jpg") + "': No space left on device\n",
         at("small")},
        {"a read-only working folder", readOnly.ok() || chmodBinds, scan({}), at("read-only"),
         "orvid scan: cannot write images into '" + at("read-only/scan-1") + "': ", at("read-only")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.possible) {
            std::cout << "[ SKIPPED  ] " << c.name << ": this test may not mount a file system here\n";
            continue;
        }
        sandbox.clearReceived();
        const ChildOutcome outcome = orvid(c.args, c.workingFolder);
        EXPECT_EQ(outcome.exitStatus, 1) << outcome.err;
        EXPECT_EQ(outcome.err.rfind(c.line, 0), 0u) << outcome.err;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(sent(), std::vector<std::string>{});
        std::vector<std::string> left = namesIn(c.leftEmpty);
        std::erase(left, "fill");
        EXPECT_EQ(left, std::vector<std::string>{});
    }
}

// A scan without --out makes the next free scan-N folder: a dangling scan-1 link is a name taken,
// passed over like any other, not a folder to make at the link's end.
TEST_F(OutputFiles, ADanglingLinkNamedLikeTheNextScanFolderIsPassedOver) {
    if (kInstrumented) GTEST_SKIP() << "a path of the folder's making alone, run in the release build";
    fs::create_directories(at("work"));
    fs::create_symlink(at("nowhere"), at("work/scan-1"));
    const ChildOutcome outcome = orvid(scan({}), at("work"));
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.err;
    const json printed = json::parse(outcome.out, nullptr, false);
    ASSERT_TRUE(printed.is_object()) << outcome.out;
    EXPECT_EQ(printed["sideImages"]["03"], json::array({at("work/scan-2/03-1.jpg")}));
    EXPECT_FALSE(fs::exists(at("nowhere")));
    EXPECT_EQ(namesIn(at("work/scan-2")), (std::vector<std::string>{"03-1.jpg", "face-1.jpg"}));
    EXPECT_EQ(sent(), std::vector<std::string>{"/log_text"});
}

// The matching request went out with the selfie, then the selfie could not be written and the
// answer was never printed. Now nothing is sent; and where the document was uploaded before the
// selfie failed, `verify` still prints the document's result.
TEST_F(OutputFiles, ASelfieThatCannotBeWrittenIsNotSent) {
    if (kInstrumented) GTEST_SKIP() << "two whole selfie runs, run in the release build";
    fs::create_directories(at("photos"));
    fs::copy_file(std::string(ORVID_SOURCE_DIR) + "/tests/data/faces/001_03.jpg", at("photos/face-1.jpg"));
    const std::string url = sandbox.url("/get_parameters");

    fs::create_directories(at("selfie-out/selfie.jpg"));
    const ChildOutcome selfie =
        orvid({"selfie", "--url", url, "--photos", at("photos"), "--out", at("selfie-out"), kClip});
    EXPECT_EQ(selfie.exitStatus, 1) << selfie.err;
    EXPECT_EQ(selfie.err, "orvid selfie: cannot write '" + at("selfie-out/selfie.jpg") +
                              "': the name is taken by a folder\n");
    EXPECT_EQ(selfie.out, "");
    EXPECT_EQ(sent(), std::vector<std::string>{});

    sandbox.clearReceived();
    fs::create_directories(at("verify-out/selfie/selfie.jpg"));
    const ChildOutcome verify = orvid(
        {"verify", "--type", "03fra", "--url", url, "--out", at("verify-out"), kPage, "--selfie", kClip});
    EXPECT_EQ(verify.exitStatus, 1) << verify.err;
    EXPECT_EQ(verify.err, "orvid verify: selfie: cannot write '" + at("verify-out/selfie/selfie.jpg") +
                              "': the name is taken by a folder\n");
    EXPECT_EQ(sent(), std::vector<std::string>{"/log_text"});
    const json printed = json::parse(verify.out, nullptr, false);
    ASSERT_TRUE(printed.is_object()) << verify.out;
    EXPECT_EQ(printed["document"]["uploaded"], true);
    EXPECT_EQ(printed["document"]["fields"]["document_number"], "19FV42681");
    EXPECT_EQ(printed["document"]["sideImages"]["03"], json::array({at("verify-out/document/03-1.jpg")}));
    EXPECT_EQ(printed["selfie"]["liveness"], "passed");
    EXPECT_EQ(printed["selfie"]["matching"], nullptr);
    EXPECT_EQ(printed["selfie"]["selfie"], nullptr);
}

}  // namespace
