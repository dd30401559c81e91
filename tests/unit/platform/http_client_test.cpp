#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <future>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/net/HttpClient.h"
#include "platform/net/ReceivedAddress.h"

using namespace orvid;
using namespace std::chrono_literals;

namespace {

// A loopback HTTP server running on a thread of its own for the length of a test. Whatever its
// handlers capture must be declared before it, so that it outlives the handler thread.
class LoopbackServer {
public:
    LoopbackServer() { port_ = server_.bind_to_any_port("127.0.0.1"); }
    ~LoopbackServer() { stop(); }
    httplib::Server& routes() { return server_; }
    void start() {
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void stop() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// A loopback port that nothing listens on: bound once to learn a free number, then released.
int closedPort() {
    const int socketFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length);
    close(socketFd);
    return ntohs(address.sin_port);
}

struct Outcome {
    http::Response response;
    std::thread::id thread;
};

Outcome postAndWait(const std::string& url, std::string body, std::vector<std::string> headers = {},
                    std::chrono::seconds timeout = 60s, std::optional<std::size_t> maxBody = std::nullopt) {
    std::promise<Outcome> promise;
    auto future = promise.get_future();
    std::atomic<int> calls{0};
    http::post(
        url, std::move(body), std::move(headers),
        [&](http::Response response) {
            if (++calls == 1) promise.set_value({std::move(response), std::this_thread::get_id()});
        },
        timeout, maxBody);
    EXPECT_EQ(future.wait_for(30s), std::future_status::ready);
    http::waitForAll();
    EXPECT_EQ(calls.load(), 1);
    return future.get();
}

}  // namespace

TEST(HttpClient, acceptsOnlyHttpAndHttpsAddressesWithAHost) {
    const std::pair<const char*, bool> cases[] = {
        {"http://example.com/get_parameters", true},
        {"https://example.com", true},
        {"HTTPS://EXAMPLE.COM/x?y=1", true},
        {"http://127.0.0.1:8080/path", true},
        {"http://[::1]:80/", true},
        {"ftp://example.com/file", false},
        {"file:///etc/passwd", false},
        {"gopher://example.com", false},
        {"example.com/get_parameters", false},
        {"http://", false},
        {"http:///path", false},
        {"", false},
        {"http://exa mple.com/", false},
        {"javascript:alert(1)", false},
    };
    for (const auto& [url, allowed] : cases) EXPECT_EQ(http::isAllowedUrl(url), allowed) << url;
}

TEST(HttpClient, formEncodingKeepsUnreservedCharactersAndEscapesTheRest) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a&b=c", "a%26b%3Dc"},
        {"a b+c", "a%20b%2Bc"},
        {"100%", "100%25"},
        {"é", "%C3%A9"},
        {"/?#", "%2F%3F%23"},
    };
    for (const auto& [value, encoded] : cases) EXPECT_EQ(http::formEncode(value), encoded) << value;
}

TEST(HttpClient, postsTheBodyAndHeadersAndCompletesOnceOffTheCallersThread) {
    std::string receivedBody, receivedType, receivedCustom;
    LoopbackServer server;
    server.routes().Post("/echo", [&](const httplib::Request& request, httplib::Response& response) {
        receivedBody = request.body;
        receivedType = request.get_header_value("Content-Type");
        receivedCustom = request.get_header_value("X-Custom");
        response.status = 201;
        response.set_content("{\"ok\":true}", "application/json");
    });
    server.start();

    const std::string body = "a=1&b=%26";
    const Outcome outcome =
        postAndWait(server.url("/echo"), body, {"Content-Type: text/plain", "X-Custom: yes"});

    EXPECT_TRUE(outcome.response.ok());
    EXPECT_EQ(outcome.response.status, 201);
    EXPECT_EQ(outcome.response.body, "{\"ok\":true}");
    EXPECT_NE(outcome.thread, std::this_thread::get_id());
    EXPECT_EQ(receivedBody, body);
    EXPECT_EQ(receivedType, "text/plain");
    EXPECT_EQ(receivedCustom, "yes");
}

TEST(HttpClient, anErrorStatusStillDeliversItsBody) {
    LoopbackServer server;
    server.routes().Post("/fail", [](const httplib::Request&, httplib::Response& response) {
        response.status = 500;
        response.set_content("{\"status_code\":\"000\"}", "application/json");
    });
    server.start();
    const Outcome outcome = postAndWait(server.url("/fail"), "x");
    EXPECT_TRUE(outcome.response.ok());
    EXPECT_EQ(outcome.response.status, 500);
    EXPECT_EQ(outcome.response.body, "{\"status_code\":\"000\"}");
}

