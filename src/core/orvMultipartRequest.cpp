/*
 * Builds a multipart POST from text fields and JPEG-encoded images, and stores the parsed answer
 * in a State shared with the network callback. Each send or flush calls startOver, which empties
 * the answer and bumps a generation number. The callback stores its answer only when its captured
 * generation is still current, so a late reply to an older request is dropped. answerFor turns
 * each transfer outcome into the service's JSON object or a status_code/status_label error object.
 */
#include "core/orvMultipartRequest.h"

#include <atomic>
#include <utility>
#include <vector>

#include "core/BoundedJson.h"
#include "core/MultipartBody.h"
#include "platform/base/DeviceInfo.h"
#include "platform/net/HttpClient.h"

namespace orvid {

std::uint64_t orvMultipartRequest::State::startOver() {
    std::lock_guard lock(mutex);
    rep = nlohmann::json::object();
    stored = false;
    // The returned number identifies the request about to start, and store refuses any reply that
    // carries an earlier number.
    return ++generation;
}

void orvMultipartRequest::State::store(std::uint64_t requestGeneration, nlohmann::json answer) {
    std::lock_guard lock(mutex);
    // A reply to a request that a newer send or a flush has superseded is not this session's.
    if (requestGeneration != generation) return;
    rep = std::move(answer);
    stored = true;
}

orvMultipartRequest::orvMultipartRequest() : state_(std::make_shared<State>()) {}

nlohmann::json orvMultipartRequest::getResponse() const {
    std::lock_guard lock(state_->mutex);
    return state_->rep;
}

void orvMultipartRequest::flushResponse() { state_->startOver(); }

bool orvMultipartRequest::hasResponse() const {
    std::lock_guard lock(state_->mutex);
    return state_->stored;
}

namespace {
// Kept as a plain count of seconds in an atomic, so setRequestTimeout and senders on other threads
// need no lock.
std::atomic<std::chrono::seconds::rep> requestTimeoutSeconds{60};
}  // namespace

void orvMultipartRequest::setRequestTimeout(std::chrono::seconds timeout) {
    requestTimeoutSeconds.store(timeout.count());
}

std::chrono::seconds orvMultipartRequest::requestTimeout() {
    return std::chrono::seconds(requestTimeoutSeconds.load());
}

nlohmann::json orvMultipartRequest::errorAnswer(const std::string& code, const std::string& label) {
    return nlohmann::json{{"status_code", code}, {"status_label", label}};
}

nlohmann::json orvMultipartRequest::answerFor(const http::Response& response) {
    if (!response.ok()) return errorAnswer("999", response.transportError);
    // An answer too long to keep is one the client could not understand.
    if (response.bodyTooLarge) return errorAnswer("998", kNotUnderstoodLabel);
    const std::string& body = response.body;
    if (body.empty()) return errorAnswer("999", kNoResponseLabel);
    // The HTTP status is not judged: a JSON object is the service's answer whatever the status.
    JsonRefusal refusal = JsonRefusal::none;
    nlohmann::json parsed = parseBoundedJson(body, JsonBounds::serviceAnswer(response.deadline), &refusal);
    if (refusal == JsonRefusal::late) return errorAnswer("999", kNotReadInTimeLabel);
    if (parsed.is_discarded() || !parsed.is_object()) return errorAnswer("998", kNotUnderstoodLabel);
    return parsed;
}

void orvMultipartRequest::sendMultipartRequest(const std::string& url,
                                               const std::map<std::string, Image>& fileList,
                                               const std::map<std::string, std::string>& paramList) {
    // The generation is taken before encoding, so even the early refusal below is stored only
    // while this request is still the latest.
    const std::uint64_t generation = state_->startOver();

    MultipartBody::JpegParts jpegs;
    for (const auto& [name, image] : fileList) {
        // Quality 100; an empty buffer marks a failed encoding.
        std::vector<std::uint8_t> jpeg = image.toJpeg(100);
        if (jpeg.empty()) {
            state_->store(generation, errorAnswer("999", kNotEncodedLabel));
            return;
        }
        jpegs.emplace_back(name, std::move(jpeg));
    }
    const std::string boundary = platform::randomUuid();
    std::string body = MultipartBody::build(boundary, paramList, jpegs);

    http::post(
        url, std::move(body), {MultipartBody::contentTypeHeader(boundary)},
        [state = state_, generation](http::Response response) {
            state->store(generation, answerFor(response));
        },
        requestTimeout());
}

}  // namespace orvid
