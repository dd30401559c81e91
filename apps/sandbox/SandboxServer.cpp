/*
 * Runs a cpp-httplib server on a thread of its own that answers a fixed set of POST endpoints with
 * a loaded parameters document or fixed JSON answers, each shaped by a per-endpoint Behaviour that
 * tests can change while it runs. Every POST body is read through a content reader into a
 * ReceivedRequest bounded by RequestRoom, then kept in a shared deque that is trimmed by count and
 * by bytes, and read back through /_received, received() or waitForReceived(). All state that
 * handlers share lives in State under one mutex. Handlers copy their Behaviour under that lock and
 * then answer without it, so a delayed answer never blocks steering. stop() wakes delayed
 * handlers, stops the server and joins the thread, and the destructor calls it.
 */
#include "SandboxServer.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include <httplib.h>

#include "platform/base/DataDirectories.h"
#include "platform/base/FileText.h"

namespace orvid::sandbox {

using nlohmann::json;

namespace {

// A slow answer never holds a handler thread longer than this.
constexpr std::chrono::milliseconds kMaxDelay{120000};

// Compact when indent is -1. The replace handler swaps invalid UTF-8 in strings for a replacement
// character instead of throwing, so a received byte string can never make a dump fail.
std::string dumpJson(const json& value, int indent = -1) {
    return value.dump(indent, ' ', false, json::error_handler_t::replace);
}

// The room one request has: what is kept of it takes from it, and once it is spent the rest of
// the request is counted, not kept.
class RequestRoom {
public:
    // `room` is the byte budget of one request, and records and body bytes both draw on it.
    explicit RequestRoom(std::size_t room) : room_(room) {}
    // Takes what the room holds of the bytes; every byte is counted in `size`.
    void takeBody(std::string& body, std::size_t& size, const char* data, std::size_t count) {
        // Example: with 10 bytes of room and a 25-byte chunk, `size` grows by 25, 10 bytes are
        // appended and the room drops to 0. Later chunks append nothing but are still counted.
        size += count;
        const std::size_t kept = std::min(count, room_);
        body.append(data, kept);
        room_ -= kept;
    }
    // Whether there is room for a record of this many bytes, which then takes it. Once one finds
    // none, the room is spent: what is kept of a request is its start.
    bool takeRecord(std::size_t bytes) {
        // The room is zeroed rather than left as it was, so a smaller record or body that comes
        // later cannot slip in after a larger one was refused.
        if (bytes > room_) {
            room_ = 0;
            return false;
        }
        room_ -= bytes;
        return true;
    }

private:
    std::size_t room_;
};

// The port comes back in host byte order, and -1 for families other than IPv4 and IPv6.
int portOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

// Closes the connection a request came on before anything is written back, so the client sees
// the server hang up. The socket is found among the process's descriptors by its two ports.
bool shutdownConnectionOf(const httplib::Request& request) {
    // The scan reads the Linux /proc descriptor listing and fails when that listing cannot be
    // opened.
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return false;
    bool done = false;
    while (dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips "." and ".." and any name that strtol does not consume whole.
        if (end == entry->d_name || *end != '\0') continue;
        sockaddr_storage local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        // Descriptors that are not sockets fail getsockname. The listening socket has no peer and
        // fails getpeername, so both are passed over.
        if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &localSize) != 0) continue;
        if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) continue;
        // The first descriptor whose local and peer ports both equal the request's ports is taken.
        if (portOf(local) == request.local_port && portOf(peer) == request.remote_port) {
            // shutdown ends the connection in both directions but leaves the descriptor open for
            // whoever owns it to close.
            done = shutdown(static_cast<int>(fd), SHUT_RDWR) == 0;
            break;
        }
    }
    closedir(dir);
    return done;
}

// Built once, on first use. Only string values under these keys are rewritten by pointAddressesAt.
const std::set<std::string>& addressKeys() {
    static const std::set<std::string> keys = {"api_url", "log_img_url", "log_text_url", "get_parameters_url",
                                               "matching_multiple_api_url"};
    return keys;
}

std::string withOrigin(const std::string& address, const std::string& origin) {
    const size_t scheme = address.find("://");
    if (scheme == std::string::npos) return address;
    const std::string prefix = address.substr(0, scheme);
    if (prefix != "http" && prefix != "https") return address;
    const size_t pathStart = address.find('/', scheme + 3);
    return origin + (pathStart == std::string::npos ? std::string() : address.substr(pathStart));
}

