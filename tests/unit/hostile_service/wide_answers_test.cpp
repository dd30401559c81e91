// Small answers that would expand: wide lists of values, repeated codes, a repeated status. Met
// through the library's real client, a loopback service and a real database file.
#include <future>

#include "core/OrvIdConfigure.h"
#include "core/orvIdParams.h"
#include "core/orvMultipartRequest.h"
#include "core/productParams.h"
#include "unit/core/LoopbackServer.h"
#include "unit/core/ParamsTestSupport.h"
#include "unit/hostile_service/HostileServiceSupport.h"

using namespace orvid;
using namespace orvid::hostile;
using namespace std::chrono_literals;
using nlohmann::json;
using orvid::testing::sampleAnswer;

namespace {

constexpr std::size_t kBelowSizeLimit = 4 * 1024 * 1024 - 1024;

// `text` with the JSON value "@WIDE@" replaced by a list of `item` repeated to about `bytes`.
std::string widened(std::string text, const std::string& item, std::size_t bytes) {
    std::string list = "[" + item;
    while (list.size() + item.size() + 2 + text.size() < bytes) list += "," + item;
    list += "]";
    text.replace(text.find("\"@WIDE@\""), 8, list);
    return text;
}

json withMember(json answer, const std::string& key, const json& value) {
    answer["response_data"][key] = value;
    return answer;
}

// A newer answer whose product "01" lists its service "03fra" `times` times.
std::string repeatedService(std::size_t times, long long timestamp) {
    json answer = sampleAnswer(timestamp);
    answer["response_data"]["products_params"]["01"]["active_services"] = "@WIDE@";
    const std::string text = answer.dump();
    return widened(text, "\"03fra\"", text.size() + times * 8);
}

// A newer answer whose product "01" lists `count` distinct services, each one configured.
json manyServices(std::size_t count, long long timestamp) {
    json answer = sampleAnswer(timestamp);
    json& product = answer["response_data"]["products_params"]["01"];
    product["active_services"] = json::array();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string code = "03x" + std::to_string(i);
        product["active_services"].push_back(code);
        product["services_params"][code] = product["services_params"]["03fra"];
    }
    return answer;
}

struct LoadOutcome {
    bool success = false;
    int code = 0;
};

class WideAnswers : public orvid::testing::FreshStore {
protected:
    void SetUp() override {
        FreshStore::SetUp();
        platform::ServiceSettings::setParametersUrl(service.url("/get_parameters"));
        SdkSetting::resetForTesting();  // takes the built-in address again
    }

    LoadOutcome load(const std::string& body) {
        service.script({200, body});
        std::promise<LoadOutcome> promise;
        auto future = promise.get_future();
        OrvIdConfigure::shared().loadAndConfigure([&](bool success, std::optional<OrvIdError> error) {
            promise.set_value({success, error ? error->code : 0});
        });
        EXPECT_EQ(future.wait_for(120s), std::future_status::ready);
        http::waitForAll();
        return future.get();
    }

    json matchingAnswer(const std::string& body) {
        service.script({200, body});
        orvMultipartRequest client;
        client.sendMultipartRequest(service.url("/compare"), {}, {{"token", "t"}});
        EXPECT_TRUE(loopback::eventually([&] { return client.hasResponse(); }, 120s));
        return client.getResponse();
    }

    std::string storedRowCount(const std::string& table) const {
        return sql("SELECT count(*) FROM " + table + ";").at(0).at(0);
    }

    loopback::LoopbackServer service;
};

TEST_F(WideAnswers, aParametersAnswerIsReadWithinItsTimeoutAndRepeatedCodesAreStoredOnce) {
    ASSERT_TRUE(load(sampleAnswer(kStoredTimestamp).dump()).success);
    const std::string storedServices = storedRowCount("services");
    OrvIdConf::shared().setRequestTimeout(2s);
    const std::string wide = withMember(sampleAnswer(kNewTimestamp), "x", "@WIDE@").dump();

    struct Case {
        const char* name;
        std::string body;
        int code;              // 0: stored
        std::string services;  // the services rows stored after
    };
    const Case cases[] = {
        // 600 000 objects: read with the parser's callback, some 90 s; too many values to build.
        {"wide objects", widened(wide, "{}", 600'000 * 3), 402, storedServices},
        {"wide texts", widened(wide, "\"\"", kBelowSizeLimit), 402, storedServices},
        {"failure status then success",
         R"({"status_code":"105","status_label":"Expired token",)" + sampleAnswer(kNewTimestamp).dump().substr(1),
         402, storedServices},
        // Each mention would be stored with its checks: 50 000 services rows.
        {"one service 50 000 times", repeatedService(50'000, kNewTimestamp), 0, "2"},
        {"as many services as taken", manyServices(kMaxListedCodes, kNewTimestamp + 1).dump(), 0,
         std::to_string(kMaxListedCodes + 1)},
        {"more services than taken", manyServices(kMaxListedCodes + 1, kNewTimestamp + 2).dump(), 402,
         std::to_string(kMaxListedCodes + 1)},
    };
    for (const Case& c : cases) {
        const auto started = std::chrono::steady_clock::now();
        const LoadOutcome outcome = load(c.body);
        EXPECT_EQ(outcome.success, c.code == 0) << c.name;
        EXPECT_EQ(outcome.code, c.code) << c.name;
        // The time-out with room for a busy machine.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 20s) << c.name;
        EXPECT_EQ(storedRowCount("services"), c.services) << c.name;
    }
    EXPECT_EQ(orvIdParams::shared().getActiveServices("01").size(), kMaxListedCodes);
}

TEST_F(WideAnswers, aMatchingAnswerWithItsStatusRepeatedOrTooManyValuesIsNotUnderstood) {
    const json notUnderstood{{"status_code", "998"}, {"status_label", orvMultipartRequest::kNotUnderstoodLabel}};
    struct Case {
        const char* name;
        std::string body;
        json answer;
    };
    const Case cases[] = {
        // About 1.4 million texts: some 100 MB for each copy of the answer held.
        {"wide texts", widened(R"({"status_code":"000","a":"@WIDE@"})", "\"\"", kBelowSizeLimit),
         notUnderstood},
        {"failure then success", R"({"status_code":"998","status_code":"000"})", notUnderstood},
        {"label repeated", R"({"status_code":"000","status_label":"a","status_label":"b"})", notUnderstood},
        // Below the top level, and other keys, are the service's own affair.
        {"a nested key repeated", R"({"status_code":"000","m":{"status_code":"1","status_code":"2"}})",
         json{{"status_code", "000"}, {"m", {{"status_code", "2"}}}}},
    };
    for (const Case& c : cases) {
        const long residentBefore = maxResidentKilobytes();
        EXPECT_EQ(matchingAnswer(c.body), c.answer) << c.name;
        EXPECT_LT(maxResidentKilobytes() - residentBefore, 60 * 1024) << c.name;
    }
}

}  // namespace
