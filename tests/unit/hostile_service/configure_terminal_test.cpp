// The service's own text on a terminal, through the real `orvid configure` and a loopback service.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"
#include "unit/core/LoopbackServer.h"
#include "unit/core/ParamsTestSupport.h"

using nlohmann::json;
using orvid::loopback::LoopbackServer;

namespace {

using orvid::testing::ChildOutcome;

// Runs the real `orvid configure --url URL`, with the Documents directory given and no parameters
// address of our own.
ChildOutcome configure(const std::string& url, const std::string& documents) {
    return orvid::testing::runChild(
        {std::string(ORVID_BINARY_DIR) + "/bin/orvid", "configure", "--url", url, "--timeout", "10"},
        orvid::testing::ChildOptions().set("ORVID_DOCUMENTS_DIR", documents).remove("ORVID_PARAMS_URL"));
}

// No control character but the line ends.
void expectPlainLines(const std::string& text) {
    // Each byte below 0x20 except the newline, and DEL, fails the check, with its value printed to
    // name it; bytes of 0x80 and above pass, so UTF-8 text gets through this loop.
    for (char c : text)
        EXPECT_FALSE((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f) << static_cast<int>(c);
    // The C1 control arrives as these two UTF-8 bytes, each of which the byte loop lets through,
    // so the pair is looked for on its own.
    EXPECT_EQ(text.find("\xc2\x9b"), std::string::npos);
}

class ConfigureOnATerminal : public ::testing::Test {
protected:
    // Stops the test before any child runs if the temporary folder gave no path, which would leave
    // the child an empty Documents directory.
    void SetUp() override { ASSERT_FALSE(documents.empty()); }

    LoopbackServer service;
    // Members are built in declaration order, so the folder exists before `documents` reads its
    // path; swapping the two lines would read an unbuilt member.
    const orvid::testing::TemporaryFolder folder{"orvid-terminal"};
    const std::string documents = folder.string();
};

TEST_F(ConfigureOnATerminal, theServicesStatusLabelIsOneLineWithoutControlCharacters) {
    // The literal is split after \xc2\x9b because a \x escape takes every hex digit that follows,
    // so the "1" would otherwise become part of that byte.
    service.script({200, json{{"status_code", "105"},
                              {"status_label",
                               "Expired\x1b[2J\x1b]0;owned\x07 token\r\nnext\tline\x7f\xc2\x9b"
                               "1m"}}
                             .dump()});
    const ChildOutcome run = configure(service.url("/get_parameters"), documents);
    EXPECT_NE(run.exitStatus, 0);
    // One newline only: the label's CR LF and tab become spaces, so it cannot break the line. CR
    // and LF give the two spaces in "token  next", while ESC, BEL, DEL and the C1 pair go and
    // their printable tails such as [2J stay.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find("status_label \"Expired[2J]0;owned token  next line1m\""), std::string::npos)
        << run.err;
    expectPlainLines(run.err);
}

TEST_F(ConfigureOnATerminal, theSummaryPrintsTheServicesTextsWithoutControlCharacters) {
    json answer = orvid::testing::sampleAnswer();
    answer["response_data"]["channel_params"]["main_color"]["corners_color"] = "#FF\x1b[5m0000\a";
    // The carriage return inside a language code must come out as one space, giving "e ng".
    answer["response_data"]["products_params"]["02"]["active_languages"] = {"fra", "e\rng"};
    service.script({200, answer.dump()});
    const ChildOutcome run = configure(service.url("/get_parameters"), documents);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.out.find("corners_color #FF[5m0000 "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("selfie languages: fra e ng\n"), std::string::npos) << run.out;
    expectPlainLines(run.out);
}

}  // namespace