// The face-matching answer used when a Behaviour brings no `answer` of its own.
json defaultMatchingAnswer() {
    return json{{"status_code", "000"},
                {"status_label", "Success"},
                {"response_data", {{"matching_score", "0.93"}, {"decision", "match"}}}};
}

// Microseconds since the epoch, one more than the last stamp when two starts share one: sandboxes
// of concurrent runs (other processes) started in the same millisecond still answer apart.
void stampWithNow(json& answer) {
    // `last` is shared by every call in this process.
    static std::atomic<long long> last{0};
    const long long now = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    // Example: if `now` is 1000 and `last` is 1000, the stamp is 1001. If the clock has stepped
    // back, stamps still keep rising from `last`.
    long long previous = last.load();
    long long stamp = 0;
    do {
        stamp = std::max(now, previous + 1);
    } while (!last.compare_exchange_weak(previous, stamp));
    // The stamp is spent even when the answer has no object `response_data` and is left unchanged.
    if (answer.is_object() && answer.contains("response_data") && answer["response_data"].is_object())
        answer["response_data"]["timestamp"] = stamp;
}

json uploadAcknowledgement() { return json{{"status_code", "000"}, {"status_label", "Success"}}; }

}  // namespace

// Starts from the defaults and overrides only the keys given, so `{}` yields the default
// behaviour. The first bad key ends the read, with `error` set. nlohmann's default object keeps
// its keys sorted, so that is the alphabetically first bad key. `error` is left untouched on
// success.
std::optional<Behaviour> Behaviour::fromJson(const json& value, std::string& error) {
    if (!value.is_object()) {
        error = "a behaviour must be a JSON object";
        return std::nullopt;
    }
    static const std::set<std::string> modes = {"json", "status", "text", "empty", "drop"};
    Behaviour behaviour;
    for (const auto& [key, item] : value.items()) {
        if (key == "mode") {
            if (!item.is_string() || !modes.count(item.get<std::string>())) {
                error = "mode must be one of json, status, text, empty, drop";
                return std::nullopt;
            }
            behaviour.mode = item.get<std::string>();
        } else if (key == "status_code" || key == "status_label" || key == "text") {
            if (!item.is_string()) {
                error = key + " must be a text";
                return std::nullopt;
            }
            (key == "status_code"    ? behaviour.statusCode
             : key == "status_label" ? behaviour.statusLabel
                                     : behaviour.text) = item.get<std::string>();
        } else if (key == "http_status") {
            // The range is checked as long long before narrowing to int, so a value such as
            // 5000000000 is refused rather than wrapped.
            if (!item.is_number_integer() || item.get<long long>() < 100 || item.get<long long>() > 599) {
                error = "http_status must be an integer from 100 to 599";
                return std::nullopt;
            }
            behaviour.httpStatus = item.get<int>();
        } else if (key == "delay_ms") {
            // The ceiling is kMaxDelay, 120000 ms.
            if (!item.is_number_integer() || item.get<long long>() < 0 ||
                item.get<long long>() > kMaxDelay.count()) {
                error = "delay_ms must be an integer from 0 to " + std::to_string(kMaxDelay.count());
                return std::nullopt;
            }
            behaviour.delay = std::chrono::milliseconds(item.get<long long>());
        } else if (key == "answer") {
            // `answer` and `patch` accept any JSON, null included.
            behaviour.answer = item;
        } else if (key == "patch") {
            behaviour.patch = item;
        } else if (key == "timestamp") {
            if (!item.is_number_integer() && !item.is_string()) {
                error = "timestamp must be an integer or a text";
                return std::nullopt;
            }
            // The value is kept as given, integer or text, and later written into
            // response_data.timestamp unchanged.
            behaviour.timestamp = item;
        } else {
            error = "unknown behaviour key: " + key;
            return std::nullopt;
        }
    }
    return behaviour;
}

// The six scalar fields are always written and the optional ones only when set. Every key written
// here is one that fromJson accepts.
json Behaviour::toJson() const {
    json out{{"mode", mode}, {"status_code", statusCode}, {"status_label", statusLabel},
             {"text", text}, {"http_status", httpStatus}, {"delay_ms", delay.count()}};
    if (answer) out["answer"] = *answer;
    if (patch) out["patch"] = *patch;
    if (timestamp) out["timestamp"] = *timestamp;
    return out;
}

