// `orvid configure` as a user runs it: a real process, a real database file, a sandbox service.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "SandboxServer.h"
#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"

namespace {

using nlohmann::json;

using orvid::testing::ChildOutcome;

// Runs `orvid configure ARGS` with its Documents directory in `documents`, without ORVID_PARAMS_URL
// and ORVID_TOKEN unless `options` sets them.
ChildOutcome configure(const std::vector<std::string>& args, const std::string& documents,
                       orvid::testing::ChildOptions options = {}) {
    // The executable comes from the build tree, and "configure" is placed before the caller's
    // arguments, so every option given here belongs to the configure subcommand.
    std::vector<std::string> argv = {std::string(ORVID_BINARY_DIR) + "/bin/orvid", "configure"};
    argv.insert(argv.end(), args.begin(), args.end());
    // emplace leaves an existing key alone, so a value the caller put in options.environment for
    // either variable is kept; only absent keys get nullopt, which marks the variable as unset.
    options.environment.emplace("ORVID_PARAMS_URL", std::nullopt);
    options.environment.emplace("ORVID_TOKEN", std::nullopt);
    // options is a copy taken by value, so these changes apply to this run only and never leak
    // into the caller's ChildOptions.
    return orvid::testing::runChild(argv, options.set("ORVID_DOCUMENTS_DIR", documents));
}

// Each test gets its own temporary Documents folder and its own sandbox server, started in SetUp
// and stopped in TearDown; the children reach this sandbox only through an explicit --url or
// ORVID_PARAMS_URL.
class ConfigureCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // Stops before any child runs if the temporary folder yielded no path.
        ASSERT_FALSE(documents.empty());
        std::string error;
        // A failed start aborts the test body, and the server's own error text is printed with the
        // failure.
        ASSERT_TRUE(sandbox.start(&error)) << error;
    }
    void TearDown() override { sandbox.stop(); }
    // Replaces how the sandbox answers get_parameters for the requests that follow; behaviour is
    // either a mode object such as {"mode": "drop"} or a full {"answer": ...}. As in any void
    // helper, a failed ASSERT here returns only from steer, not from the calling test.
    void steer(const json& behaviour) {
        std::string error;
        ASSERT_TRUE(sandbox.applyControl({{"get_parameters", behaviour}}, error)) << error;
    }

    // Declared before documents so it is constructed first, because documents is initialised from
    // folder.string() in member declaration order.
    const orvid::testing::TemporaryFolder folder{"orvid-configure"};
    const std::string documents = folder.string();
    // This is a different server from the one `configure --sandbox` starts inside the child
    // process.
    orvid::sandbox::SandboxServer sandbox;
};

TEST_F(ConfigureCommand, WithItsOwnSandboxPrintsTheConfigurationAndASession) {
    const ChildOutcome run = configure({"--sandbox", "--json"}, documents);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // With allow_exceptions set to false, bad input yields a discarded value instead of throwing,
    // so the is_object check below can print the raw output.
    const json summary = json::parse(run.out, nullptr, false);
    ASSERT_TRUE(summary.is_object()) << run.out;
    EXPECT_TRUE(summary["configured"].get<bool>());
    // These counts and values come from the configuration the child's own sandbox serves: 14
    // document types, the first being 0102mar with five checks, and five liveness moves.
    EXPECT_EQ(summary["documents"].size(), 14u);
    EXPECT_EQ(summary["documents"][0]["type"], "0102mar");
    EXPECT_EQ(summary["documents"][0]["checks"].size(), 5u);
    EXPECT_EQ(summary["moves"].size(), 5u);
    EXPECT_EQ(summary["document_languages"], json::array({"fra", "ara", "eng"}));
    EXPECT_EQ(summary["colours"]["corners_color"], "#CD5C5C");
    // regex_match must cover the whole string, so the session has to be exactly 23 digits with
    // nothing around them.
    EXPECT_TRUE(std::regex_match(summary["session"].get<std::string>(), std::regex("[0-9]{23}")));
    EXPECT_TRUE(std::filesystem::is_regular_file(summary["database"].get<std::string>()));
    // The database file is placed directly in the Documents directory, not in a subfolder of it.
    EXPECT_EQ(std::filesystem::path(summary["database"].get<std::string>()).parent_path(), documents);

    // The readable form names the same things.
    const ChildOutcome readable = configure({"--sandbox"}, documents);
    ASSERT_EQ(readable.exitStatus, 0) << readable.err;
    // Each phrase may appear anywhere in the readable output; the stream's message names the
    // phrase that was missing.
    for (const char* expected : {"configured: yes", "0102mar: 11 document detection",
                                 "03est:", "liveness moves: 01 blink", "session: "})
        EXPECT_NE(readable.out.find(expected), std::string::npos) << expected << "\n" << readable.out;
}

