// `orvid` explains itself: every command's --help names each option the command takes, the
// top-level help names every option of every command, and usage errors are told apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"

namespace {

using orvid::testing::ChildOutcome;

// Runs `orvid ARGS` with standard output and standard error in pipes (so not a terminal).
ChildOutcome orvid(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {std::string(ORVID_BINARY_DIR) + "/bin/orvid"};
    argv.insert(argv.end(), args.begin(), args.end());
    return orvid::testing::runChild(argv);
}

// Counts newline characters, so a last line without a trailing '\n' is not counted: "a\nb" gives
// 1, "a\nb\n" gives 2.
std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

struct CommandOptions {
    std::string command;
    std::vector<std::string> options;
};

// These are the options of the commands that talk to the service; withService appends them.
const std::vector<std::string> kServiceOptions = {"--sandbox", "--url", "--token", "--bundle-id",
                                                  "--timeout"};

// Takes the list by value and appends to that copy: withService({"--json"}) gives "--json" and
// then the five service options, six in all.
std::vector<std::string> withService(std::vector<std::string> options) {
    options.insert(options.end(), kServiceOptions.begin(), kServiceOptions.end());
    return options;
}

// Every option each command accepts.
const std::vector<CommandOptions>& allCommands() {
    // This function-local static is built on the first call, after kServiceOptions, which it
    // copies through withService. read lists only --url and --token, not the whole service set.
    static const std::vector<CommandOptions> commands = {
        {"configure", withService({"--json"})},
        {"faces", {"--selfie"}},
        {"ocr", {"--blocks"}},
        {"read", {"--type", "--lang", "--url", "--token", "--images", "--step"}},
        {"scan", withService({"--type", "--lang", "--out", "--camera", "--realtime", "--verbose"})},
        {"selfie",
         withService({"--lang", "--photos", "--moves", "--out", "--camera", "--realtime", "--verbose"})},
        {"verify",
         withService({"--type", "--lang", "--moves", "--out", "--selfie", "--realtime", "--verbose"})},
        {"types", {"--json"}},
    };
    return commands;
}

TEST(HelpCommand, EveryCommandsHelpNamesEachOfItsOptionsOnStandardOutput) {
    for (const auto& command : allCommands()) {
        // Each literal is copied into a std::string so that it can be concatenated in the failure
        // messages.
        for (const std::string flag : {"--help", "-h"}) {
            const ChildOutcome run = orvid({command.command, flag});
            EXPECT_EQ(run.exitStatus, 0) << command.command << " " << flag << "\n" << run.err;
            EXPECT_EQ(run.err, "") << command.command;
            EXPECT_EQ(run.out.rfind("usage: orvid " + command.command, 0), 0u) << run.out;
            EXPECT_NE(run.out.find("Exit status"), std::string::npos) << run.out;
            // Two leading spaces and one trailing space match an option as it starts a line of the
            // listing, so an option that is only the beginning of a longer one is not matched by
            // it.
            for (const auto& option : command.options)
                EXPECT_NE(run.out.find("  " + option + " "), std::string::npos)
                    << command.command << ": " << option;
        }
    }
}

TEST(HelpCommand, HelpOfACommandIsThatCommandsHelp) {
    for (const auto& command : allCommands()) {
        const ChildOutcome asked = orvid({"help", command.command});
        EXPECT_EQ(asked.exitStatus, 0) << command.command << "\n" << asked.err;
        // The two outputs must be equal byte for byte, not merely both contain the options.
        EXPECT_EQ(asked.out, orvid({command.command, "--help"}).out) << command.command;
        // Asked among other arguments, the help comes from the command's own program: the same.
        EXPECT_EQ(asked.out, orvid({command.command, "--help", "-h"}).out) << command.command;
    }
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // Both errors are usage errors: exit status 2, nothing on standard output, and the whole of
    // standard error is the one given line.
    const std::vector<Case> cases = {
        {{"help", "frobnicate"}, "orvid: unknown command 'frobnicate' (orvid help lists the commands)\n"},
        {{"help", "scan", "read"}, "orvid: help takes one command (orvid help lists the commands)\n"},
    };
    for (const Case& c : cases) {
        const ChildOutcome run = orvid(c.args);
        EXPECT_EQ(run.exitStatus, 2) << c.args.back();
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.error);
    }
}

