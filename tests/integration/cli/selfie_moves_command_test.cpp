// `orvid selfie --moves` run again and again in one Documents folder, as a user tries one move after
// another: the moves given on the command line are the ones presented, whatever an earlier run
// stored there.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"

namespace {

using nlohmann::json;
using orvid::testing::ChildOutcome;

// Runs `orvid selfie --sandbox --moves MOVES` on one still picture with its Documents directory in
// `documents`.
ChildOutcome selfieWithMoves(const std::string& moves, const std::string& documents, const std::string& out) {
    const std::string picture = std::string(ORVID_SOURCE_DIR) + "/tests/data/faces/new_face_video_f0105.jpg";
    return orvid::testing::runChild(
        {std::string(ORVID_BINARY_DIR) + "/bin/orvid", "selfie", "--sandbox", "--moves", moves, "--out", out,
         picture},
        orvid::testing::ChildOptions().set("ORVID_DOCUMENTS_DIR", documents).remove("ORVID_PARAMS_URL"));
}

TEST(SelfieMovesCommand, TheMovesGivenHoldOverThoseAnEarlierRunStored) {
    const orvid::testing::TemporaryFolder folder{"orvid-selfie-moves"};
    ASSERT_FALSE(folder.string().empty());
    const std::string documents = folder.string() + "/documents";
    int run = 0;
    for (const std::string move : {"03", "05", "03"}) {
        SCOPED_TRACE("--moves " + move);
        const ChildOutcome outcome =
            selfieWithMoves(move, documents, folder.string() + "/selfie-" + std::to_string(++run));
        // A still picture does no move: the input ends first, and the outcome is printed all the same.
        EXPECT_EQ(outcome.exitStatus, 1) << outcome.err;
        const json printed = json::parse(outcome.out, nullptr, false);
        ASSERT_TRUE(printed.is_object()) << outcome.out << outcome.err;
        ASSERT_FALSE(printed["moves"].empty()) << outcome.out;
        for (const auto& [presented, passed] : printed["moves"].items())
            EXPECT_EQ(presented.substr(0, 3), move + "_") << outcome.out;
    }
}

}  // namespace
