#pragma once
#include <string>

namespace orvid::platform {

// The rule for addresses the remote service hands out (the parameters address and the upload and
// matching addresses of its answer). They receive the access token and the document data, so
// they must be https; plain http is left to loopback hosts, where the sandbox runs. Addresses the
// host or the library itself give are not judged by it.
class ReceivedAddress {
public:
    // True for an https address, or an http address whose host is 127.0.0.0/8, ::1 or localhost.
    static bool isSafe(const std::string& url);

    // The address's host for a message, "" when it has none: never the whole address, whose
    // path or query may carry what a log must not show.
    static std::string hostOf(const std::string& url);

    // True when the host is a loopback name or address.
    static bool isLoopbackHost(const std::string& host);
};

}  // namespace orvid::platform
