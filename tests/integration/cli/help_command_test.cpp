// `orvid` explains itself: every command's --help names each option the command takes, the
// top-level help names every option of every command, and usage errors are told apart.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct ProcessRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    close(fd);
    return text;
}

// Runs `orvid ARGS` with standard output and standard error in pipes (so not a terminal).
ProcessRun orvid(const std::vector<std::string>& args) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
        std::vector<std::string> all = {std::string(ORVID_BINARY_DIR) + "/bin/orvid"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& arg : all) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    ProcessRun run;
    // The help is far smaller than a pipe's buffer: reading one pipe to its end first cannot block.
    run.out = readAll(out[0]);
    run.err = readAll(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::size_t lineCount(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

struct CommandOptions {
    std::string command;
    std::vector<std::string> options;
};

const std::vector<std::string> kServiceOptions = {"--sandbox", "--url", "--token", "--bundle-id", "--timeout"};

std::vector<std::string> withService(std::vector<std::string> options) {
    options.insert(options.end(), kServiceOptions.begin(), kServiceOptions.end());
    return options;
}

// Every option each command accepts.
const std::vector<CommandOptions>& allCommands() {
    static const std::vector<CommandOptions> commands = {
        {"configure", withService({"--json"})},
        {"faces", {"--selfie"}},
        {"ocr", {"--blocks"}},
        {"read", {"--type", "--lang", "--url", "--token", "--images", "--step"}},
        {"scan", withService({"--type", "--lang", "--out", "--camera"})},
        {"selfie", withService({"--lang", "--photos", "--moves", "--out", "--camera"})},
        {"verify", withService({"--type", "--lang", "--moves", "--out", "--selfie"})},
        {"types", {}},
    };
    return commands;
}

TEST(HelpCommand, EveryCommandsHelpNamesEachOfItsOptionsOnStandardOutput) {
    for (const auto& command : allCommands()) {
        for (const std::string flag : {"--help", "-h"}) {
            const ProcessRun run = orvid({command.command, flag});
            EXPECT_EQ(run.status, 0) << command.command << " " << flag << "\n" << run.err;
            EXPECT_EQ(run.err, "") << command.command;
            EXPECT_EQ(run.out.rfind("usage: orvid " + command.command, 0), 0u) << run.out;
            EXPECT_NE(run.out.find("Exit status"), std::string::npos) << run.out;
            for (const auto& option : command.options)
                EXPECT_NE(run.out.find("  " + option + " "), std::string::npos) << command.command << ": " << option;
        }
    }
}

TEST(HelpCommand, TopLevelHelpListsEveryCommandEveryOptionAndTheExitStatus) {
    for (const std::string flag : {"help", "--help", "-h"}) {
        const ProcessRun run = orvid({flag});
        EXPECT_EQ(run.status, 0) << flag;
        for (const auto& command : allCommands()) {
            EXPECT_NE(run.out.find("\n  " + command.command + " "), std::string::npos) << command.command;
            for (const auto& option : command.options)
                EXPECT_NE(run.out.find("  " + option + " "), std::string::npos) << option;
        }
        EXPECT_NE(run.out.find("--version"), std::string::npos);
        for (const std::string status : {"  0  ", "  1  ", "  2  "}) EXPECT_NE(run.out.find(status), std::string::npos);
    }
}

TEST(HelpCommand, VersionIsTheProjectsOwn) {
    const ProcessRun run = orvid({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string("orvid ") + ORVID_VERSION + "\n");
}

TEST(HelpCommand, TypesListsTheCodesWithTheirSidesAndReaders) {
    const ProcessRun run = orvid({"types"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("  0102mar   side 01: Moroccan identity card front; side 02: Moroccan identity card back\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("  03mar     side 03: machine-readable zone (P)\n"), std::string::npos) << run.out;
    // A side no reader serves makes no code: the French card is read from its front alone.
    EXPECT_NE(run.out.find("  01fra "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("0102fra"), std::string::npos) << run.out;
    EXPECT_EQ(orvid({"types", "extra"}).status, 2);
}

TEST(HelpCommand, UsageErrorsExitTwoWithTheProblemFirst) {
    struct Case {
        std::vector<std::string> args;
        std::string firstLine;
        std::size_t lines;
    };
    const std::vector<Case> cases = {
        {{}, "orvid: give a command (orvid help lists the commands)", 1},
        {{"frobnicate"}, "orvid: unknown command 'frobnicate' (orvid help lists the commands)", 1},
        {{"--frobnicate"}, "orvid: unknown option '--frobnicate' (orvid help lists the commands)", 1},
        // The commands on files say it in one line; those with many options add their usage.
        {{"read", "--frobnicate"}, "orvid read: unknown option '--frobnicate'", 1},
        {{"ocr", "--frobnicate", "x.png"}, "orvid ocr: unknown option '--frobnicate'", 1},
        {{"faces", "--frobnicate"}, "orvid faces: unknown option '--frobnicate'", 1},
        {{"configure", "--frobnicate"}, "orvid configure: unknown option '--frobnicate'", 2},
        {{"scan", "--frobnicate"}, "orvid scan: unknown option '--frobnicate'", 3},
        {{"read", "--type"}, "orvid read: --type needs a value", 1},
        {{"read", "--type", "0102mar", "--step", "0", "x.png"}, "orvid read: --step takes a whole number of at least 1", 1},
        // An option's value that looks like help is a value, not a request for help.
        {{"read", "--type", "--help"}, "usage: orvid read --type CODE [--lang LANG] [--url URL] [--token TOKEN] "
                                       "[--images DIR] [--step N] FILE...", 1},
    };
    for (const Case& c : cases) {
        const ProcessRun run = orvid(c.args);
        const std::string label = c.args.empty() ? "(none)" : c.args.back();
        EXPECT_EQ(run.status, 2) << label;
        EXPECT_EQ(run.out, "") << label;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.firstLine) << label;
        EXPECT_EQ(lineCount(run.err), c.lines) << run.err;
    }
}

}  // namespace
