#pragma once
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvid::testing {

// How to run a program as a child process. Its standard input is always empty.
struct ChildOptions {
    // Variables set (a value) or removed (nothing) in the child; the rest of ours is kept.
    std::map<std::string, std::optional<std::string>> environment;
    // Standard output goes to this descriptor of ours (a file or a pipe the test opened: /dev/full,
    // a pipe whose reader is gone) instead of ChildOutcome::out; -1 for ChildOutcome::out. One of
    // the two outputs is read at least: the time limit is kept while one is.
    int outputDescriptor = -1;
    // Standard error goes into this file instead of ChildOutcome::err ("/dev/null" discards it).
    std::string errorFile;
    // Standard error is a terminal (a pseudo-terminal read into `err`, its line ends as "\r\n").
    bool errorOnTerminal = false;
    // A program still running when the time is up is killed; without one it is waited for.
    std::optional<std::chrono::milliseconds> timeout;
    // The child's working folder; ours when empty.
    std::string workingFolder;

    ChildOptions& set(const std::string& name, const std::string& value) {
        environment[name] = value;
        return *this;
    }
    ChildOptions& remove(const std::string& name) {
        environment[name] = std::nullopt;
        return *this;
    }
    ChildOptions& outputTo(int descriptor) {
        outputDescriptor = descriptor;
        return *this;
    }
    ChildOptions& errorInto(const std::string& file) {
        errorFile = file;
        return *this;
    }
    ChildOptions& errorToTerminal() {
        errorOnTerminal = true;
        return *this;
    }
    ChildOptions& killAfter(std::chrono::milliseconds time) {
        timeout = time;
        return *this;
    }
    ChildOptions& workIn(const std::string& folder) {
        workingFolder = folder;
        return *this;
    }
};

// How a program run as a child process ended.
struct ChildOutcome {
    bool started = false;
    bool timedOut = false;    // killed when its time ran out
    int exitStatus = -1;      // the exit status, or -1 when it did not start or a signal ended it
    int signal = 0;           // the signal that ended it, if one did
    long peakResidentKb = 0;  // the most memory it held at once
    std::string out;          // what it wrote on standard output
    std::string err;          // and on standard error, unless that went to a file
    std::chrono::steady_clock::duration took{};
    std::string startProblem;  // why it did not start
};

// Runs the program (argv[0] is its path; no shell: nothing in the arguments is interpreted) and
// waits for it. Safe to call from a process that runs other threads, and from several at once.
ChildOutcome runChild(const std::vector<std::string>& argv, const ChildOptions& options = {});

}  // namespace orvid::testing
