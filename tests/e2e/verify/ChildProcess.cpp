/*
 * Runs a program as a child process: fork, then in the child point standard output and error at
 * two files in the given folder and exec. The parent polls every 100 ms until the child ends or
 * the timeout passes, killing it then, and reads both files back into the outcome.
 */
#include "ChildProcess.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace orvid::testing {

namespace {

std::string readWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Only async-signal-safe calls between fork and exec: the parent runs threads (the sandbox's).
[[noreturn]] void becomeProgram(char* const* argv, const char* outPath, const char* errPath) {
    const int out = open(outPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A file that cannot be opened or duplicated ends the child with status 127, as a failed execv
    // does below.
    if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) _exit(127);
    execv(argv[0], argv);
    _exit(127);
}

}  // namespace

ChildOutcome runChild(const std::vector<std::string>& argv, const std::string& outputFolder,
                      std::chrono::seconds timeout) {
    // execv needs a null-terminated array of char pointers; these point into the caller's strings.
    std::vector<char*> pointers;
    for (const auto& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
    pointers.push_back(nullptr);
    const std::string outPath = outputFolder + "/stdout.txt";
    const std::string errPath = outputFolder + "/stderr.txt";

    ChildOutcome outcome;
    const pid_t pid = fork();
    if (pid < 0) return outcome;
    if (pid == 0) becomeProgram(pointers.data(), outPath.c_str(), errPath.c_str());
    outcome.started = true;

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
        // WNOHANG polls without blocking, so the deadline is checked between waits.
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) break;
        // EINTR retries; any other error returns without output, exitStatus still -1.
        if (ended < 0 && errno != EINTR) return outcome;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Reaps the killed child, leaving no zombie.
            waitpid(pid, &status, 0);
            outcome.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
    outcome.out = readWhole(outPath);
    outcome.err = readWhole(errPath);
    return outcome;
}

}  // namespace orvid::testing
