// The service's own text on a terminal, through the real `orvid configure` and a loopback service.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "unit/core/LoopbackServer.h"
#include "unit/core/ParamsTestSupport.h"

using nlohmann::json;
using orvid::loopback::LoopbackServer;

namespace {

struct ProcessRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(fd);
    return text;
}

// The test's own environment, with the Documents directory given and no parameters address.
std::vector<std::string> childEnvironment(const std::string& documents) {
    std::vector<std::string> environment = {"ORVID_DOCUMENTS_DIR=" + documents};
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (text.rfind("ORVID_DOCUMENTS_DIR=", 0) != 0 && text.rfind("ORVID_PARAMS_URL=", 0) != 0)
            environment.push_back(text);
    }
    return environment;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> list;
    for (auto& text : texts) list.push_back(text.data());
    list.push_back(nullptr);
    return list;
}

// Runs the real `orvid configure --url URL`.
ProcessRun configure(const std::string& url, const std::string& documents) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return {};
    std::vector<std::string> arguments = {std::string(ORVID_BINARY_DIR) + "/bin/orvid", "configure", "--url", url,
                                          "--timeout", "10"};
    std::vector<std::string> environment = childEnvironment(documents);
    auto argv = pointers(arguments);
    auto envp = pointers(environment);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    ProcessRun run;
    // The output is small; reading one pipe to its end before the other cannot block the child.
    run.out = readAll(out[0]);
    run.err = readAll(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// No control character but the line ends.
void expectPlainLines(const std::string& text) {
    for (char c : text)
        EXPECT_FALSE((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f) << static_cast<int>(c);
    EXPECT_EQ(text.find("\xc2\x9b"), std::string::npos);
}

class ConfigureOnATerminal : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/orvid-terminal-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        documents = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(documents); }

    LoopbackServer service;
    std::string documents;
};

TEST_F(ConfigureOnATerminal, theServicesStatusLabelIsOneLineWithoutControlCharacters) {
    service.script({200, json{{"status_code", "105"},
                              {"status_label", "Expired\x1b[2J\x1b]0;owned\x07 token\r\nnext\tline\x7f\xc2\x9b" "1m"}}
                             .dump()});
    const ProcessRun run = configure(service.url("/get_parameters"), documents);
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find("status_label \"Expired[2J]0;owned token  next line1m\""), std::string::npos) << run.err;
    expectPlainLines(run.err);
}

TEST_F(ConfigureOnATerminal, theSummaryPrintsTheServicesTextsWithoutControlCharacters) {
    json answer = orvid::testing::sampleAnswer();
    answer["response_data"]["channel_params"]["main_color"]["corners_color"] = "#FF\x1b[5m0000\a";
    answer["response_data"]["products_params"]["02"]["active_languages"] = {"fra", "e\rng"};
    service.script({200, answer.dump()});
    const ProcessRun run = configure(service.url("/get_parameters"), documents);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("corners_color #FF[5m0000 "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("selfie languages: fra e ng\n"), std::string::npos) << run.out;
    expectPlainLines(run.out);
}

}  // namespace