TEST(HttpClient, refusedAddressesAndUnreachableServicesCompleteWithATransportError) {
    const std::string dead = "http://127.0.0.1:" + std::to_string(closedPort()) + "/nothing";
    for (const std::string& url : {std::string("file:///etc/passwd"), std::string("ftp://127.0.0.1/x"),
                                   std::string("not a url"), dead}) {
        const Outcome outcome = postAndWait(url, "token=secret");
        EXPECT_FALSE(outcome.response.ok()) << url;
        EXPECT_TRUE(outcome.response.body.empty()) << url;
        EXPECT_NE(outcome.thread, std::this_thread::get_id()) << url;
    }
}

TEST(HttpClient, aRedirectToAnotherSchemeIsNotFollowed) {
    LoopbackServer server;
    server.routes().Post("/moved", [](const httplib::Request&, httplib::Response& response) {
        response.status = 307;
        response.set_header("Location", "file:///etc/hostname");
    });
    server.start();
    const Outcome outcome = postAndWait(server.url("/moved"), "x");
    EXPECT_FALSE(outcome.response.ok());
    EXPECT_TRUE(outcome.response.body.empty());
}

// A service that redirects /moved (with `status`) to `location`, where {port} stands for its own
// port, and counts what reaches /landing.
struct RedirectingService {
    std::atomic<int> posts{0};
    std::atomic<int> gets{0};
    std::string postedBody;
    LoopbackServer server;

    RedirectingService(int status, const std::string& location) {
        server.routes().Post("/moved",
                             [this, status, location](const httplib::Request&, httplib::Response& response) {
                                 response.status = status;
                                 std::string target = location;
                                 if (const auto at = target.find("{port}"); at != std::string::npos)
                                     target.replace(at, 6, std::to_string(port()));
                                 response.set_header("Location", target);
                             });
        server.routes().Post("/landing",
                             [this](const httplib::Request& request, httplib::Response& response) {
                                 postedBody = request.body;
                                 ++posts;
                                 response.set_content("landed", "text/plain");
                             });
        server.routes().Get("/landing", [this](const httplib::Request&, httplib::Response& response) {
            ++gets;
            response.set_content("landed", "text/plain");
        });
        server.start();
    }
    int port() const { return std::stoi(server.url("").substr(std::string("http://127.0.0.1:").size())); }
};

TEST(HttpClient, aRedirectIsFollowedOnlyToHttpsOrToThisMachine) {
    struct Case {
        int status;
        std::string location;
        bool followed;
        int posts, gets;
    };
    const Case cases[] = {
        {307, "http://127.0.0.1:{port}/landing", true, 1, 0},  // the POST is repeated, body and all
        {308, "http://localhost:{port}/landing", true, 1, 0},
        {302, "http://127.0.0.1:{port}/landing", true, 0, 1},  // followed with a GET
        {303, "/landing", true, 0, 1},                         // relative to this machine's address
        // 0.0.0.0 reaches this machine's server too, but it is not an address of this machine
        // the rule knows: treated as another machine's plain-http address, never contacted.
        {307, "http://0.0.0.0:{port}/landing", false, 0, 0},
        {302, "http://0.0.0.0:{port}/landing", false, 0, 0},
    };
    for (const Case& c : cases) {
        RedirectingService service(c.status, c.location);
        const Outcome outcome = postAndWait(service.server.url("/moved"), "token=secret");
        SCOPED_TRACE(std::to_string(c.status) + " " + c.location);
        EXPECT_EQ(outcome.response.ok(), c.followed) << outcome.response.transportError;
        EXPECT_EQ(outcome.response.body, c.followed ? "landed" : "");
        EXPECT_EQ(service.posts.load(), c.posts);
        EXPECT_EQ(service.gets.load(), c.gets);
        if (c.posts) EXPECT_EQ(service.postedBody, "token=secret");
        if (!c.followed) EXPECT_NE(outcome.response.transportError.find("not followed"), std::string::npos);
    }
}

TEST(HttpClient, aRedirectLoopEnds) {
    RedirectingService service(307, "/moved");
    const Outcome outcome = postAndWait(service.server.url("/moved"), "x");
    EXPECT_FALSE(outcome.response.ok());
    EXPECT_EQ(outcome.response.transportError, "too many redirects");
}

