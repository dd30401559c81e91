#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orvid::http {

// What came back from one POST. `transportError` is non-empty when no answer arrived (refused
// connection, time-out, unsupported address); `status` and `body` are then meaningless.
struct Response {
    std::string transportError;
    long status = 0;
    std::string body;
    bool ok() const { return transportError.empty(); }
};

using Completion = std::function<void(Response)>;

// True for an absolute http:// or https:// address with a host; everything else is refused.
bool isAllowedUrl(const std::string& url);

// Encodes a value for application/x-www-form-urlencoded (RFC 3986 unreserved kept, the rest %XX).
std::string formEncode(const std::string& value);

// Posts asynchronously; the completion runs once on a network thread, never on the caller's.
// Only http and https are accepted (also across redirects); a refused address completes with a
// transport error. No headers are added besides the ones given.
void post(const std::string& url, std::string body, std::vector<std::string> headers, Completion completion,
          std::chrono::seconds timeout = std::chrono::seconds(60));

// Waits until every request started by post has completed (tests and host shutdown).
void waitForAll();

}  // namespace orvid::http