// `orvid types` lists what the stored configuration serves, not what the readers know: the sandbox
// serves 0102bel and 03uto, which no reader of their own knows, and not 03deu or 0405fra, which the
// readers know.
TEST_F(ConfigureCommand, TypesListsWhatTheStoredConfigurationServesApartFromWhatTheReadersKnow) {
    // Stores a configuration first, because `types` reports only what is already stored and sends
    // no request of its own here.
    ASSERT_EQ(configure({"--sandbox"}, documents).exitStatus, 0);
    const ChildOutcome run =
        orvid::testing::runChild({std::string(ORVID_BINARY_DIR) + "/bin/orvid", "types", "--json"},
                                 orvid::testing::ChildOptions().set("ORVID_DOCUMENTS_DIR", documents));
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const json types = json::parse(run.out, nullptr, false);
    ASSERT_TRUE(types.is_object()) << run.out;
    std::vector<std::string> configured, known;
    // Only the type codes are kept, so membership checks can use std::find.
    for (const auto& type : types["configured"]) configured.push_back(type["type"]);
    for (const auto& type : types["known"]) known.push_back(type["type"]);
    EXPECT_EQ(configured.size(), 14u);
    for (const char* code : {"0102mar", "0102bel", "0102esp", "03uto", "03est"})
        EXPECT_NE(std::find(configured.begin(), configured.end(), code), configured.end()) << code;
    // These two codes must be absent from the configured list yet present in the known list, which
    // shows the two lists come from different sources.
    for (const char* code : {"03deu", "0405fra"}) {
        EXPECT_EQ(std::find(configured.begin(), configured.end(), code), configured.end()) << code;
        EXPECT_NE(std::find(known.begin(), known.end(), code), known.end()) << code;
    }
    // nlohmann::json objects compare without regard to key order, so this checks the whole entry,
    // including the reader names of both sides.
    EXPECT_EQ(
        types["configured"][0],
        json::parse(R"({"type": "0102mar", "sides": [{"side": "01", "reader": "Moroccan identity card front"},
                             {"side": "02", "reader": "Moroccan identity card back"}]})"));

    const ChildOutcome readable =
        orvid::testing::runChild({std::string(ORVID_BINARY_DIR) + "/bin/orvid", "types"},
                                 orvid::testing::ChildOptions().set("ORVID_DOCUMENTS_DIR", documents));
    ASSERT_EQ(readable.exitStatus, 0) << readable.err;
    // rfind with position 0 is a starts-with test: the output must begin with this heading.
    EXPECT_EQ(readable.out.rfind("configured document types (", 0), 0u) << readable.out;
    EXPECT_NE(readable.out.find("\n  03uto     side 03: machine-readable zone (P)\n"), std::string::npos)
        << readable.out;
    // Requires the 03uto line to come before the heading of the known section, which places it in
    // the configured list.
    EXPECT_LT(readable.out.find("  03uto "), readable.out.find("document types the readers know:\n"));
}