namespace {

// GET /_received's answer, a JSON array written out one request at a time.
struct ReceivedListing {
    // Shared pointers keep requests alive for this listing even after they are evicted or cleared
    // from State.
    std::vector<std::shared_ptr<const ReceivedRequest>> requests;
    // The index of the next request to write; it equals requests.size() once all have been
    // written.
    std::size_t next = 0;

    // httplib calls this once per chunk, and false ends the response. With two requests the calls
    // write "[" and the first, then "," and the second, then "]" followed by done(). With none,
    // the first call writes "[]".
    bool writeNext(httplib::DataSink& sink) {
        const auto write = [&sink](const std::string& piece) {
            return sink.write(piece.data(), piece.size());
        };
        if (next == requests.size()) {
            if (!write(requests.empty() ? "[]" : "]")) return false;
            sink.done();
            return true;
        }
        if (!write(next == 0 ? "[" : ",")) return false;
        // writeJson pushes its text through `write`, piece by piece.
        const bool written = requests[next]->writeJson(write);
        requests[next++].reset();  // a request forgotten meanwhile is let go once written
        return written;
    }
};

}  // namespace

struct SandboxServer::State {
    Options options;
    httplib::Server server;
    std::thread thread;
    // Stays -1 until start binds, and then holds the bound port.
    int port = -1;
    // Read and written only by start, stop and running, never by handler threads, so it is not
    // under `mutex`.
    bool started = false;

    // Guards parameters, the three behaviours, received, receivedBytes and stopping.
    mutable std::mutex mutex;
    // Notified by keep. waitForReceived waits on it.
    mutable std::condition_variable receivedChanged;
    // Notified by stop to cut short any waitDelay in progress.
    std::condition_variable stopRequested;
    bool stopping = false;
    json parameters;
    Behaviour parametersBehaviour, matchingBehaviour, uploadBehaviour;
    // Shared and never changed once kept: a listing holds the requests it lists while it writes
    // them out, with no lock held.
    std::deque<std::shared_ptr<const ReceivedRequest>> received;
    std::size_t receivedBytes = 0;  // the bytes kept in `received`, everything counted

    // Built from options.host as configured, not from the address the socket ended up on.
    std::string origin() const { return "http://" + options.host + ":" + std::to_string(port); }

    // Evicts from the front until both limits hold, but never the newest request. Example: with
    // maxKept 500, the 501st push drops the oldest. A single request larger than maxBytesKept
    // stays, alone. The notify comes after the lock is released, so waiters do not wake only to
    // block on it.
    void keep(ReceivedRequest request) {
        auto kept = std::make_shared<const ReceivedRequest>(std::move(request));
        {
            std::lock_guard lock(mutex);
            receivedBytes += kept->bytesKept();
            received.push_back(std::move(kept));
            while (received.size() > 1 &&
                   (received.size() > options.maxKept || receivedBytes > options.maxBytesKept)) {
                receivedBytes -= received.front()->bytesKept();
                received.pop_front();
            }
        }
        receivedChanged.notify_all();
    }

    // The requests kept, oldest first; those to `path` alone when it is given.
    std::vector<std::shared_ptr<const ReceivedRequest>> keptRequests(
        const std::optional<std::string>& path) const {
        // Only pointers are copied under the lock. Callers read the requests afterwards without
        // it, since a kept request never changes.
        std::lock_guard lock(mutex);
        std::vector<std::shared_ptr<const ReceivedRequest>> out;
        for (const auto& request : received)
            if (!path || request->path == *path) out.push_back(request);
        return out;
    }

