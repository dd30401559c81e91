// libFuzzer target over the parameters service's answer: any bytes are read as the service's JSON,
// and its response_data (or the whole object) is checked into a configuration. A refused answer
// must say why; an accepted one must be whole.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "core/BoundedJson.h"
#include "core/ParametersAnswer.h"

namespace {

using nlohmann::json;

void require(bool condition) {
    if (!condition) __builtin_trap();
}

bool isIntegerText(const std::string& text) {
    const std::size_t first = (!text.empty() && text[0] == '-') ? 1 : 0;
    if (text.size() == first) return false;
    for (std::size_t i = first; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

void checkAccepted(const orvid::ParametersAnswer& answer) {
    require(isIntegerText(answer.timestamp));
    require(isIntegerText(answer.last_update));
}

void readData(const json& responseData) {
    std::string problem;
    const auto answer = orvid::ParametersAnswer::read(responseData, problem);
    if (!answer) {
        require(!problem.empty());
        return;
    }
    checkAccepted(*answer);
    // Reading is a function of the tree alone.
    std::string again;
    const auto second = orvid::ParametersAnswer::read(responseData, again);
    require(second && second->timestamp == answer->timestamp &&
            second->products.size() == answer->products.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    // The answer is read as the service's client reads it: within the nesting bound.
    const json answer = orvid::parseBoundedJson(body);
    if (answer.is_discarded()) return 0;
    const auto responseData = answer.is_object() ? answer.find("response_data") : answer.end();
    if (answer.is_object() && responseData != answer.end()) {
        if (auto timestamp = responseData->find("timestamp");
            responseData->is_object() && timestamp != responseData->end())
            if (auto text = orvid::ParametersAnswer::integerText(*timestamp)) require(isIntegerText(*text));
        readData(*responseData);
    } else {
        readData(answer);
    }
    return 0;
}
