#include "support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace orvid::testing {

namespace {

using Clock = std::chrono::steady_clock;

// A file descriptor closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&& other) noexcept {
        reset();
        fd_ = other.fd_;
        other.fd_ = -1;
        return *this;
    }

    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// Where the parent reads one of the child's outputs, and the end the child writes to.
struct OutputChannel {
    Descriptor reading;
    Descriptor writing;
};

// Close-on-exec on both ends, so that no other child started meanwhile keeps a pipe open.
bool openPipe(OutputChannel& channel) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    channel.reading = Descriptor(ends[0]);
    channel.writing = Descriptor(ends[1]);
    return true;
}

bool openTerminal(OutputChannel& channel) {
    channel.reading = Descriptor(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    char name[128];
    if (channel.reading.get() < 0 || ::grantpt(channel.reading.get()) != 0 ||
        ::unlockpt(channel.reading.get()) != 0 || ::ptsname_r(channel.reading.get(), name, sizeof name) != 0)
        return false;
    channel.writing = Descriptor(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    return channel.writing.get() >= 0;
}

std::vector<std::string> environmentWith(const std::map<std::string, std::optional<std::string>>& changes) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        if (!changes.count(text.substr(0, text.find('=')))) entries.push_back(text);
    }
    for (const auto& [name, value] : changes)
        if (value) entries.push_back(name + "=" + *value);
    return entries;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// posix_spawn rather than fork: nothing of the parent's other threads runs in the child.
int spawn(std::vector<std::string> argv, const ChildOptions& options, OutputChannel& out, OutputChannel& err,
          pid_t& pid) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(
        &actions, options.outputDescriptor >= 0 ? options.outputDescriptor : out.writing.get(),
        STDOUT_FILENO);
    if (options.errorFile.empty())
        posix_spawn_file_actions_adddup2(&actions, err.writing.get(), STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.errorFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!options.workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder.c_str());
    std::vector<std::string> environment = environmentWith(options.environment);
    const auto argPointers = pointersTo(argv);
    const auto envPointers = pointersTo(environment);
    const int failed =
        ::posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, argPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed;
}

// Reads what the child writes until it closes both outputs, or until the deadline, when it is
// killed. Both are read as they come, so that a full pipe never stops the child.
void collectOutputs(pid_t pid, OutputChannel& out, OutputChannel& err,
                    std::optional<Clock::time_point> deadline, ChildOutcome& outcome) {
    struct Stream {
        int fd;
        std::string* into;
    };
    std::vector<Stream> open;
    if (out.reading.get() >= 0) open.push_back({out.reading.get(), &outcome.out});
    if (err.reading.get() >= 0) open.push_back({err.reading.get(), &outcome.err});
    while (!open.empty()) {
        int wait = -1;
        if (deadline) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            if (left <= 0) {
                ::kill(pid, SIGKILL);
                outcome.timedOut = true;
                return;
            }
            wait = static_cast<int>(std::min<long long>(left, 1000));
        }
        std::vector<pollfd> polled;
        for (const Stream& stream : open) polled.push_back({stream.fd, POLLIN, 0});
        if (::poll(polled.data(), polled.size(), wait) < 0 && errno != EINTR) return;
        for (std::size_t i = polled.size(); i-- > 0;) {
            if (!polled[i].revents) continue;
            char buffer[4096];
            const ssize_t count = ::read(polled[i].fd, buffer, sizeof buffer);
            if (count > 0) open[i].into->append(buffer, static_cast<std::size_t>(count));
            else if (count == 0 || errno != EINTR)  // a terminal whose other end is closed says EIO
                open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

// Waits for the child's end and records how it ended and the most memory it held.
void collectEnd(pid_t pid, ChildOutcome& outcome) {
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR) return;
    outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    outcome.peakResidentKb = usage.ru_maxrss;
}

}  // namespace

ChildOutcome runChild(const std::vector<std::string>& argv, const ChildOptions& options) {
    ChildOutcome outcome;
    const auto started = Clock::now();
    OutputChannel out, err;
    const bool errorCaptured = options.errorFile.empty();
    const bool outputCaptured = options.outputDescriptor < 0;
    if (argv.empty() || (outputCaptured && !openPipe(out)) ||
        (errorCaptured && !(options.errorOnTerminal ? openTerminal(err) : openPipe(err)))) {
        outcome.startProblem = argv.empty() ? "no program" : std::string("no pipe: ") + std::strerror(errno);
        return outcome;
    }
    pid_t pid = 0;
    if (const int failed = spawn(argv, options, out, err, pid)) {
        outcome.startProblem = "cannot start " + argv[0] + ": " + std::strerror(failed);
        return outcome;
    }
    outcome.started = true;
    // Only the child holds the writing ends now: their closing is its end of output.
    out.writing.reset();
    err.writing.reset();
    std::optional<Clock::time_point> deadline;
    if (options.timeout) deadline = started + *options.timeout;
    collectOutputs(pid, out, err, deadline, outcome);
    collectEnd(pid, outcome);
    outcome.took = Clock::now() - started;
    return outcome;
}

}  // namespace orvid::testing
