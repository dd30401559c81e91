// `orvid scan` as a user runs it: whether the extracted data reached the service is told by the exit
// status and one line on standard error, the result being printed either way.
#include <gtest/gtest.h>

#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "SandboxServer.h"
#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"

namespace {

using nlohmann::json;
using orvid::testing::ChildOptions;
using orvid::testing::ChildOutcome;

const std::string kPage = std::string(ORVID_SOURCE_DIR) + "/tests/blackbox/mrz/set/td3-fra/clean.jpg";

class ScanUpload : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(documents.empty()); }

    // Runs `orvid COMMAND ARGS` with its Documents directory in the test's folder.
    ChildOutcome orvid(const std::vector<std::string>& args) const {
        std::vector<std::string> argv = {std::string(ORVID_BINARY_DIR) + "/bin/orvid"};
        argv.insert(argv.end(), args.begin(), args.end());
        return orvid::testing::runChild(argv, ChildOptions()
                                                  .set("ORVID_DOCUMENTS_DIR", documents)
                                                  .remove("ORVID_PARAMS_URL")
                                                  .set("QT_QPA_PLATFORM", "offscreen")
                                                  .killAfter(std::chrono::seconds(300)));
    }
    ChildOutcome scan(const std::vector<std::string>& service) const {
        std::vector<std::string> args = {"scan", "--type", "03fra", "--out", documents + "/out"};
        args.insert(args.end(), service.begin(), service.end());
        args.push_back(kPage);
        return orvid(args);
    }

    const orvid::testing::TemporaryFolder folder{"orvid-scan-upload"};
    const std::string documents = folder.string();
};

json printed(const ChildOutcome& run) { return json::parse(run.out, nullptr, false); }

// Each --sandbox run starts a sandbox on a new port: the addresses the first one gave must not be
// kept, or the upload goes to a closed port.
TEST_F(ScanUpload, ASecondSandboxRunUploadsToItsOwnSandbox) {
    const ChildOutcome configured = orvid({"configure", "--sandbox"});
    ASSERT_EQ(configured.exitStatus, 0) << configured.err;

    const ChildOutcome run = scan({"--sandbox"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const json result = printed(run);
    ASSERT_TRUE(result.is_object()) << run.out;
    EXPECT_EQ(result["uploaded"], true);
    EXPECT_EQ(run.err.find("not uploaded"), std::string::npos) << run.err;
    // A machine without sound output is usual, and no fault: said with --verbose only, once.
    EXPECT_EQ(run.err.find("speech:"), std::string::npos) << run.err;
    const ChildOutcome verbose = scan({"--sandbox", "--verbose"});
    EXPECT_EQ(verbose.exitStatus, 0) << verbose.err;
    if (const auto said = verbose.err.find("speech: no sound output"); said != std::string::npos)
        EXPECT_EQ(verbose.err.find("speech:", said + 1), std::string::npos) << verbose.err;
}

TEST_F(ScanUpload, AFailedUploadPrintsTheResultSaysWhyAndExitsOne) {
    orvid::sandbox::SandboxServer sandbox;
    std::string error;
    ASSERT_TRUE(sandbox.start(&error)) << error;
    struct Case {
        json behaviour;
        std::string why;
        std::vector<std::string> extra;
    };
    const std::vector<Case> cases = {
        {{{"mode", "status"}, {"status_code", "500"}, {"status_label", "Busy"}},
         "not uploaded: status_code \"500\", status_label \"Busy\"",
         {}},
        {{{"mode", "drop"}}, "not uploaded: status_code \"999\"", {}},
        // --timeout bounds the upload as it bounds the parameters (waited for, the delayed answer
        // would have been an upload accepted).
        {{{"delay_ms", 60000}}, "not uploaded: status_code \"999\"", {"--timeout", "3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour.dump());
        ASSERT_TRUE(sandbox.applyControl({{"upload", c.behaviour}}, error)) << error;
        std::vector<std::string> service = {"--url", sandbox.url("/get_parameters")};
        service.insert(service.end(), c.extra.begin(), c.extra.end());
        const ChildOutcome run = scan(service);
        EXPECT_EQ(run.exitStatus, 1) << run.err;
        EXPECT_NE(run.err.find("orvid scan: the extracted data was " + c.why), std::string::npos) << run.err;
        const json result = printed(run);
        ASSERT_TRUE(result.is_object()) << run.out;
        EXPECT_EQ(result["uploaded"], false);
        EXPECT_FALSE(result["fields"].empty());
        EXPECT_FALSE(sandbox.received("/log_text").empty() && sandbox.received("/api").empty());
    }
}

// Two runs on one Documents folder: another run configuring the folder from its own service while
// this one waits for its parameters must not redirect this run's upload, though its service
// answers that the configuration this run found stored is unchanged.
TEST_F(ScanUpload, AScanUploadsToItsOwnServiceWhileAnotherRunConfiguresTheFolder) {
    orvid::sandbox::SandboxServer own, other;
    std::string error;
    ASSERT_TRUE(own.start(&error)) << error;
    ASSERT_TRUE(other.start(&error)) << error;
    const std::vector<std::string> ownService = {"--url", own.url("/get_parameters"), "--token", "SECRET-A"};
    const ChildOutcome configured = orvid({"configure", "--url", own.url("/get_parameters")});
    ASSERT_EQ(configured.exitStatus, 0) << configured.err;
    ASSERT_TRUE(own.applyControl({{"get_parameters", {{"delay_ms", 4000}}}}, error)) << error;
    ASSERT_TRUE(other.applyControl({{"get_parameters", {{"timestamp", 1717000005555}}}}, error)) << error;

    auto run = std::async(std::launch::async, [&] { return scan(ownService); });
    ASSERT_TRUE(own.waitForReceived("/get_parameters", 2, std::chrono::seconds(60)));
    const ChildOutcome otherRun =
        orvid({"configure", "--url", other.url("/get_parameters"), "--token", "TOKEN-B"});
    EXPECT_EQ(otherRun.exitStatus, 0) << otherRun.err;

    const ChildOutcome scanned = run.get();
    EXPECT_EQ(scanned.exitStatus, 0) << scanned.err;
    const auto uploads = own.received("/log_text");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].field("token").value_or("<none>"), "SECRET-A");
    EXPECT_EQ(uploads[0].field("service_id").value_or("<none>"), "03fra");
    EXPECT_TRUE(other.received("/log_text").empty());
}

}  // namespace
