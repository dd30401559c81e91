#pragma once
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvid::sandbox {

// One part of a multipart/form-data request, as it arrived.
struct ReceivedPart {
    std::string name;
    std::string filename;
    std::string contentType;
    std::string body;      // what was kept of it: its start, when the request's body was truncated
    std::size_t size = 0;  // the bytes that arrived

    bool truncated() const { return size > body.size(); }
};

// One request the sandbox answered (or dropped). Of its body, only the first
// SandboxServer::Options::maxBodyBytesKept bytes are kept (the parts' together); the rest is
// counted, not kept.
struct ReceivedRequest {
    std::string method;
    std::string path;
    std::string contentType;
    std::string body;      // raw body; empty for multipart requests (see parts)
    std::size_t size = 0;  // the raw body's bytes that arrived
    std::vector<std::pair<std::string, std::string>> formFields;  // decoded, in order (form bodies only)
    std::vector<ReceivedPart> parts;                              // in order (multipart bodies only)
    bool multipart = false;

    bool truncated() const { return size > body.size(); }
    // The body bytes kept, the parts' included.
    std::size_t bytesKept() const;
    // The first form field or multipart text part of that name.
    std::optional<std::string> field(const std::string& name) const;
    nlohmann::json toJson() const;
};

// How one endpoint answers. Every field has a default, so `{}` means "answer normally".
//   mode "json"   the endpoint's JSON answer (with `answer`, `patch` and `timestamp` applied)
//        "status" {"status_code": statusCode, "status_label": statusLabel} and nothing else
//        "text"   `text` as text/html (something that is not JSON)
//        "empty"  an empty body
//        "drop"   the connection is closed without an answer
struct Behaviour {
    std::string mode = "json";
    std::string statusCode = "401";
    std::string statusLabel = "Invalid token";
    std::string text = "<html><body><h1>503 Service Unavailable</h1></body></html>";
    int httpStatus = 200;
    std::chrono::milliseconds delay{0};
    std::optional<nlohmann::json> answer;     // replaces the endpoint's JSON answer
    std::optional<nlohmann::json> patch;      // merge patch (null removes a key) applied to the answer
    std::optional<nlohmann::json> timestamp;  // parameters only: response_data.timestamp

    // Reads a behaviour from its JSON form; nothing (and `error` set) when it is malformed.
    static std::optional<Behaviour> fromJson(const nlohmann::json& value, std::string& error);
    nlohmann::json toJson() const;
};

// A local stand-in for the remote verification service, on a loopback port:
//   POST /get_parameters               the parameters answer (default: data/sandbox/parameters.json,
//                                      every service address rewritten to point back here)
//   POST /log_text, /log_img, /api     uploads; every request is kept, parts included, within
//                                      the bounds of Options
//   POST /compare_multi_doc_vs_selfie  the face-matching answer
//   POST /_control, GET /_control      tests steer the answers (see README.md)
//   GET /_received, DELETE /_received  what was received
class SandboxServer {
public:
    struct Options {
        std::string host = "127.0.0.1";
        int port = 0;                              // 0: any free port
        std::string parametersFile;                // empty: the bundled default answer
        std::optional<nlohmann::json> parameters;  // takes precedence over parametersFile
        // What is kept of the requests received, so that large or many posts do not grow the
        // memory without end: the oldest requests are forgotten beyond `maxKept` requests or
        // beyond `maxBytesKept` bytes of bodies in all (the newest request is always kept), and
        // of one request's body only the first `maxBodyBytesKept` bytes are kept.
        std::size_t maxKept = 500;
        std::size_t maxBodyBytesKept = std::size_t{8} << 20;
        std::size_t maxBytesKept = std::size_t{64} << 20;
        // The parameters answer carries a timestamp of this start instead of its own. A client
        // keeps the parameters it stored while the timestamp is unchanged, so without it a client
        // configured by an earlier sandbox keeps that sandbox's addresses (its port, now closed).
        bool ownTimestamp = false;
    };

    SandboxServer();
    explicit SandboxServer(Options options);
    ~SandboxServer();
    SandboxServer(const SandboxServer&) = delete;
    SandboxServer& operator=(const SandboxServer&) = delete;

    // Loads the answer, binds and serves on a thread of its own. False with `error` on failure.
    bool start(std::string* error = nullptr);
    void stop();
    bool running() const;

    int port() const;
    std::string baseUrl() const;  // "http://127.0.0.1:PORT"
    std::string url(const std::string& path) const;

    // The parameters answer as served in "json" mode with no control applied.
    nlohmann::json defaultParameters() const;

    // Steering, the same as POST /_control with {"<endpoint>": behaviour}.
    void setParametersBehaviour(Behaviour behaviour);
    void setMatchingBehaviour(Behaviour behaviour);
    void setUploadBehaviour(Behaviour behaviour);
    // Applies a /_control document; false with `error` when it is malformed (nothing changes then).
    bool applyControl(const nlohmann::json& control, std::string& error);
    void reset();  // every endpoint back to normal; received requests kept

    std::vector<ReceivedRequest> received() const;
    std::vector<ReceivedRequest> received(const std::string& path) const;
    void clearReceived();
    // Waits until at least `count` requests to `path` have been received.
    bool waitForReceived(const std::string& path, std::size_t count, std::chrono::milliseconds timeout) const;

    // Where the bundled default answer lies (source tree first, then the installed data).
    static std::string defaultParametersFile();
    // Rewrites every service address of a parameters answer to the given origin, keeping paths.
    static void pointAddressesAt(nlohmann::json& answer, const std::string& origin);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace orvid::sandbox
