/*
 * Runs a child program through posix_spawn with no shell. The parent reads the child's standard
 * output from a pipe until end of file and then waits for the exit status. The child's standard
 * error goes to a file and its standard input reads /dev/null. forEachInParallel spreads indexed
 * tasks over a few threads that share one counter.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace orvid::mrzbb {

namespace {

// Copies our environment, leaving out every name that `additions` sets, then appends the
// additions, so each name occurs once and carries the added value.
std::vector<std::string> environmentWith(const std::map<std::string, std::string>& additions) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        const std::string name = text.substr(0, text.find('='));
        if (!additions.count(name)) entries.push_back(text);
    }
    for (const auto& [name, value] : additions) entries.push_back(name + "=" + value);
    return entries;
}

// The pointers point into the strings' own buffers, so `texts` must outlive them and must not
// change. The trailing null ends the array, as exec-style calls require.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& errorFile,
                         const std::map<std::string, std::string>& environment) {
    ProcessResult result;
    if (argv.empty()) return result;
    int pipeEnds[2];
    // Both ends close on exec, while the dup2 copy onto standard output does not. The child
    // therefore keeps only that copy, and children started by other threads inherit neither end.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return result;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.empty() ? "/dev/null" : errorFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    std::vector<std::string> args = argv;
    std::vector<std::string> env = environmentWith(environment);
    auto argPointers = pointersTo(args);
    auto envPointers = pointersTo(env);
    pid_t pid = 0;
    // posix_spawn takes args[0] as a path with no PATH search and returns an error number rather
    // than setting errno.
    const int spawned = ::posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        // On failure the message goes in `output`, and exitCode stays -1.
        result.output = std::string("cannot start ") + args[0] + ": " + std::strerror(spawned);
        return result;
    }

    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (count > 0) {
            result.output.append(buffer, static_cast<std::size_t>(count));
        } else if (count == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal leaves exitCode at -1.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

// Each worker takes the next index from the shared atomic counter, so every index runs exactly
// once. There are min(jobs, count) threads, but at least one, so a count of 0 starts one thread
// that does nothing. `task` must bear concurrent calls.
void forEachInParallel(int count, int jobs, const std::function<void(int)>& task) {
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < std::max(1, std::min(jobs, count)); ++i)
        workers.emplace_back([&] {
            for (int index = next++; index < count; index = next++) task(index);
        });
    for (auto& worker : workers) worker.join();
}

}  // namespace orvid::mrzbb
