// libFuzzer target over the reply to an upload: any bytes, with any transfer outcome, become the
// stored answer, which is always a JSON object, and an error answer carries a known code.
#include <chrono>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "core/BoundedJson.h"
#include "core/orvMultipartRequest.h"
#include "platform/net/HttpClient.h"

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

bool isErrorAnswer(const nlohmann::json& answer, const char* code) {
    return answer.size() == 2 && answer.value("status_code", "") == code && answer.contains("status_label");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvid::http::Response response;
    response.status = 200;
    response.body.assign(reinterpret_cast<const char*>(data), size);

    const nlohmann::json answer = orvid::orvMultipartRequest::answerFor(response);
    require(answer.is_object());
    // An answer is taken as it parses within the bounds of a service's answer (nesting, size, its
    // status given once); beyond them it is not understood.
    const nlohmann::json parsed = orvid::parseBoundedJson(
        response.body, orvid::JsonBounds::serviceAnswer(std::chrono::steady_clock::time_point::max()));
    if (!parsed.is_discarded() && parsed.is_object()) require(answer == parsed);
    else require(isErrorAnswer(answer, response.body.empty() ? "999" : "998"));
    const nlohmann::json unbounded = nlohmann::json::parse(response.body, nullptr, false);
    if (parsed.is_discarded() && !unbounded.is_discarded()) require(isErrorAnswer(answer, "998"));

    response.bodyTooLarge = true;
    require(isErrorAnswer(orvid::orvMultipartRequest::answerFor(response), "998"));
    response.transportError = "Timeout was reached";
    require(isErrorAnswer(orvid::orvMultipartRequest::answerFor(response), "999"));
    return 0;
}
