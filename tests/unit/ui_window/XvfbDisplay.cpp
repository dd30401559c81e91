/*
 * Starts Xvfb as a child process and learns its display number through a pipe that the server
 * writes to once it accepts connections. The constructor walks through the steps in order: find
 * the binary, make the pipe, fork, then read the number. Any failed step sets problem_ and returns
 * early. After a failure pid_ is left at -1 or cleared by stop(), so running() reports false.
 */
#include "XvfbDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

namespace orvid::test {
namespace {

// Searches PATH in order and returns the first executable match, or "" if there is none. An unset
// PATH falls back to /usr/bin:/bin, and an empty entry stands for the current directory.
std::string findOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

// Reads what the server writes on the pipe up to its newline, for at most ten seconds.
std::string readLine(int fd) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd waiting{fd, POLLIN, 0};
        // A timeout, poll error or end of file stops the loop, and whatever was read so far is
        // returned, possibly with no newline.
        if (poll(&waiting, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[32];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        line.append(buffer, static_cast<std::size_t>(got));
    }
    return line;
}

}  // namespace

XvfbDisplay::XvfbDisplay(int width, int height) {
    const std::string program = findOnPath("Xvfb");
    if (program.empty()) {
        problem_ = "Xvfb is not installed (Debian package xvfb, which scripts/install-deps installs)";
        return;
    }
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        problem_ = "no pipe for Xvfb";
        return;
    }
    // -displayfd: the server takes the first free display number and writes it there once it
    // accepts connections.
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = std::to_string(pipeFds[1]);
    std::vector<std::string> args = {program, "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        // The child gets SIGTERM if the test program dies. The getppid check covers a parent that
        // died before prctl took effect.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(1);
        // Clears close-on-exec on the write end only, so Xvfb inherits that end of the pipe.
        fcntl(pipeFds[1], F_SETFD, 0);
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, 0);
        dup2(devNull, 1);
        dup2(devNull, 2);
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent must drop its own write end so that an Xvfb that exits yields end of file instead
    // of the full ten-second wait.
    close(pipeFds[1]);
    if (child < 0) {
        close(pipeFds[0]);
        problem_ = "could not start Xvfb";
        return;
    }
    pid_ = child;
    const std::string number = readLine(pipeFds[0]);
    close(pipeFds[0]);
    // Accepts only digits and newlines; for example "7\n" becomes ":7".
    if (number.empty() || number.find_first_not_of("0123456789\n") != std::string::npos) {
        stop();
        problem_ = "Xvfb did not start";
        return;
    }
    name_ = ":" + number.substr(0, number.find('\n'));
}

XvfbDisplay::~XvfbDisplay() { stop(); }

void XvfbDisplay::stop() {
    // Returns early if no server is running, so a second call (main's, then the destructor's) does
    // nothing.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

}  // namespace orvid::test
