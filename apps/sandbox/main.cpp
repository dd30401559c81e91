// orvid-sandbox: a local stand-in for the remote verification service.
#include <pthread.h>

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "SandboxServer.h"
#include "WholeNumber.h"

#ifndef ORVID_VERSION
#define ORVID_VERSION "unknown"
#endif

namespace {

int usage(std::ostream& out, int status) {
    out << "usage: orvid-sandbox [--port N] [--host ADDRESS] [--parameters FILE]\n"
           "  --port N           port to listen on (default 8080; 0 picks a free one)\n"
           "  --host ADDRESS     address to listen on (default 127.0.0.1)\n"
           "  --parameters FILE  parameters answer to serve (default: the bundled one)\n"
           "  -h, --help         this help\n"
           "  --version          the program's version\n"
           "The first line printed is \"listening HOST:PORT\". Stops on SIGINT or SIGTERM.\n";
    return status;
}

bool parsePort(const std::string& text, int& port) {
    const auto value = orvid::programs::wholeNumber(text, 0, 65535);
    if (value) port = static_cast<int>(*value);
    return value.has_value();
}

}  // namespace

int main(int argc, char** argv) {
    orvid::sandbox::SandboxServer::Options options;
    options.port = 8080;
    options.ownTimestamp = true;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") return usage(std::cout, 0);
        if (arg == "--version") {
            std::cout << "orvid-sandbox " << ORVID_VERSION << "\n";
            return 0;
        }
        if (i + 1 >= args.size()) {
            std::cerr << "orvid-sandbox: " << arg << " needs a value\n";
            return usage(std::cerr, 2);
        }
        const std::string& value = args[++i];
        if (arg == "--port") {
            if (!parsePort(value, options.port)) {
                std::cerr << "orvid-sandbox: not a port: " << value << "\n";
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
        return 1;
    }
    std::cout << "listening " << options.host << ":" << server.port() << std::endl;

    int received = 0;
    sigwait(&stopSignals, &received);
    server.stop();
    return 0;
}
