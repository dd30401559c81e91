#pragma once
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/image/Image.h"

namespace orvid {

namespace http {
struct Response;
}

// Sends one multipart/form-data POST of text fields and JPEG images and keeps the service's
// answer until it is cleared. The answer arrives on a network thread and is stored, never
// passed to a callback; owners poll it. Safe to use from several threads.
class orvMultipartRequest {
public:
    static constexpr const char* kNoResponseLabel = "Could not get any response";
    static constexpr const char* kNotUnderstoodLabel = "OrvID could not understande the response";
    static constexpr const char* kNotEncodedLabel = "Could not encode an image as JPEG";
    static constexpr const char* kNotReadInTimeLabel = "The response could not be read within the time-out";

    orvMultipartRequest();
    virtual ~orvMultipartRequest() = default;
    orvMultipartRequest(const orvMultipartRequest&) = delete;
    orvMultipartRequest& operator=(const orvMultipartRequest&) = delete;

    // A copy of the stored answer: the service's JSON object, or {"status_code", "status_label"}
    // when the request failed ("999": no answer, or none read within the time-out; "998": an answer
    // that is not a JSON object, one beyond the bounds of BoundedJson.h (its status given twice,
    // for one), or one longer than the answer size limit, whose transfer was stopped).
    // An empty object until an answer of the latest request has been stored.
    virtual nlohmann::json getResponse() const;
    // Forgets the stored answer; an answer still on its way is then dropped when it arrives.
    virtual void flushResponse();
    // Empties the stored answer, then starts the POST and returns at once. Only an answer to the
    // latest request is ever stored. An image that cannot be encoded refuses the whole request
    // with a "999" answer.
    virtual void sendMultipartRequest(const std::string& url, const std::map<std::string, Image>& fileList,
                                      const std::map<std::string, std::string>& paramList);

    // How long each request may take in all before it ends with a "999" answer (60 s unless the
    // host sets another). Process-wide, safe from any thread; applies to the requests sent after.
    static void setRequestTimeout(std::chrono::seconds timeout);
    static std::chrono::seconds requestTimeout();

    // True once an answer of the latest request has been stored, even an empty JSON object;
    // false after a send or a flush.
    bool hasResponse() const;

    // The answer stored for a transfer's outcome: the body's JSON object, or an error answer.
    static nlohmann::json answerFor(const http::Response& response);

private:
    struct State {
        mutable std::mutex mutex;
        nlohmann::json rep = nlohmann::json::object();
        bool stored = false;
        std::uint64_t generation = 0;

        std::uint64_t startOver();
        void store(std::uint64_t requestGeneration, nlohmann::json answer);
    };

    static nlohmann::json errorAnswer(const std::string& code, const std::string& label);

    // Shared with the requests in flight, so a reply may outlive the client.
    std::shared_ptr<State> state_;
};

}  // namespace orvid