TEST(HelpCommand, TopLevelHelpListsEveryCommandEveryOptionAndTheExitStatus) {
    // All three spellings of top-level help must give a listing that passes every check below.
    for (const std::string flag : {"help", "--help", "-h"}) {
        const ChildOutcome run = orvid({flag});
        EXPECT_EQ(run.exitStatus, 0) << flag;
        for (const auto& command : allCommands()) {
            // The leading "\n  " requires the command name to begin an indented line, so a mention
            // of the name in running text does not count.
            EXPECT_NE(run.out.find("\n  " + command.command + " "), std::string::npos) << command.command;
            for (const auto& option : command.options)
                EXPECT_NE(run.out.find("  " + option + " "), std::string::npos) << option;
        }
        EXPECT_NE(run.out.find("--version"), std::string::npos);
        // The two spaces on either side are meant to match a row of the exit-status table, not a
        // digit inside other text.
        for (const std::string status : {"  0  ", "  1  ", "  2  "})
            EXPECT_NE(run.out.find(status), std::string::npos);
    }
}

// The project's version, then the versions of the libraries that read the pictures and faces.
TEST(HelpCommand, VersionNamesTheProjectAndTheLibrariesItIsBuiltWith) {
    const ChildOutcome run = orvid({"--version"});
    EXPECT_EQ(run.exitStatus, 0);
    // The version line must be followed immediately by the start of the library line; together
    // with the line count below, the output is exactly these two lines.
    EXPECT_EQ(run.out.rfind(std::string("orvid ") + ORVID_VERSION + "\nbuilt with Tesseract ", 0), 0u)
        << run.out;
    // Only a numeric major.minor is required for each library, with anything after it allowed;
    // Qt's major version is fixed at 6.
    EXPECT_TRUE(std::regex_search(run.out, std::regex("Tesseract [0-9]+\\.[0-9]+.*, OpenCV [0-9]+\\.[0-9]+.*"
                                                      ", dlib [0-9]+\\.[0-9]+.*, Qt 6\\.[0-9]+")))
        << run.out;
    EXPECT_EQ(lineCount(run.out), 2u);
}

TEST(HelpCommand, TypesListsTheCodesWithTheirSidesAndReaders) {
    // Without a stored configuration: one line says so, then what the readers know.
    const orvid::testing::TemporaryFolder documents("orvid-types");
    // ORVID_DOCUMENTS_DIR points at a new, empty temporary folder, so no stored configuration can
    // be found.
    const ChildOutcome run = orvid::testing::runChild(
        {std::string(ORVID_BINARY_DIR) + "/bin/orvid", "types"},
        orvid::testing::ChildOptions().set("ORVID_DOCUMENTS_DIR", documents.string()));
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out.rfind("no stored configuration (orvid configure loads one)\n"
                            "document types the readers know:\n",
                            0),
              0u)
        << run.out;
    EXPECT_EQ(run.err, "");
    // Listing the types must not create this entry in the documents folder.
    EXPECT_FALSE(std::filesystem::exists(documents.path() / "3f9d2c71a04be85e6c1f7a2d9b30e4c8"));
    // A code is one or more two-digit side codes followed by a lower-case country code; each side
    // is then described after the padded code.
    EXPECT_NE(
        run.out.find(
            "  0102mar   side 01: Moroccan identity card front; side 02: Moroccan identity card back\n"),
        std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("  03mar     side 03: machine-readable zone (P)\n"), std::string::npos) << run.out;
    // A side no reader serves makes no code: the French card is read from its front alone.
    EXPECT_NE(run.out.find("  01fra "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("0102fra"), std::string::npos) << run.out;
    // Any extra argument makes types a usage error, with exit status 2.
    EXPECT_EQ(orvid({"types", "extra"}).exitStatus, 2);
}

