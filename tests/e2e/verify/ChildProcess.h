#pragma once
#include <chrono>
#include <string>
#include <vector>

namespace orvid::testing {

// How a program run as a child process ended.
struct ChildOutcome {
    bool started = false;
    bool timedOut = false;  // killed when its time ran out
    int exitStatus = -1;    // the exit status, or -1 when a signal ended it
    std::string out;        // what it wrote on standard output
    std::string err;        // and on standard error
};

// Runs the program with the arguments (argv[0] is the program's path), its output kept in files of
// the folder, and waits for it; a program still running when the time is up is killed.
ChildOutcome runChild(const std::vector<std::string>& argv, const std::string& outputFolder,
                      std::chrono::seconds timeout);

}  // namespace orvid::testing