    // Called before a handler answers, so the whole body has been drained and counted before any
    // response or drop.
    ReceivedRequest readRequest(const httplib::Request& request, const httplib::ContentReader& reader) const {
        ReceivedRequest out;
        out.method = request.method;
        out.path = request.path;
        out.contentType = request.get_header_value("Content-Type");
        out.multipart = request.is_multipart_form_data();
        RequestRoom room(options.maxRequestBytesKept);
        // The record's own bytes are charged first. If even those exceed the room, the room is
        // spent, and sizes are still counted while no body or part is kept.
        room.takeRecord(out.recordBytesKept());
        if (out.multipart) {
            // A part whose header finds no room is left out whole, its body with it. A body the
            // parser rejects (an empty form, say) keeps the parts read so far.
            bool partKept = false;
            reader(
                [&](const httplib::MultipartFormData& header) {
                    // Called once per part header. `partKept` tells the body callback whether the
                    // current part was stored.
                    ReceivedPart part{header.name, header.filename, header.content_type, {}, 0};
                    partKept = room.takeRecord(part.headerBytesKept());
                    if (partKept) out.parts.push_back(std::move(part));
                    else ++out.partsLeftOut;
                    return true;
                },
                [&](const char* data, size_t size) {
                    // Body bytes of a part that was left out are neither kept nor counted. Only
                    // partsLeftOut records that part.
                    if (partKept) room.takeBody(out.parts.back().body, out.parts.back().size, data, size);
                    return true;
                });
        } else {
            reader([&](const char* data, size_t size) {
                room.takeBody(out.body, out.size, data, size);
                return true;
            });
        }
        // A text or a list grown piece by piece may hold up to twice what it counts.
        out.body.shrink_to_fit();
        for (auto& part : out.parts) part.body.shrink_to_fit();
        out.parts.shrink_to_fit();
        return out;
    }

    // Waits out a slow answer; false when the server stops meanwhile.
    bool waitDelay(std::chrono::milliseconds delay) {
        // No lock is taken for a zero or negative delay.
        if (delay.count() <= 0) return true;
        std::unique_lock lock(mutex);
        // wait_for with a predicate returns the predicate's value, so it is true when stopping was
        // set and the function then returns false. The lock is released while waiting.
        return !stopRequested.wait_for(lock, delay, [this] { return stopping; });
    }

    void respond(const httplib::Request& request, httplib::Response& response, const Behaviour& behaviour,
                 json answer) {
        // The delay comes first, so "drop" with a delay hangs up only after the wait. A stop
        // during the wait is treated like "drop".
        if (!waitDelay(behaviour.delay) || behaviour.mode == "drop") {
            if (!shutdownConnectionOf(request)) {
                // Fallback: the headers go out, the promised body never does.
                response.status = 200;
                response.set_content_provider(1, "application/json",
                                              [](size_t, size_t, httplib::DataSink&) { return false; });
            }
            return;
        }
        // httpStatus applies to every mode except "drop", so "status", "text" and "empty" can pair
        // any body with any code.
        response.status = behaviour.httpStatus;
        if (behaviour.mode == "status") {
            response.set_content(dumpJson(json{{"status_code", behaviour.statusCode},
                                               {"status_label", behaviour.statusLabel}}),
                                 "application/json");
        } else if (behaviour.mode == "text") {
            response.set_content(behaviour.text, "text/html");
        } else if (behaviour.mode == "empty") {
            response.set_content("", "application/json");
        } else {
            // The order is: `answer` replaces, then `timestamp` is set, then `patch` merges, so a
            // patch can override both. Example: patch {"response_data":{"decision":null}} removes
            // decision from the matching answer.
            if (behaviour.answer) answer = *behaviour.answer;
            if (behaviour.timestamp && answer.is_object() && answer.contains("response_data") &&
                answer["response_data"].is_object())
                answer["response_data"]["timestamp"] = *behaviour.timestamp;
            // Under RFC 7396, a patch that is not an object replaces the whole answer with itself.
            if (behaviour.patch) answer.merge_patch(*behaviour.patch);
            response.set_content(dumpJson(answer), "application/json");
        }
    }

    // A single lock makes the three behaviours and the count one consistent snapshot.
    json controlState() const {
        std::lock_guard lock(mutex);
        return json{{"get_parameters", parametersBehaviour.toJson()},
                    {"matching", matchingBehaviour.toJson()},
                    {"upload", uploadBehaviour.toJson()},
                    {"received", received.size()}};
    }
};

SandboxServer::SandboxServer() : SandboxServer(Options{}) {}

// Only the options are set here. Nothing is read or bound until start.
SandboxServer::SandboxServer(Options options) : state_(std::make_unique<State>()) {
    state_->options = std::move(options);
}

// Stopping joins the server thread before State goes away, which the handlers need because they
// capture State by reference.
SandboxServer::~SandboxServer() { stop(); }

