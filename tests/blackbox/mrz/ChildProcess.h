#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orvid::mrzbb {

struct ProcessResult {
    int exitCode = -1;   // -1 when it could not start or was ended by a signal
    std::string output;  // what it wrote to its standard output
};

// Runs a program with the given arguments (no shell: nothing in them is interpreted), its
// standard error sent to `errorFile` ("" discards it) and `environment` added to ours. Waits.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& errorFile = "",
                         const std::map<std::string, std::string>& environment = {});

// Calls task(0) ... task(count - 1), at most `jobs` at a time, each on a thread of its own.
void forEachInParallel(int count, int jobs, const std::function<void(int)>& task);

}  // namespace orvid::mrzbb
