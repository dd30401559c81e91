#pragma once
// A real HTTP server on a loopback port for the upload and answer tests: records every request it
// gets (with httplib's own multipart parsing) and answers what the test scripted, optionally
// holding an answer back until the test releases it, or streaming a long, endless or slow one.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orvid::loopback {

struct ReceivedPart {
    std::string filename;
    std::string contentType;
    std::string content;
};

struct ReceivedRequest {
    std::string path;
    std::string contentType;
    std::multimap<std::string, ReceivedPart> parts;
};

// An answer written piece by piece without an announced length: `head`, then `chunk` `chunks`
// times (without end when 0) with `pause` before each, then `tail`. Only one chunk is ever held,
// so a huge answer costs the test no memory.
struct StreamedBody {
    std::string head;
    std::string chunk;
    std::uint64_t chunks = 0;
    std::chrono::milliseconds pause{0};
    std::string tail;
};

struct ScriptedAnswer {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    bool holdUntilReleased = false;
    std::optional<StreamedBody> streamed;  // replaces `body` when set
};

class LoopbackServer {
public:
    LoopbackServer() {
        auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            answer(request, response);
        };
        server_.Post(R"(/.*)", handler);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() is ignored until the accept loop runs.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~LoopbackServer() {
        releaseAll();
        server_.stop();
        thread_.join();
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // Answers are used in order; when none is left, the default answer is given.
    void script(ScriptedAnswer answer) {
        std::lock_guard lock(mutex_);
        script_.push_back(std::move(answer));
    }
    void setDefaultAnswer(ScriptedAnswer answer) {
        std::lock_guard lock(mutex_);
        default_ = std::move(answer);
    }

    // Lets the held answers go, oldest first, one per call (all of them with releaseAll).
    void releaseOne() {
        std::lock_guard lock(mutex_);
        ++released_;
        changed_.notify_all();
    }
    void releaseAll() {
        std::lock_guard lock(mutex_);
        released_ = 1 << 30;
        changed_.notify_all();
    }

    std::vector<ReceivedRequest> received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }

    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return received_.size() >= count; });
    }
    bool waitForHeld(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return held_ >= count; });
    }

    // Bytes of streamed answers the client took before it stopped reading or the stream ended.
    std::uint64_t streamedBytes() const { return streamedBytes_.load(); }

private:
    void answer(const httplib::Request& request, httplib::Response& response) {
        ScriptedAnswer scripted;
        {
            std::unique_lock lock(mutex_);
            ReceivedRequest record{request.path, request.get_header_value("Content-Type"), {}};
            for (const auto& [name, file] : request.files)
                record.parts.emplace(name, ReceivedPart{file.filename, file.content_type, file.content});
            received_.push_back(std::move(record));
            if (!script_.empty()) {
                scripted = script_.front();
                script_.pop_front();
            } else {
                scripted = default_;
            }
            changed_.notify_all();
            if (scripted.holdUntilReleased) {
                const int ticket = held_++;
                changed_.notify_all();
                changed_.wait(lock, [&] { return released_ > ticket; });
            }
        }
        response.status = scripted.status;
        if (scripted.streamed) stream(response, *scripted.streamed, scripted.contentType);
        else if (!scripted.body.empty()) response.set_content(scripted.body, scripted.contentType.c_str());
    }

    void stream(httplib::Response& response, const StreamedBody& streamed, const std::string& contentType) {
        struct Progress {
            bool headSent = false;
            std::uint64_t chunksSent = 0;
        };
        auto progress = std::make_shared<Progress>();
        response.set_chunked_content_provider(
            contentType, [this, streamed, progress](std::size_t, httplib::DataSink& sink) {
                auto write = [&](const std::string& piece) {
                    if (piece.empty()) return true;
                    if (!sink.write(piece.data(), piece.size())) return false;
                    streamedBytes_ += piece.size();
                    return true;
                };
                if (!progress->headSent) {
                    progress->headSent = true;
                    return write(streamed.head);
                }
                if (streamed.chunks == 0 || progress->chunksSent < streamed.chunks) {
                    if (streamed.pause.count() > 0) std::this_thread::sleep_for(streamed.pause);
                    ++progress->chunksSent;
                    return write(streamed.chunk);
                }
                const bool written = write(streamed.tail);
                sink.done();
                return written;
            });
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<ReceivedRequest> received_;
    std::deque<ScriptedAnswer> script_;
    ScriptedAnswer default_{200, R"({"status_code":"000"})"};
    int held_ = 0;
    int released_ = 0;
    std::atomic<std::uint64_t> streamedBytes_{0};
};

// Polls until the predicate holds (answers arrive on a network thread).
template <class Predicate>
bool eventually(Predicate predicate, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace orvid::loopback
