#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/base/Console.h"
#include "platform/net/ReceivedAddress.h"

namespace orvid::http {

namespace {

// Requests in flight, so that waitForAll can wait for their completions. Never destroyed: a
// network thread may still finish while the process exits.
struct InFlight {
    std::mutex mutex;
    std::condition_variable idle;
    int count = 0;
};

InFlight& inFlight() {
    static InFlight* state = new InFlight();
    return *state;
}

void ensureCurlInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::atomic<std::size_t>& processMaxBodyBytes() {
    static std::atomic<std::size_t> limit{kDefaultMaxBodyBytes};
    return limit;
}

// The answer body as it arrives, never longer than its limit.
struct BodySink {
    std::string& body;
    std::size_t limit;
    bool overflowed = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* userData) {
    auto& sink = *static_cast<BodySink*>(userData);
    const std::size_t bytes = size * count;
    if (bytes > sink.limit - sink.body.size()) {
        sink.overflowed = true;
        return 0;  // a short count makes libcurl stop the transfer
    }
    sink.body.append(data, bytes);
    return bytes;
}

struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
    void add(const std::string& header) {
        if (curl_slist* grown = curl_slist_append(list, header.c_str())) list = grown;
    }
};

constexpr int kMaxRedirects = 10;

// Where a redirect may lead: where the service's own answers may send the client (https, or http
// to this machine), and from an https address only to https, so that a redirect never undoes the
// encryption the address asked for. Followed blindly, a redirect would re-post the token and the
// photos to any plain-http host.
bool mayRedirect(const std::string& from, const std::string& to) {
    if (!platform::ReceivedAddress::isSafe(to)) return false;
    const auto origin = parseUrl(from);
    return !(origin && origin->scheme == "https") || parseUrl(to)->scheme == "https";
}

// A 301, 302 or 303 is followed with a GET, as browsers and libcurl do; a 307 or 308 repeats the
// POST with its body.
bool keepsThePost(long status) { return status == 307 || status == 308; }

void reportTooLarge(Response& response, std::size_t limit) {
    consoleLog("OrvId: an answer longer than " + std::to_string(limit) + " bytes was stopped and dropped");
    response.transportError.clear();
    response.body.clear();
    response.bodyTooLarge = true;
}

// One request, never following a redirect itself (perform does, address by address). `body` null:
// a GET.
void setOptions(CURL* curl, const std::string& url, const std::string* body, const HeaderList& headers,
                std::chrono::milliseconds timeout, BodySink& sink, char* errorBuffer) {
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (body) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);
    // The whole exchange, a slowly dripping answer included, ends at the time-out.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<long long>(timeout.count(), 1)));
    // An announced length above the limit is refused before any of the body is read.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.limit));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
}

// One request; `redirect` gets the address a redirect answer points to, if it is one.
Response performOnce(CURL* curl, const std::string& url, const std::string* body, const HeaderList& headers,
                     std::chrono::milliseconds timeout, std::size_t maxBody, std::string& redirect) {
    Response response;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    BodySink sink{response.body, maxBody};
    curl_easy_reset(curl);
    setOptions(curl, url, body, headers, timeout, sink, errorBuffer);

    const CURLcode result = curl_easy_perform(curl);
    if (result == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
        char* location = nullptr;
        if (response.status >= 300 && response.status < 400 &&
            curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
            redirect = location;
    } else if (sink.overflowed || result == CURLE_FILESIZE_EXCEEDED) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
        reportTooLarge(response, maxBody);
    } else {
        response.transportError = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
        response.body.clear();
        response.status = 0;
    }
    return response;
}

Response failed(const std::string& why) {
    Response response;
    response.transportError = why;
    return response;
}

Response perform(const std::string& url, const std::string& body, const std::vector<std::string>& headers,
                 std::chrono::seconds timeout, std::chrono::steady_clock::time_point deadline,
                 std::size_t maxBody) {
    if (!isAllowedUrl(url)) return failed("unsupported URL");
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return failed("could not start the HTTP client");
    HeaderList headerList;
    for (const auto& header : headers) headerList.add(header);
    // libcurl would otherwise wait for a "100 Continue" before sending a large body.
    headerList.add("Expect:");

    std::string address = url;
    bool posting = true;
    for (int redirects = 0;; ++redirects) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return failed("the exchange took longer than " + std::to_string(timeout.count()) + " s");
        std::string next;
        Response response =
            performOnce(curl.get(), address, posting ? &body : nullptr, headerList, left, maxBody, next);
        if (next.empty()) return response;
        if (redirects == kMaxRedirects) return failed("too many redirects");
        if (!mayRedirect(address, next))
            return failed(
                "redirected to an address that is not https (nor http to this machine): not followed");
        posting = posting && keepsThePost(response.status);
        address = next;
    }
}

}  // namespace

std::optional<UrlParts> parseUrl(const std::string& url) {
    ensureCurlInitialised();
    // The parser would read "http:///path" as the host "path"; an address must name its host.
    if (const auto slashes = url.find("://");
        slashes != std::string::npos && url.compare(slashes + 3, 1, "/") == 0)
        return std::nullopt;
    CURLU* parsed = curl_url();
    if (!parsed) return std::nullopt;
    std::optional<UrlParts> parts;
    // Without a default scheme, an address that names no scheme is refused.
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK)
            parts = UrlParts{scheme, host};
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(parsed);
    return parts;
}

bool isAllowedUrl(const std::string& url) {
    const auto parts = parseUrl(url);
    return parts && (parts->scheme == "http" || parts->scheme == "https") && !parts->host.empty();
}

std::size_t maxBodyBytes() { return processMaxBodyBytes().load(); }

void setMaxBodyBytes(std::size_t bytes) {
    processMaxBodyBytes().store(bytes == 0 ? kDefaultMaxBodyBytes : bytes);
}

std::string formEncode(const std::string& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(value.size());
    for (unsigned char c : value) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 0x0F];
        }
    }
    return encoded;
}

void post(const std::string& url, std::string body, std::vector<std::string> headers, Completion completion,
          std::chrono::seconds timeout, std::optional<std::size_t> maxBody) {
    ensureCurlInitialised();
    const std::size_t limit = maxBody.value_or(maxBodyBytes());
    {
        std::lock_guard lock(inFlight().mutex);
        ++inFlight().count;
    }
    // One thread per request: the completion always runs off the caller's thread, exactly once.
    std::thread([url, body = std::move(body), headers = std::move(headers),
                 completion = std::move(completion), timeout, limit]() mutable {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        Response response = perform(url, body, headers, timeout, deadline, limit);
        response.deadline = deadline;
        if (completion) completion(std::move(response));
        completion = nullptr;  // release what the completion holds before the request counts as done
        std::lock_guard lock(inFlight().mutex);
        if (--inFlight().count == 0) inFlight().idle.notify_all();
    }).detach();
}

void waitForAll() {
    std::unique_lock lock(inFlight().mutex);
    inFlight().idle.wait(lock, [] { return inFlight().count == 0; });
}

}  // namespace orvid::http
