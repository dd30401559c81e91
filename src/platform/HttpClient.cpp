#include "platform/HttpClient.h"

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/Console.h"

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

// An https address may only be redirected to https: a redirect must not undo the encryption the
// address asked for.
const char* redirectProtocols(const std::string& url) {
    const auto parts = parseUrl(url);
    return parts && parts->scheme == "https" ? "https" : "http,https";
}

void reportTooLarge(Response& response, std::size_t limit) {
    consoleLog("OrvId: an answer longer than " + std::to_string(limit) + " bytes was stopped and dropped");
    response.transportError.clear();
    response.body.clear();
    response.bodyTooLarge = true;
}

void setOptions(CURL* curl, const std::string& url, const std::string& body, const HeaderList& headers,
                std::chrono::seconds timeout, BodySink& sink, char* errorBuffer) {
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, redirectProtocols(url));
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);
    // The whole exchange, a slowly dripping answer included, ends at the time-out.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count() * 1000));
    // An announced length above the limit is refused before any of the body is read.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.limit));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
}

Response perform(const std::string& url, const std::string& body, const std::vector<std::string>& headers,
                 std::chrono::seconds timeout, std::size_t maxBody) {
    Response response;
    if (!isAllowedUrl(url)) {
        response.transportError = "unsupported URL";
        return response;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        response.transportError = "could not start the HTTP client";
        return response;
    }
    HeaderList headerList;
    for (const auto& header : headers) headerList.add(header);
    // libcurl would otherwise wait for a "100 Continue" before sending a large body.
    headerList.add("Expect:");
    char errorBuffer[CURL_ERROR_SIZE] = {};
    BodySink sink{response.body, maxBody};
    setOptions(curl, url, body, headerList, timeout, sink, errorBuffer);

    const CURLcode result = curl_easy_perform(curl);
    if (result == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    } else if (sink.overflowed || result == CURLE_FILESIZE_EXCEEDED) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
        reportTooLarge(response, maxBody);
    } else {
        response.transportError = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
        response.body.clear();
        response.status = 0;
    }
    curl_easy_cleanup(curl);
    return response;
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
        Response response = perform(url, body, headers, timeout, limit);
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