TEST_F(ConfigureCommand, SendsTheTokenAndReportsEachFailureWithItsDomainCodeAndLabels) {
    const std::string url = sandbox.url("/get_parameters");
    // The & and = inside the token check that it arrives as a single field rather than being split
    // into an extra timestamp field.
    const ChildOutcome ok = configure({"--url", url, "--token", "t&timestamp=9", "--json"}, documents);
    ASSERT_EQ(ok.exitStatus, 0) << ok.err;
    // The first recorded request is the one made by this successful run.
    EXPECT_EQ(sandbox.received("/get_parameters").at(0).field("token"), "t&timestamp=9");
    EXPECT_EQ(sandbox.received("/get_parameters").at(0).field("application_id"), "org.orvid.cli");

    struct Case {
        json behaviour;
        std::vector<std::string> expected;
    };
    // Each case pairs a sandbox behaviour with text stderr must contain. A status answer of 105
    // maps to code 400 and repeats the status code and label, a plain-text answer maps to 402, and
    // a dropped connection maps to 500.
    const std::vector<Case> cases = {
        {{{"mode", "status"}, {"status_code", "105"}, {"status_label", "Expired token"}},
         {"domain OrvId-Conf, code 400", "status_code \"105\"", "status_label \"Expired token\""}},
        {{{"mode", "text"}}, {"domain OrvId-Conf, code 402"}},
        {{{"mode", "drop"}}, {"domain OrvId-Conf, code 500"}},
    };
    // The cases run one after another against one sandbox and one Documents folder; each steer
    // replaces the previous behaviour, and a configuration already stored by the first run does
    // not turn these failures into success.
    for (const Case& c : cases) {
        steer(c.behaviour);
        const ChildOutcome run = configure({"--url", url}, documents);
        EXPECT_EQ(run.exitStatus, 1) << c.behaviour;
        // A failure prints nothing on stdout; everything it reports goes to stderr.
        EXPECT_TRUE(run.out.empty()) << run.out;
        for (const auto& text : c.expected)
            EXPECT_NE(run.err.find(text), std::string::npos) << text << "\n" << run.err;
    }
}

// An answer holding only the empty store's timestamp stores nothing: it is a failure, not a
// configuration. The same timestamp as a stored configuration is one that is up to date.
TEST_F(ConfigureCommand, AnAnswerThatConfiguresNothingFailsWhileTheStoredTimestampRepeatedSucceeds) {
    const std::string url = sandbox.url("/get_parameters");
    // A success status whose data holds nothing but the empty store's timestamp.
    steer({{"answer",
            {{"status_code", "000"},
             {"status_label", "Success"},
             {"response_data", {{"timestamp", "00000000000"}}}}}});
    const ChildOutcome empty = configure({"--url", url}, documents);
    EXPECT_EQ(empty.exitStatus, 1) << empty.out;
    EXPECT_TRUE(empty.out.empty()) << empty.out;
    EXPECT_NE(empty.err.find("domain OrvId-Conf, code 402"), std::string::npos) << empty.err;
    EXPECT_NE(empty.err.find("incomplete"), std::string::npos) << empty.err;
    // The request carried the empty store's timestamp, which shows nothing had been stored before
    // this run.
    EXPECT_EQ(sandbox.received("/get_parameters").back().field("timestamp"), "00000000000");

    std::string error;
    // reset brings the sandbox back to its normal answers, so the next configure stores a real
    // configuration.
    ASSERT_TRUE(sandbox.applyControl({{"reset", true}}, error)) << error;
    ASSERT_EQ(configure({"--url", url}, documents).exitStatus, 0);
    // This second run sends the stored configuration's timestamp and must still report itself as
    // configured.
    const ChildOutcome again = configure({"--url", url}, documents);
    EXPECT_EQ(again.exitStatus, 0) << again.err;
    EXPECT_NE(again.out.find("configured: yes"), std::string::npos) << again.out;
    // The last request no longer sends the empty store's timestamp, which shows the stored one was
    // used.
    EXPECT_NE(sandbox.received("/get_parameters").back().field("timestamp"), "00000000000");
}