// When the data lookup finds nothing, the fallback is the first data directory or, with none, the
// bare relative path. That path may not exist, in which case start reports the read failure.
std::string SandboxServer::defaultParametersFile() {
    const std::filesystem::path bundled = "sandbox/parameters.json";
    if (auto found = platform::findDataPath(bundled); !found.empty()) return found.string();
    const auto directories = platform::dataDirectories();
    return directories.empty() ? bundled.string() : (directories.front() / bundled).string();
}

// Arrays and objects are walked recursively. A listed key whose value is not a string is descended
// into rather than rewritten.
void SandboxServer::pointAddressesAt(json& answer, const std::string& origin) {
    if (answer.is_array()) {
        for (auto& item : answer) pointAddressesAt(item, origin);
        return;
    }
    if (!answer.is_object()) return;
    for (auto& [key, value] : answer.items()) {
        if (value.is_string() && addressKeys().count(key))
            value = withOrigin(value.get<std::string>(), origin);
        else pointAddressesAt(value, origin);
    }
}

// The steps run in order: load the parameters, bind, rewrite addresses with the now-known port,
// register routes, launch the listener thread, then wait until it runs.
bool SandboxServer::start(std::string* error) {
    auto fail = [&](const std::string& message) {
        if (error) *error = message;
        return false;
    };
    State& s = *state_;
    if (s.started) return fail("already started");

    json parameters;
    if (s.options.parameters) {
        parameters = *s.options.parameters;
    } else {
        const std::string path =
            s.options.parametersFile.empty() ? defaultParametersFile() : s.options.parametersFile;
        const auto text = platform::readFile(path);
        if (!text) return fail("cannot read the parameters answer " + path);
        // Parsing with exceptions off yields a discarded value on malformed text.
        parameters = json::parse(*text, nullptr, false);
        if (parameters.is_discarded()) return fail("the parameters answer " + path + " is not JSON");
    }

    // The setting is process-wide and stays in force after stop.
    std::signal(SIGPIPE, SIG_IGN);  // writes to a dropped connection must not end the process
    // Caps what httplib accepts in one request body at 64 MiB. This is separate from
    // maxRequestBytesKept, which bounds only what is kept.
    s.server.set_payload_max_length(64u << 20);
    if (s.options.port == 0) {
        // bind_to_any_port returns the port it chose, or -1.
        s.port = s.server.bind_to_any_port(s.options.host);
    } else {
        s.port = s.server.bind_to_port(s.options.host, s.options.port) ? s.options.port : -1;
    }
    if (s.port <= 0) return fail("cannot listen on " + s.options.host + ":" + std::to_string(s.options.port));

    pointAddressesAt(parameters, s.origin());
    if (s.options.ownTimestamp) stampWithNow(parameters);
    {
        std::lock_guard lock(s.mutex);
        s.parameters = std::move(parameters);
        // Clears any `stopping` flag left by an earlier stop.
        s.stopping = false;
    }

    auto record = [&s](const httplib::Request& request, const httplib::ContentReader& reader) {
        s.keep(s.readRequest(request, reader));
    };
    // Copies one behaviour under the lock through a member pointer, so respond works on a snapshot
    // that control calls cannot change mid-answer.
    auto behaviourOf = [&s](Behaviour State::*member) {
        std::lock_guard lock(s.mutex);
        return s.*member;
    };

    s.server.Post("/get_parameters", [&s, record, behaviourOf](const httplib::Request& request,
                                                               httplib::Response& response,
                                                               const httplib::ContentReader& reader) {
        record(request, reader);
        json answer;
        {
            std::lock_guard lock(s.mutex);
            // The copy is taken under the lock. Serving it, with behaviour edits applied, never
            // alters the stored parameters.
            answer = s.parameters;
        }
        s.respond(request, response, behaviourOf(&State::parametersBehaviour), std::move(answer));
    });
    s.server.Post("/compare_multi_doc_vs_selfie",
                  [&s, record, behaviourOf](const httplib::Request& request, httplib::Response& response,
                                            const httplib::ContentReader& reader) {
                      record(request, reader);
                      s.respond(request, response, behaviourOf(&State::matchingBehaviour),
                                defaultMatchingAnswer());
                  });
    // All three upload paths share uploadBehaviour and the same acknowledgement.
    for (const char* path : {"/log_text", "/log_img", "/api"}) {
        s.server.Post(
            path, [&s, record, behaviourOf](const httplib::Request& request, httplib::Response& response,
                                            const httplib::ContentReader& reader) {
                record(request, reader);
                s.respond(request, response, behaviourOf(&State::uploadBehaviour), uploadAcknowledgement());
            });
    }
    // Every POST route reads its own body: the catch-all below would otherwise come first.
    s.server.Post("/_control", [this](const httplib::Request&, httplib::Response& response,
                                      const httplib::ContentReader& reader) {
        // The control body is read whole and is not recorded in /_received.
        std::string body;
        reader([&](const char* data, size_t size) {
            body.append(data, size);
            return true;
        });
        // Parsing never throws. A malformed body or a rejected document gets status 400 with
        // {"error": ...}, and state is left as it was.
        const json control = json::parse(body, nullptr, false);
        std::string problem;
        if (control.is_discarded()) {
            problem = "the control body is not JSON";
        } else if (applyControl(control, problem)) {
            // On success the reply is the new control state, the same thing GET /_control returns.
            response.set_content(dumpJson(state_->controlState()), "application/json");
            return;
        }
        response.status = 400;
        response.set_content(dumpJson(json{{"error", problem}}), "application/json");
    });
    s.server.Get("/_control", [&s](const httplib::Request&, httplib::Response& response) {
        response.set_content(dumpJson(s.controlState()), "application/json");
    });
    s.server.Get("/_parameters", [&s](const httplib::Request&, httplib::Response& response) {
        std::lock_guard lock(s.mutex);
        // Pretty-printed with an indent of 2, and dumped while the lock is held.
        response.set_content(dumpJson(s.parameters, 2), "application/json");
    });
    // Written out one request at a time, each in pieces: the listing never holds more than the
    // requests kept and a piece of their text.
    s.server.Get("/_received", [&s](const httplib::Request& request, httplib::Response& response) {
        // The listing is shared so that the provider lambda, which httplib may copy and call many
        // times, keeps one position.
        auto listing = std::make_shared<ReceivedListing>();
        // With a "path" query parameter, only requests to that exact path are listed.
        listing->requests = s.keptRequests(
            request.has_param("path") ? std::optional(request.get_param_value("path")) : std::nullopt);
        response.set_chunked_content_provider("application/json", [listing](size_t, httplib::DataSink& sink) {
            return listing->writeNext(sink);
        });
    });
    s.server.Delete("/_received", [this](const httplib::Request&, httplib::Response& response) {
        // Listings already being written keep the requests they hold.
        clearReceived();
        response.set_content("{}", "application/json");
    });
    // Anything else is kept too (a misdirected upload shows up in /_received) and refused.
    s.server.Post(".*", [record](const httplib::Request& request, httplib::Response& response,
                                 const httplib::ContentReader& reader) {
        // The reply uses the service's own status shape, with code "404", so a client parses it
        // like any other refusal.
        record(request, reader);
        response.status = 404;
        response.set_content(dumpJson(json{{"status_code", "404"}, {"status_label", "Unknown endpoint"}}),
                             "application/json");
    });

    // Set before the thread starts, so a stop after a failed listen still joins it.
    s.started = true;
    // Shared with the thread, so the wait below ends even when listen_after_bind returns at once
    // without running.
    auto listenEnded = std::make_shared<std::atomic<bool>>(false);
    s.thread = std::thread([&s, listenEnded] {
        s.server.listen_after_bind();
        *listenEnded = true;
    });
    // A stop that comes before the server runs is not seen by it: it would then serve for ever.
    while (!s.server.is_running() && !*listenEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void SandboxServer::stop() {
    State& s = *state_;
    if (!s.started) return;
    {
        std::lock_guard lock(s.mutex);
        // Set under the lock, so a waitDelay predicate checked concurrently cannot miss it.
        s.stopping = true;
    }
    s.stopRequested.notify_all();
    // Ends listen_after_bind on the server thread, which join then waits for.
    s.server.stop();
    if (s.thread.joinable()) s.thread.join();
    s.started = false;
}

bool SandboxServer::running() const { return state_->started; }
int SandboxServer::port() const { return state_->port; }
std::string SandboxServer::baseUrl() const { return state_->origin(); }
std::string SandboxServer::url(const std::string& path) const {
    // A slash is added only when the path lacks one: "x" and "/x" both give base + "/x", and ""
    // gives base + "/".
    return baseUrl() + (path.empty() || path.front() != '/' ? "/" : "") + path;
}

// The parameters after the address rewrite and any own timestamp, with no behaviour applied.
json SandboxServer::defaultParameters() const {
    std::lock_guard lock(state_->mutex);
    return state_->parameters;
}

// Takes effect from the next request, since each handler copies its behaviour when it answers.
void SandboxServer::setParametersBehaviour(Behaviour behaviour) {
    std::lock_guard lock(state_->mutex);
    state_->parametersBehaviour = std::move(behaviour);
}

void SandboxServer::setMatchingBehaviour(Behaviour behaviour) {
    std::lock_guard lock(state_->mutex);
    state_->matchingBehaviour = std::move(behaviour);
}

void SandboxServer::setUploadBehaviour(Behaviour behaviour) {
    std::lock_guard lock(state_->mutex);
    state_->uploadBehaviour = std::move(behaviour);
}

// Applied in a fixed order: reset, then clear, then the behaviours, so a behaviour given alongside
// "reset": true survives it. Example: {"reset":true,"upload":{"mode":"drop"}} leaves only uploads
// dropping. A false value for reset or clear_received does nothing.
bool SandboxServer::applyControl(const json& control, std::string& error) {
    if (!control.is_object()) {
        error = "the control body must be a JSON object";
        return false;
    }
    // Everything is read first, so a malformed document changes nothing.
    bool doReset = false, doClear = false;
    std::optional<Behaviour> parameters, matching, upload;
    for (const auto& [key, value] : control.items()) {
        if (key == "reset" || key == "clear_received") {
            if (!value.is_boolean()) {
                error = key + " must be true or false";
                return false;
            }
            (key == "reset" ? doReset : doClear) = value.get<bool>();
            continue;
        }
        std::optional<Behaviour>* target = nullptr;
        // Both names set the matching behaviour. With both present, "matching" wins, since keys
        // iterate alphabetically and it comes after "compare_multi_doc_vs_selfie".
        if (key == "get_parameters") target = &parameters;
        else if (key == "matching" || key == "compare_multi_doc_vs_selfie") target = &matching;
        else if (key == "upload") target = &upload;
        if (!target) {
            error = "unknown control key: " + key;
            return false;
        }
        *target = Behaviour::fromJson(value, error);
        // fromJson has already set `error`, which is prefixed with the key, as in "upload: mode
        // must be one of ...".
        if (!*target) {
            error = key + ": " + error;
            return false;
        }
    }
    if (doReset) reset();
    if (doClear) clearReceived();
    if (parameters) setParametersBehaviour(std::move(*parameters));
    if (matching) setMatchingBehaviour(std::move(*matching));
    if (upload) setUploadBehaviour(std::move(*upload));
    return true;
}

// Received requests and the parameters answer are left as they are.
void SandboxServer::reset() {
    std::lock_guard lock(state_->mutex);
    state_->parametersBehaviour = Behaviour{};
    state_->matchingBehaviour = Behaviour{};
    state_->uploadBehaviour = Behaviour{};
}

std::vector<ReceivedRequest> SandboxServer::received() const {
    std::vector<ReceivedRequest> out;
    // Each request is copied out, so the caller gets values that later eviction or clearing cannot
    // touch.
    for (const auto& request : state_->keptRequests(std::nullopt)) out.push_back(*request);
    return out;
}

std::vector<ReceivedRequest> SandboxServer::received(const std::string& path) const {
    std::vector<ReceivedRequest> out;
    for (const auto& request : state_->keptRequests(path)) out.push_back(*request);
    return out;
}

void SandboxServer::clearReceived() {
    std::lock_guard lock(state_->mutex);
    // Waiters are not notified, and they see the lower count at their next wake.
    state_->received.clear();
    state_->receivedBytes = 0;
}

bool SandboxServer::waitForReceived(const std::string& path, std::size_t count,
                                    std::chrono::milliseconds timeout) const {
    // The predicate is checked before any waiting and counts only requests still kept, so eviction
    // can lower the count. The result is false when the timeout passes first.
    std::unique_lock lock(state_->mutex);
    return state_->receivedChanged.wait_for(lock, timeout, [&] {
        return static_cast<std::size_t>(
                   std::count_if(state_->received.begin(), state_->received.end(),
                                 [&](const auto& request) { return request->path == path; })) >= count;
    });
}

}  // namespace orvid::sandbox