TEST(HttpClient, aSlowServiceTimesOut) {
    std::atomic<bool> release{false};
    LoopbackServer server;
    server.routes().Post("/slow", [&](const httplib::Request&, httplib::Response& response) {
        for (int i = 0; i < 50 && !release; ++i) std::this_thread::sleep_for(100ms);
        response.set_content("late", "text/plain");
    });
    server.start();
    const auto started = std::chrono::steady_clock::now();
    const Outcome outcome = postAndWait(server.url("/slow"), "x", {}, 1s);
    release = true;
    EXPECT_FALSE(outcome.response.ok());
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
}

TEST(HttpClient, waitForAllReturnsOnlyAfterEveryCompletionRan) {
    LoopbackServer server;
    server.routes().Post("/ok", [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(50ms);
        response.set_content("ok", "text/plain");
    });
    server.start();
    std::atomic<int> done{0};
    for (int i = 0; i < 5; ++i) http::post(server.url("/ok"), "x", {}, [&](http::Response) { ++done; });
    http::waitForAll();
    EXPECT_EQ(done.load(), 5);
}

namespace {

// Streams `chunk` again and again, without an announced length, until the client goes away or
// `total` bytes are out; counts what it wrote.
void streamChunks(httplib::Response& response, std::string chunk, std::size_t total,
                  std::atomic<std::size_t>& written, std::chrono::milliseconds pause = 0ms) {
    response.set_chunked_content_provider("application/json", [chunk = std::move(chunk), total, &written,
                                                               pause](std::size_t, httplib::DataSink& sink) {
        if (written >= total) {
            sink.done();
            return true;
        }
        if (pause > 0ms) std::this_thread::sleep_for(pause);
        // An empty chunk would end the chunked body early.
        if (!chunk.empty() && !sink.write(chunk.data(), chunk.size())) return false;
        written += std::max<std::size_t>(chunk.size(), 1);
        return true;
    });
}

}  // namespace

TEST(HttpClientAnswerLimit, anEndlessAnswerIsStoppedAtTheLimitAndReportedAsTooLarge) {
    std::atomic<std::size_t> written{0};
    LoopbackServer server;
    server.routes().Post("/endless", [&](const httplib::Request&, httplib::Response& response) {
        streamChunks(response, std::string(64 * 1024, 'x'), SIZE_MAX, written);
    });
    server.start();
    const Outcome outcome = postAndWait(server.url("/endless"), "x", {}, 30s, 1024 * 1024);
    EXPECT_TRUE(outcome.response.ok());
    EXPECT_TRUE(outcome.response.bodyTooLarge);
    EXPECT_TRUE(outcome.response.body.empty());
    EXPECT_EQ(outcome.response.status, 200);
    server.stop();
    // The client stopped reading: what the service got out is the limit plus the socket buffers.
    EXPECT_LT(written.load(), 64u * 1024 * 1024);
}

TEST(HttpClientAnswerLimit, anAnnouncedLengthAboveTheLimitIsRefusedBeforeTheBodyIsRead) {
    std::atomic<std::size_t> written{0};
    LoopbackServer server;
    constexpr std::size_t announced = 50u * 1024 * 1024;
    server.routes().Post("/huge", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(announced, "application/json",
                                      [&](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                          const std::string chunk(std::min<std::size_t>(length, 64 * 1024),
                                                                  'y');
                                          if (!sink.write(chunk.data(), chunk.size())) return false;
                                          written += chunk.size();
                                          (void)offset;
                                          return true;
                                      });
    });
    server.start();
    const Outcome outcome = postAndWait(server.url("/huge"), "x", {}, 30s, 4 * 1024 * 1024);
    EXPECT_TRUE(outcome.response.bodyTooLarge);
    EXPECT_TRUE(outcome.response.body.empty());
    server.stop();
    EXPECT_LT(written.load(), announced);
}

