#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvid::http {

// The largest answer body accepted unless the host or the request says otherwise: parameters and
// matching answers are a few kilobytes, so 4 MiB leaves room while keeping a hostile service from
// filling memory.
constexpr std::size_t kDefaultMaxBodyBytes = 4 * 1024 * 1024;

// What came back from one POST. `transportError` is non-empty when no answer arrived (refused
// connection, time-out, unsupported address); `status` and `body` are then meaningless.
// `bodyTooLarge` marks an answer whose body outgrew the request's limit: its transfer was stopped
// and `body` is empty, so a caller judges it as it judges an answer it cannot read.
// `deadline` is when the request's time-out runs out: reading the answer counts against it too.
struct Response {
    std::string transportError;
    long status = 0;
    std::string body;
    bool bodyTooLarge = false;
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    bool ok() const { return transportError.empty(); }
};

using Completion = std::function<void(Response)>;

// The scheme (lower case) and host of an address as the transfer will read them; a bracketed IPv6
// host keeps its brackets. Nothing when the address does not parse or names no scheme.
struct UrlParts {
    std::string scheme;
    std::string host;
};
std::optional<UrlParts> parseUrl(const std::string& url);

// True for an absolute http:// or https:// address with a host; everything else is refused.
bool isAllowedUrl(const std::string& url);

// Encodes a value for application/x-www-form-urlencoded (RFC 3986 unreserved kept, the rest %XX).
std::string formEncode(const std::string& value);

// The process-wide answer size limit used by requests that give none (kDefaultMaxBodyBytes until
// the host sets another; 0 restores the default). Safe from any thread.
std::size_t maxBodyBytes();
void setMaxBodyBytes(std::size_t bytes);

// Posts asynchronously; the completion runs once on a network thread, never on the caller's.
// Only http and https are accepted (also across redirects; an https address is never redirected
// to plain http); a refused address completes with a transport error. No headers are added
// besides the ones given. The whole exchange ends within `timeout`, however slowly the answer
// drips in; an answer body longer than `maxBody` (the process-wide limit when not given) stops
// the transfer and completes with `bodyTooLarge`.
void post(const std::string& url, std::string body, std::vector<std::string> headers, Completion completion,
          std::chrono::seconds timeout = std::chrono::seconds(60),
          std::optional<std::size_t> maxBody = std::nullopt);

// Waits until every request started by post has completed (tests and host shutdown).
void waitForAll();

}  // namespace orvid::http
