// The child-process helper on real programs: the shell, started as the tests start theirs.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"

namespace orvid::testing {
namespace {

using namespace std::chrono_literals;

// The script goes to /bin/sh -c as one argument, so the shell, not runChild, interprets it.
ChildOutcome shell(const std::string& script, const ChildOptions& options = {}) {
    return runChild({"/bin/sh", "-c", script}, options);
}

TEST(ChildProcess, KeepsBothOutputsAndTheExitStatus) {
    const ChildOutcome run = shell("printf out; printf err >&2; exit 3");
    EXPECT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_EQ(run.out, "out");
    EXPECT_EQ(run.err, "err");
}

TEST(ChildProcess, TellsTheSignalThatEndedItAndTheMostMemoryItHeld) {
    // The shell signals itself, so wait4 reports a signal rather than an exit, and exitStatus
    // stays -1.
    const ChildOutcome killed = shell("kill -TERM $$");
    EXPECT_EQ(killed.exitStatus, -1);
    EXPECT_EQ(killed.signal, SIGTERM);
    // A shell holding a 64 MB text in a variable holds at least that much at once.
    const ChildOutcome large = shell("x=$(head -c 67108864 /dev/zero | tr '\\0' a); exit 0");
    EXPECT_EQ(large.signal, 0);
    // ru_maxrss counts kilobytes on Linux: 67108864 bytes are 65536 KB, which is the 64 * 1024
    // bound.
    EXPECT_GT(large.peakResidentKb, 64 * 1024);
}

TEST(ChildProcess, ReadsBothOutputsAsTheyComeSoThatNeitherPipeFillsUp) {
    // Far more than a pipe holds, on standard error first: read one after the other, it would stall.
    const ChildOutcome run =
        shell("head -c 300000 /dev/zero >&2; head -c 300000 /dev/zero", ChildOptions().killAfter(60s));
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.err.size(), 300000u);
    EXPECT_EQ(run.out.size(), 300000u);
}

// setenv changes this process's environ, which runChild copies; ${VAR-unset} prints "unset" only
// when the variable is absent, so removal is told apart from an empty value.
TEST(ChildProcess, SetsAndRemovesVariablesAndKeepsTheRestOfTheEnvironment) {
    ::setenv("ORVID_CHILD_KEPT", "kept", 1);
    ::setenv("ORVID_CHILD_REMOVED", "removed", 1);
    ::setenv("ORVID_CHILD_REPLACED", "old", 1);
    const ChildOutcome run = shell(
        "echo \"$ORVID_CHILD_KEPT,${ORVID_CHILD_REMOVED-unset},$ORVID_CHILD_REPLACED,$ORVID_CHILD_ADDED\"",
        ChildOptions()
            .remove("ORVID_CHILD_REMOVED")
            .set("ORVID_CHILD_REPLACED", "new")
            .set("ORVID_CHILD_ADDED", "a=b c"));
    // The added value, holding '=' and a space, arrives unchanged, since only the name before the
    // first '=' is matched.
    EXPECT_EQ(run.out, "kept,unset,new,a=b c\n");
}

// Standard input is opened on /dev/null, so wc counts zero bytes.
TEST(ChildProcess, StandardInputIsEmpty) { EXPECT_EQ(shell("wc -c").out, "0\n"); }

TEST(ChildProcess, AProgramPastItsTimeIsKilled) {
    // killAfter(300ms) sets the deadline; collectOutputs then sends SIGKILL, so out keeps what
    // came before and took stays far under sleep's 30s.
    const ChildOutcome run = shell("printf started; exec sleep 30", ChildOptions().killAfter(300ms));
    EXPECT_TRUE(run.started);
    EXPECT_TRUE(run.timedOut);
    EXPECT_EQ(run.exitStatus, -1);
    EXPECT_EQ(run.out, "started");
    EXPECT_LT(run.took, 20s);
}

TEST(ChildProcess, StandardErrorGoesToAFileOrATerminalWhenAsked) {
    const TemporaryFolder folder("orvid-child");
    const std::string file = (folder.path() / "stderr.txt").string();
    const ChildOutcome toFile = shell("echo logged >&2", ChildOptions().errorInto(file));
    EXPECT_EQ(toFile.err, "");
    std::ostringstream logged;
    logged << std::ifstream(file).rdbuf();
    EXPECT_EQ(logged.str(), "logged\n");

    const std::string test =
        "if [ -t 2 ]; then echo terminal >&2; else echo pipe >&2; fi; [ -t 1 ] || echo pipe";
    // Without errorToTerminal both outputs are pipes; with it, standard error is a pseudo-terminal
    // that turns "\n" into "\r\n", while standard output stays a pipe.
    EXPECT_EQ(shell(test).err, "pipe\n");
    const ChildOutcome onTerminal = shell(test, ChildOptions().errorToTerminal());
    EXPECT_EQ(onTerminal.err, "terminal\r\n");
    EXPECT_EQ(onTerminal.out, "pipe\n");
}

TEST(ChildProcess, AProgramThatCannotStartSaysWhy) {
    // posix_spawn fails on the missing path, so startProblem names the program with strerror's
    // text.
    const ChildOutcome run = runChild({"/nonexistent/program"});
    EXPECT_FALSE(run.started);
    EXPECT_EQ(run.exitStatus, -1);
    EXPECT_NE(run.startProblem.find("/nonexistent/program"), std::string::npos) << run.startProblem;
}

}  // namespace
}  // namespace orvid::testing