TEST(HttpClientAnswerLimit, anAnswerOfExactlyTheLimitIsKeptAndOneByteMoreIsNot) {
    std::atomic<std::size_t> written{0};
    LoopbackServer server;
    server.routes().Post(
        R"(/chunked/(\d+))", [&](const httplib::Request& request, httplib::Response& response) {
            streamChunks(response, std::string(std::stoul(request.matches[1]), 'z'), 1, written);
        });
    server.routes().Post(
        R"(/sized/(\d+))", [&](const httplib::Request& request, httplib::Response& response) {
            response.set_content(std::string(std::stoul(request.matches[1]), 'z'), "text/plain");
        });
    server.start();
    constexpr std::size_t limit = 1000;
    const std::pair<std::size_t, bool> cases[] = {{0, true}, {999, true}, {1000, true}, {1001, false}};
    for (const char* kind : {"/chunked/", "/sized/"}) {
        for (const auto& [size, kept] : cases) {
            written = 0;
            const std::string path = kind + std::to_string(size);
            const Outcome outcome = postAndWait(server.url(path), "x", {}, 30s, limit);
            EXPECT_TRUE(outcome.response.ok()) << path;
            EXPECT_EQ(outcome.response.bodyTooLarge, !kept) << path;
            EXPECT_EQ(outcome.response.body.size(), kept ? size : 0) << path;
        }
    }
}

TEST(HttpClientAnswerLimit, requestsWithoutALimitOfTheirOwnUseTheProcessWideOne) {
    LoopbackServer server;
    server.routes().Post("/answer", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(5000, 'a'), "text/plain");
    });
    server.start();
    EXPECT_EQ(http::maxBodyBytes(), http::kDefaultMaxBodyBytes);
    http::setMaxBodyBytes(4000);
    const Outcome limited = postAndWait(server.url("/answer"), "x");
    http::setMaxBodyBytes(0);  // back to the default
    const Outcome unlimited = postAndWait(server.url("/answer"), "x");
    EXPECT_TRUE(limited.response.bodyTooLarge);
    EXPECT_FALSE(unlimited.response.bodyTooLarge);
    EXPECT_EQ(unlimited.response.body.size(), 5000u);
    EXPECT_EQ(http::maxBodyBytes(), http::kDefaultMaxBodyBytes);
}

TEST(HttpClientAnswerLimit, aSlowDripEndsAtTheTimeOutWithATransportError) {
    std::atomic<std::size_t> written{0};
    LoopbackServer server;
    server.routes().Post("/drip", [&](const httplib::Request&, httplib::Response& response) {
        streamChunks(response, "{", SIZE_MAX, written, 100ms);
    });
    server.start();
    const auto started = std::chrono::steady_clock::now();
    const Outcome outcome = postAndWait(server.url("/drip"), "x", {}, 1s);
    EXPECT_FALSE(outcome.response.ok());
    EXPECT_FALSE(outcome.response.bodyTooLarge);
    EXPECT_TRUE(outcome.response.body.empty());
    EXPECT_GT(written.load(), 0u);  // the answer had started: only the time-out can end it
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST(ReceivedAddress, onlyHttpsOrPlainHttpToThisMachineIsSafe) {
    const std::pair<const char*, bool> cases[] = {
        {"https://params.example.com/get_parameters", true},
        {"HTTPS://PARAMS.EXAMPLE.COM", true},
        {"https://93.184.216.34:8443/x", true},
        {"http://127.0.0.1:8080/get_parameters", true},
        {"http://127.9.8.7/x", true},
        {"http://localhost:9000/x", true},
        {"http://LocalHost/x", true},
        {"http://[::1]:9000/x", true},
        {"http://[::ffff:127.0.0.1]/x", true},
        {"http://params.example.com/get_parameters", false},
        {"http://93.184.216.34/x", false},
        {"http://0.0.0.0/x", false},
        {"http://[::]/x", false},
        {"http://128.0.0.1/x", false},
        {"http://127.0.0.1.example.com/x", false},
        {"http://localhost.example.com/x", false},
        {"http://127.0.0.1@example.com/x", false},
        {"http://example.com#@127.0.0.1/", false},
        {"http://example.com/?next=http://127.0.0.1/", false},
        {"ftp://127.0.0.1/x", false},
        {"file:///etc/passwd", false},
        {"127.0.0.1/x", false},
        {"not an address", false},
        {"", false},
    };
    for (const auto& [url, safe] : cases) EXPECT_EQ(platform::ReceivedAddress::isSafe(url), safe) << url;
}

TEST(ReceivedAddress, aMessageNamesOnlyTheHost) {
    EXPECT_EQ(platform::ReceivedAddress::hostOf("http://user:secret@example.com:81/p?token=abc"),
              "example.com");
    EXPECT_EQ(platform::ReceivedAddress::hostOf("http://[::1]:80/"), "[::1]");
    EXPECT_EQ(platform::ReceivedAddress::hostOf("garbage"), "");
}
