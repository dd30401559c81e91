// The orvid-sandbox program as a user starts it: announces its port, serves, stops on SIGTERM.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace {

// The serving child stays up while the test talks to it, which runChild (run to the end, then
// return) cannot give: it is started here and stopped by the test.
struct Child {
    pid_t pid = -1;
    FILE* out = nullptr;
};

Child spawn(const std::vector<std::string>& args) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        std::vector<char*> argv;
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    return {pid, fdopen(pipeFds[0], "r")};
}

int waitExit(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string kProgram = std::string(ORVID_BINARY_DIR) + "/bin/orvid-sandbox";

TEST(SandboxProgram, AnnouncesAFreePortServesAndStopsOnSigterm) {
    Child child = spawn({kProgram, "--port", "0"});
    ASSERT_GT(child.pid, 0);
    char line[256] = {};
    ASSERT_TRUE(fgets(line, sizeof line, child.out));
    std::smatch match;
    const std::string first(line);
    ASSERT_TRUE(std::regex_match(first, match, std::regex("listening 127\\.0\\.0\\.1:(\\d+)\n"))) << first;
    const int port = std::stoi(match[1]);
    EXPECT_GT(port, 0);

    httplib::Client client("127.0.0.1", port);
    auto result = client.Post("/get_parameters", "token=t", "application/x-www-form-urlencoded");
    ASSERT_TRUE(result);
    EXPECT_NE(result->body.find("\"status_code\":\"000\""), std::string::npos);
    EXPECT_NE(result->body.find("127.0.0.1:" + std::to_string(port) + "/log_text"), std::string::npos);

    kill(child.pid, SIGTERM);
    EXPECT_EQ(waitExit(child.pid), 0);
    fclose(child.out);
}

TEST(SandboxProgram, AnswersItsVersionAndHelp) {
    const auto version = orvid::testing::runChild({kProgram, "--version"});
    EXPECT_EQ(version.exitStatus, 0) << version.err;
    EXPECT_EQ(version.out, std::string("orvid-sandbox ") + ORVID_VERSION + "\n");
    const auto help = orvid::testing::runChild({kProgram, "--help"});
    EXPECT_EQ(help.exitStatus, 0) << help.err;
    EXPECT_EQ(help.out.rfind("usage: orvid-sandbox", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
    // What it keeps of the requests is bounded, and said.
    EXPECT_NE(help.out.find("at most 8 MiB of each one"), std::string::npos) << help.out;
}

TEST(SandboxProgram, RefusesBadArguments) {
    for (const auto& args :
         std::vector<std::vector<std::string>>{{kProgram, "--port", "70000"},
                                               {kProgram, "--bogus", "1"},
                                               {kProgram, "--port"},
                                               {kProgram, "--port", "0", "--parameters", "/nonexistent"}}) {
        // A program that serves despite them would never end: its time is limited.
        const auto run = orvid::testing::runChild(
            args, orvid::testing::ChildOptions().killAfter(std::chrono::seconds(10)));
        ASSERT_TRUE(run.started) << run.startProblem;
        EXPECT_FALSE(run.timedOut) << args[1];
        EXPECT_NE(run.exitStatus, 0) << args[1];
    }
}

}  // namespace