TEST(HelpCommand, UsageErrorsExitTwoWithTheProblemFirst) {
    struct Case {
        std::vector<std::string> args;
        std::string firstLine;
        std::size_t lines;
    };
    // lines counts the lines of standard error: 1 for a one-line error, 2 for configure and 3 for
    // scan, which add their usage after the problem.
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
        // A number followed by anything else is no number, as --timeout has it.
        {{"read", "--type", "0102mar", "--step", "0", "x.png"},
         "orvid read: --step takes a whole number of at least 1",
         1},
        {{"read", "--type", "0102mar", "--step", "1x", "x.png"},
         "orvid read: --step takes a whole number of at least 1",
         1},
        {{"read", "--type", "0102mar", "--step", "2 junk", "x.png"},
         "orvid read: --step takes a whole number of at least 1",
         1},
        // An empty folder name wrote nothing and exited 0.
        {{"read", "--type", "0102mar", "--images", "", "x.png"}, "orvid read: --images needs a folder", 1},
        // With a stored configuration or without one (read with none here).
        {{"read", "--type", "0102mar", "--lang", "xyz", "x.png"},
         "orvid read: --lang takes fra, ara or eng",
         1},
        {{"configure", "--timeout", "30s"},
         "orvid configure: --timeout takes a number of seconds from 1 to 600",
         2},
        {{"configure", "--timeout", " 30"},
         "orvid configure: --timeout takes a number of seconds from 1 to 600",
         2},
        // An option's value that looks like help is a value, not a request for help.
        {{"read", "--type", "--help"},
         "usage: orvid read --type CODE [--lang LANG] [--url URL] [--token TOKEN] "
         "[--images DIR] [--step N] FILE...",
         1},
    };
    for (const Case& c : cases) {
        const ChildOutcome run = orvid(c.args);
        // The label used in the failure messages needs a fallback because the first case has no
        // arguments, and back() on an empty vector is undefined.
        const std::string label = c.args.empty() ? "(none)" : c.args.back();
        EXPECT_EQ(run.exitStatus, 2) << label;
        EXPECT_EQ(run.out, "") << label;
        // Only the first line is compared. When there is no newline, find returns npos and substr
        // takes the whole string.
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.firstLine) << label;
        EXPECT_EQ(lineCount(run.err), c.lines) << run.err;
    }
}

TEST(HelpCommand, ScanAndVerifyRefuseATypeCodeOfTheWrongShapeAsReadDoes) {
    const std::string shape =
        "side codes of two digits each, then a country code of lower-case letters "
        "(for example 0102mar, 03fra)";
    const std::string picture = std::string(ORVID_SOURCE_DIR) + "/tests/data/pipeline/fra-id-card.jpg";
    struct Case {
        std::string type;
        std::string problem;
    };
    const std::vector<Case> cases = {
        {"mar", "unknown document type 'mar': " + shape},
        {"102mar", "unknown document type '102mar': " + shape},
        {"0102MAR", "unknown document type '0102MAR': " + shape},
        {"0102", "unknown document type '0102': " + shape},
        {"0102mar7", "unknown document type '0102mar7': " + shape},
        {"", "--type is required"},
    };
    for (const std::string command : {"scan", "verify"}) {
        for (const Case& c : cases) {
            // The file does not exist. Exit status 2 rather than 1 therefore shows that the type
            // is checked before any file is opened.
            std::vector<std::string> args = {command, "--type", c.type, "/nonexistent.png"};
            // verify also needs a selfie, and this picture exists, so the type is the only fault.
            if (command == "verify") args.insert(args.end(), {"--selfie", picture});
            const ChildOutcome run = orvid(args);
            EXPECT_EQ(run.exitStatus, 2) << command << " " << c.type;
            EXPECT_TRUE(run.out.empty()) << run.out;
            EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "orvid " + command + ": " + c.problem)
                << run.err;
        }
        // A code of the right shape goes on to the files: one that cannot be read is a failure.
        std::vector<std::string> args = {command, "--type", "0102mar", "/nonexistent.png"};
        if (command == "verify") args.insert(args.end(), {"--selfie", picture});
        const ChildOutcome run = orvid(args);
        EXPECT_EQ(run.exitStatus, 1) << command;
        EXPECT_EQ(run.err, "orvid " + command + (command == "verify" ? ": document" : "") +
                               ": cannot read '/nonexistent.png': no such file\n");
    }
}

}  // namespace
