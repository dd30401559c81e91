#pragma once
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ReceivedRequest.h"

namespace orvid::sandbox {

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
        // memory without end: of one request at most `maxRequestBytesKept` bytes (its record,
        // its body's start or its parts, names and headers included: ReceivedRequest::bytesKept),
        // and the oldest requests are forgotten beyond `maxKept` requests or beyond
        // `maxBytesKept` bytes in all (the newest request is always kept).
        std::size_t maxKept = 500;
        std::size_t maxRequestBytesKept = std::size_t{8} << 20;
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
