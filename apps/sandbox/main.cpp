// orvid-sandbox: a local stand-in for the remote verification service.
#include <pthread.h>

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "SandboxServer.h"
#include "StandardOutput.h"
#include "WholeNumber.h"

#ifndef ORVID_VERSION
// Fallback for builds that do not define the version; it is what --version prints.
#define ORVID_VERSION "unknown"
#endif

namespace {

constexpr const char* kProgram = "orvid-sandbox";

// Returns the status it is given, so callers can print the help and exit in one return. The limits
// come from a default-built Options, so the text follows its defaults. The shift by 20 turns bytes
// into whole MiB, rounding down: 3145728 >> 20 gives 3.
int usage(std::ostream& out, int status) {
    const orvid::sandbox::SandboxServer::Options bounds;
    out << "usage: orvid-sandbox [--port N] [--host ADDRESS] [--parameters FILE]\n"
           "  --port N           port to listen on (default 8080; 0 picks a free one)\n"
           "  --host ADDRESS     address to listen on (default 127.0.0.1)\n"
           "  --parameters FILE  parameters answer to serve (default: the bundled one)\n"
           "  -h, --help         this help\n"
           "  --version          the program's version\n"
           "The first line printed is \"listening HOST:PORT\". Stops on SIGINT or SIGTERM.\n"
        << "It keeps the requests it receives (GET /_received): the last " << bounds.maxKept << ", at most "
        << (bounds.maxRequestBytesKept >> 20)
        << " MiB of each one\n"
           "(its body's start, or its parts with their names and headers; the rest is counted, not kept)\n"
           "and "
        << (bounds.maxBytesKept >> 20) << " MiB in all, the oldest forgotten first.\n";
    return status;
}

bool parsePort(const std::string& text, int& port) {
    // Accepts 0 to 65535. On rejection, port keeps its earlier value and false is returned.
    const auto value = orvid::programs::wholeNumber(text, 0, 65535);
    if (value) port = static_cast<int>(*value);
    return value.has_value();
}

// Nothing when the options ask the program to serve; otherwise the exit status, after what was
// asked (the help, the version) or why not.
std::optional<int> readOptions(const std::vector<std::string>& args,
                               orvid::sandbox::SandboxServer::Options& options) {
    // Options are read left to right, and a later one overrides an earlier one: "--port 1 --port
    // 2" serves on 2. Help and version act at once, wherever they appear.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") return usage(std::cout, 0);
        if (arg == "--version") {
            std::cout << "orvid-sandbox " << ORVID_VERSION << "\n";
            return 0;
        }
        // Any other option needs a following argument, checked before its name is. So an unknown
        // option given last, such as "--x", reports "needs a value".
        if (i + 1 >= args.size()) {
            std::cerr << "orvid-sandbox: " << arg << " needs a value\n";
            return usage(std::cerr, 2);
        }
        const std::string& value = args[++i];
        if (arg == "--port") {
            if (!parsePort(value, options.port)) {
                std::cerr << "orvid-sandbox: not a port: " << value << "\n";
                // A bad port exits with status 2, like other mistakes, but without printing the
                // usage text.
                return 2;
            }
        } else if (arg == "--host") {
            options.host = value;
        } else if (arg == "--parameters") {
            options.parametersFile = value;
        } else {
            std::cerr << "orvid-sandbox: unknown option " << arg << "\n";
            return usage(std::cerr, 2);
        }
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    orvid::programs::StandardOutput output;
    orvid::sandbox::SandboxServer::Options options;
    // The port default is set here, not taken from Options.
    options.port = 8080;
    options.ownTimestamp = true;
    if (const auto status = readOptions({argv + 1, argv + argc}, options))
        return output.checkedStatus(kProgram, *status);

    // The server's threads inherit this mask, so only sigwait below sees the stop signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    orvid::sandbox::SandboxServer server(options);
    std::string error;
    if (!server.start(&error)) {
        std::cerr << "orvid-sandbox: " << error << "\n";
        return output.checkedStatus(kProgram, 1);
    }
    // port() gives the port actually bound, which differs from options.port when 0 was asked.
    // std::endl flushes, so a process reading the pipe sees the line at once.
    std::cout << "listening " << options.host << ":" << server.port() << std::endl;
    // Whoever started it learns its port from that line: without it, nobody can reach it.
    if (const int status = output.checkedStatus(kProgram, 0); status != 0) return status;

    int received = 0;
    // Blocks until SIGINT or SIGTERM arrives. Which of the two it was is stored in received but
    // not used.
    sigwait(&stopSignals, &received);
    server.stop();
    return output.checkedStatus(kProgram, 0);
}