// A token given on the command line is seen by every local user in the process list: it is also
// taken from ORVID_TOKEN, the option winning over it, as `read` takes it too.
TEST_F(ConfigureCommand, TheTokenIsTakenFromTheEnvironmentUnlessTheOptionGivesOne) {
    const std::string url = sandbox.url("/get_parameters");
    // Used only to make `read` load its configuration; what it reads from the picture is not
    // checked.
    const std::string picture = std::string(ORVID_SOURCE_DIR) + "/tests/data/faces/Paul.jpeg";
    struct Case {
        std::optional<std::string> environment;
        std::vector<std::string> option;
        std::string sent;
    };
    // Four cases: the environment value is sent; --token overrides it; an unset variable falls
    // back to "sandbox-token"; and an empty value acts like an unset one.
    const std::vector<Case> cases = {
        {"from-the-environment", {}, "from-the-environment"},
        {"from-the-environment", {"--token", "from-the-option"}, "from-the-option"},
        {std::nullopt, {}, "sandbox-token"},
        {"", {}, "sandbox-token"},  // set empty: as if unset
    };
    for (const Case& c : cases) {
        // Labels each failure with the ORVID_TOKEN value and whether --token was given.
        SCOPED_TRACE("ORVID_TOKEN " + c.environment.value_or("unset") +
                     (c.option.empty() ? "" : ", --token"));
        orvid::testing::ChildOptions options;
        // Assigning replaces any earlier entry, and nullopt means unset; configure's emplace then
        // leaves the entry as it is.
        options.environment["ORVID_TOKEN"] = c.environment;
        std::vector<std::string> args = {"--url", url};
        args.insert(args.end(), c.option.begin(), c.option.end());
        // Cleared before each run so that a size of 1 counts only this run's request.
        sandbox.clearReceived();
        ASSERT_EQ(configure(args, documents, options).exitStatus, 0);
        ASSERT_EQ(sandbox.received("/get_parameters").size(), 1u);
        EXPECT_EQ(sandbox.received("/get_parameters").front().field("token"), c.sent);
    }
    // `read` (whose own default is no token) loads its configuration with it as well; the
    // picture then holds no document.
    sandbox.clearReceived();
    std::vector<std::string> read = {
        std::string(ORVID_BINARY_DIR) + "/bin/orvid", "read", "--type", "03fra", "--url", url, picture};
    // The outcome is not checked, because the picture holds no document; only the token sent with
    // the configuration request matters here.
    orvid::testing::runChild(read, orvid::testing::ChildOptions()
                                       .set("ORVID_DOCUMENTS_DIR", documents)
                                       .set("ORVID_TOKEN", "from-the-environment"));
    ASSERT_EQ(sandbox.received("/get_parameters").size(), 1u);
    EXPECT_EQ(sandbox.received("/get_parameters").front().field("token"), "from-the-environment");
}

// The sandbox a run starts is gone when the run ends: a later run without --url asks the library's
// own address (here ORVID_PARAMS_URL), where it asked the sandbox's closed port and failed.
TEST_F(ConfigureCommand, AfterASandboxRunALaterRunWithoutAnAddressAsksTheLibrarysOwn) {
    // The child starts its own sandbox, which closes when this run ends.
    ASSERT_EQ(configure({"--sandbox"}, documents).exitStatus, 0);
    const std::string url = sandbox.url("/get_parameters");
    const ChildOutcome later =
        configure({"--json"}, documents, orvid::testing::ChildOptions().set("ORVID_PARAMS_URL", url));
    EXPECT_EQ(later.exitStatus, 0) << later.err;
    // Exactly one request reached the fixture's sandbox, which shows the stored sandbox address
    // was not reused.
    EXPECT_EQ(sandbox.received("/get_parameters").size(), 1u);
    const json summary = json::parse(later.out, nullptr, false);
    ASSERT_TRUE(summary.is_object()) << later.out;
    // The summary reports the address that was actually asked.
    EXPECT_EQ(summary["parameters_url"], url);
}

TEST_F(ConfigureCommand, RefusesBadArgumentsBeforeAnyRequest) {
    // Each argument set is invalid in its own way: an ftp scheme, --url together with --sandbox, a
    // zero timeout, --token without a value, and an unknown option.
    for (const auto& args : std::vector<std::vector<std::string>>{{"--url", "ftp://example.org/x"},
                                                                  {"--url", sandbox.url("/x"), "--sandbox"},
                                                                  {"--timeout", "0"},
                                                                  {"--token"},
                                                                  {"--verbose"}}) {
        const ChildOutcome run = configure(args, documents);
        // Exit status 2 marks a usage error, which keeps it apart from the exit status 1 of a
        // failed request.
        EXPECT_EQ(run.exitStatus, 2) << args[0];
        EXPECT_NE(run.err.find("usage: orvid configure"), std::string::npos) << run.err;
    }
    // received() without a path covers every endpoint, so no request at all reached the sandbox.
    EXPECT_TRUE(sandbox.received().empty());
}

}  // namespace
