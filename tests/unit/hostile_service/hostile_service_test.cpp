// A parameters or matching service that answers too much, too slowly or with plain-http addresses,
// met through the library's real client and a real database file.
#include <future>

#include "core/OrvIdConfigure.h"
#include "core/dataUtils.h"
#include "core/orvIdParams.h"
#include "core/orvMultipartRequest.h"
#include "platform/base/Console.h"
#include "unit/hostile_service/HostileServiceSupport.h"
#include "unit/core/LoopbackServer.h"
#include "unit/core/ParamsTestSupport.h"

using namespace orvid;
using namespace std::chrono_literals;
using nlohmann::json;
using orvid::loopback::LoopbackServer;
using orvid::loopback::ScriptedAnswer;
using orvid::loopback::StreamedBody;
using orvid::testing::FreshStore;
using orvid::testing::sampleAnswer;
using namespace orvid::hostile;

namespace {

// Holds the two arguments loadAndConfigure hands its callback, so load() can pass them across the
// promise.
struct LoadOutcome {
    bool success = false;
    std::optional<OrvIdError> error;
};

// A complete answer with a text of `bytes` bytes (streamed, never held whole) in response_data.
StreamedBody paddedAnswer(const json& answer, std::uint64_t bytes) {
    // A placeholder string is dumped and the text split around it, so a body of any size is never
    // built in memory.
    json padded = answer;
    padded["response_data"]["padding"] = "@PAD@";
    const std::string text = padded.dump();
    const std::size_t at = text.find("@PAD@");
    constexpr std::size_t chunkBytes = 64 * 1024;
    // at + 5 skips only the five placeholder characters, keeping the quotes dump() wrote, so the x
    // chunks sit inside a JSON string; the chunk count rounds down, 50 MiB giving 800 chunks of 64
    // KiB.
    return StreamedBody{text.substr(0, at), std::string(chunkBytes, 'x'), bytes / chunkBytes, 0ms,
                        text.substr(at + 5)};
}

StreamedBody endlessAnswer(std::chrono::milliseconds pause = 0ms,
                           std::string chunk = std::string(64 * 1024, 'x')) {
    // The body opens a string inside response_data and its tail is empty, so however many chunks
    // arrive the JSON is never closed.
    return StreamedBody{R"({"status_code":"000","status_label":"OK","response_data":{"padding":")",
                        std::move(chunk), 0, pause, ""};
}

class HostileService : public FreshStore {
protected:
    void SetUp() override {
        FreshStore::SetUp();
        // The loopback address is set before the reset so that the reset picks it up and every
        // load in the fixture reaches this service.
        platform::ServiceSettings::setParametersUrl(service.url("/get_parameters"));
        SdkSetting::resetForTesting();  // takes the built-in address again
    }

    LoadOutcome load() {
        std::promise<LoadOutcome> promise;
        auto future = promise.get_future();
        // The callback fills a promise that is local to load(); the 60 s wait bounds a hung load,
        // and http::waitForAll() lets the request finish before the next case scripts the service.
        OrvIdConfigure::shared().loadAndConfigure([&](bool success, std::optional<OrvIdError> error) {
            promise.set_value({success, std::move(error)});
        });
        EXPECT_EQ(future.wait_for(60s), std::future_status::ready);
        http::waitForAll();
        return future.get();
    }

    void storeConfiguration(const json& answer) {
        service.script({200, answer.dump()});
        // An ASSERT in a void helper returns only from the helper, but gtest still marks the test
        // failed.
        ASSERT_TRUE(load().success);
    }

    // Every stored row of the configuration, for comparing before and after.
    std::vector<std::vector<std::string>> storedRows() const {
        // Rows are sorted by their first two columns and the tables read in a fixed order, so two
        // snapshots compare row by row.
        std::vector<std::vector<std::string>> rows;
        for (const char* table :
             {"SdkSetting", "products", "services", "Checks", "textService", "textChecks"})
            for (auto& row : sql(std::string("SELECT * FROM ") + table + " ORDER BY 1,2;"))
                rows.push_back(row);
        return rows;
    }

    std::string storedServiceConfig(const std::string& product, const std::string& serviceId) const {
        return orvIdParams::shared().getServiceConfig(product, serviceId);
    }

    LoopbackServer service;
};

TEST_F(HostileService, anEndlessAHugeOrADrippingAnswerFailsWithMemoryBoundedAndTheStoredConfigurationKept) {
    storeConfiguration(sampleAnswer(kStoredTimestamp));
    const auto before = storedRows();
    // The 3 s request timeout is what ends the endless and dripping bodies; the 20 s check below
    // leaves room above it.
    OrvIdConf::shared().setRequestTimeout(3s);

    struct Case {
        const char* name;
        StreamedBody body;
        int code;
    };
    const Case cases[] = {
        {"endless", endlessAnswer(), 402},
        // Valid and newer: without a limit it would be stored.
        {"huge", paddedAnswer(sampleAnswer(kNewTimestamp), 50ull * 1024 * 1024), 402},
        {"drip", endlessAnswer(50ms, "x"), 500},
    };
    for (const Case& c : cases) {
        // ru_maxrss is the peak so far, so the difference counts only growth past earlier peaks;
        // 100 * 1024 KiB is twice the huge body, which must not be held whole.
        const long residentBefore = maxResidentKilobytes();
        ScriptedAnswer answer;
        answer.streamed = c.body;
        service.script(answer);
        const auto started = std::chrono::steady_clock::now();
        const LoadOutcome outcome = load();

        EXPECT_FALSE(outcome.success) << c.name;
        ASSERT_TRUE(outcome.error) << c.name;
        EXPECT_EQ(outcome.error->code, c.code) << c.name;
        EXPECT_FALSE(OrvIdConf::shared().configDidLoaded()) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - started, 20s) << c.name;
        EXPECT_LT(maxResidentKilobytes() - residentBefore, 100 * 1024) << c.name;
        // Even the huge answer, valid and newer, must leave every stored row as it was.
        EXPECT_EQ(storedRows(), before) << c.name;
    }
}

TEST_F(HostileService, aValidAnswerWithinTheLimitIsStillStored) {
    ScriptedAnswer answer;
    // Three MiB of padding must not trip the limit that the 50 MiB case hits, so the newer
    // timestamp is stored.
    answer.streamed = paddedAnswer(sampleAnswer(kNewTimestamp), 3ull * 1024 * 1024);
    service.script(answer);
    EXPECT_TRUE(load().success);
    EXPECT_EQ(sql("SELECT timestamp FROM SdkSetting;").at(0).at(0), std::to_string(kNewTimestamp));
}

TEST_F(HostileService, aMatchingAnswerAboveTheLimitIsStoredAsNotUnderstood) {
    ScriptedAnswer answer;
    answer.streamed = endlessAnswer();
    service.script(answer);
    orvMultipartRequest client;
    // The matching client reports no failure; an endless answer must turn into the 998 status with
    // the not-understood label, waited for up to 30 s.
    client.sendMultipartRequest(service.url("/compare"), {}, {{"token", "t"}});
    ASSERT_TRUE(loopback::eventually([&] { return client.hasResponse(); }, 30s));
    EXPECT_EQ(client.getResponse(),
              (json{{"status_code", "998"}, {"status_label", orvMultipartRequest::kNotUnderstoodLabel}}));
}

// `inner` wrapped in `levels` one-member objects: {"d":{"d":...inner...}}.
std::string nestedIn(int levels, const std::string& inner) {
    std::string text;
    // For two levels and inner "1" the text is {"d":{"d":1}}: two openings of five characters, the
    // 1 and two braces, 13 bytes.
    text.reserve(levels * 6 + inner.size() + levels);
    for (int i = 0; i < levels; ++i) text += "{\"d\":";
    text += inner;
    text.append(levels, '}');
    return text;
}

// A complete, newer parameters answer with one member nested `levels` deep.
std::string deeplyNestedAnswer(int levels) {
    json answer = sampleAnswer(kNewTimestamp);
    answer["response_data"]["extra"] = "@DEEP@";
    std::string text = answer.dump();
    // The eight characters replaced are the quoted placeholder dump() wrote, so the nesting takes
    // the place of the whole string value.
    text.replace(text.find("\"@DEEP@\""), 8, nestedIn(levels, "1"));
    return text;
}

TEST_F(HostileService, aDeeplyNestedAnswerIsNotUnderstoodAndNothingCrashes) {
    storeConfiguration(sampleAnswer(kStoredTimestamp));
    const auto before = storedRows();
    // About 2.4 MB, within the size limit; copied recursively it would run the stack out.
    service.script({200, deeplyNestedAnswer(400000)});
    const LoadOutcome deep = load();
    EXPECT_FALSE(deep.success);
    ASSERT_TRUE(deep.error);
    // The deep answer fails with the same code as the oversized bodies and the rows stay
    // unchanged.
    EXPECT_EQ(deep.error->code, 402);
    EXPECT_EQ(storedRows(), before);
    // A real answer's few levels still load.
    service.script({200, deeplyNestedAnswer(8)});
    EXPECT_TRUE(load().success);

    // Depths on either side of the parameters case's 400 000 must both give the matching client's
    // not-understood answer.
    for (const int levels : {200000, 600000}) {
        service.script({200, nestedIn(levels, R"({"status_code":"000"})")});
        orvMultipartRequest client;
        client.sendMultipartRequest(service.url("/compare"), {}, {{"token", "t"}});
        ASSERT_TRUE(loopback::eventually([&] { return client.hasResponse(); }, 30s));
        EXPECT_EQ(client.getResponse(),
                  (json{{"status_code", "998"}, {"status_label", orvMultipartRequest::kNotUnderstoodLabel}}))
            << levels;
    }
}

// The addresses an answer carries, set in one place.
json withAddresses(json answer, const std::string& parameters, const std::string& logText,
                   const std::string& matching) {
    auto& data = answer["response_data"];
    data["channel_params"]["get_parameters_url"] = parameters;
    data["products_params"]["01"]["log_text_url"] = logText;
    // api_url gets the same address as log_text_url, so one argument sets both product addresses
    // the tests read back.
    data["products_params"]["01"]["api_url"] = logText;
    data["products_params"]["02"]["services_params"]["01"]["serviceConfigs"]["matching_multiple_api_url"] =
        matching;
    return answer;
}

std::string matchingAddressIn(const std::string& serviceConfig) {
    const json config = dataUtils::shared().string2json(serviceConfig);
    // Gives "(none)" instead of throwing when the stored configuration has no matching address, so
    // the tests compare plain text.
    return config.contains("matching_multiple_api_url")
               ? config["matching_multiple_api_url"].get<std::string>()
               : "(none)";
}

TEST_F(HostileService, receivedPlainHttpAddressesToAnotherMachineAreNotStored) {
    ::testing::internal::CaptureStderr();
    storeConfiguration(
        withAddresses(sampleAnswer(kStoredTimestamp), "http://params.example.com/get_parameters",
                      "http://upload.example.com/log_text?token=abc", "http://match.example.com/compare"));
    const std::string console = ::testing::internal::GetCapturedStderr();

    // Each plain-http address to another host is stored empty rather than kept.
    EXPECT_EQ(orvIdParams::shared().geParamsApiUrl(), "");
    EXPECT_EQ(orvIdParams::shared().getProductApiUrls("01").at("log_text_url"), "");
    EXPECT_EQ(orvIdParams::shared().getProductApiUrls("01").at("api_url"), "");
    const std::string config = storedServiceConfig("02", "01");
    EXPECT_EQ(matchingAddressIn(config), "(none)");
    EXPECT_NE(config.find("security"), std::string::npos);  // the rest of the configuration stays
    EXPECT_NE(console.find("upload.example.com"), std::string::npos) << console;
    // The rejected host is named on the console but the query string carrying the token is not.
    EXPECT_EQ(console.find("token=abc"), std::string::npos) << console;
    EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 4) << console;
}

TEST_F(HostileService, aDowngradeKeepsThePreviousSafeAddressesAndLoopbackOrHttpsOnesAreStoredAsGiven) {
    const std::string httpsParams = "https://params.example.com/get_parameters";
    const std::string httpsUpload = "https://upload.example.com/log_text";
    const std::string loopbackMatching = "http://localhost:9/compare";
    storeConfiguration(
        withAddresses(sampleAnswer(kStoredTimestamp), httpsParams, httpsUpload, loopbackMatching));
    EXPECT_EQ(orvIdParams::shared().geParamsApiUrl(), httpsParams);
    EXPECT_EQ(matchingAddressIn(storedServiceConfig("02", "01")), loopbackMatching);

    // This newer answer carries only plain-http addresses to other hosts; its timestamp is stored
    // while each address keeps its earlier https or loopback value.
    storeConfiguration(withAddresses(sampleAnswer(kNewTimestamp), "http://params.example.com/get_parameters",
                                     "http://upload.example.com/log_text",
                                     "http://match.example.com/compare"));
    EXPECT_EQ(sql("SELECT timestamp FROM SdkSetting;").at(0).at(0), std::to_string(kNewTimestamp));
    EXPECT_EQ(orvIdParams::shared().geParamsApiUrl(), httpsParams);
    EXPECT_EQ(orvIdParams::shared().getProductApiUrls("01").at("log_text_url"), httpsUpload);
    EXPECT_EQ(matchingAddressIn(storedServiceConfig("02", "01")), loopbackMatching);
}

TEST_F(HostileService, aStoredPlainHttpParametersAddressIsReplacedByTheBuiltInOneAtTheNextStart) {
    // The bool says whether a stored address survives a restart: loopback http on IPv4 or IPv6 and
    // https are kept, while plain http to another host and another scheme give way to the address
    // SetUp set.
    const std::pair<std::string, bool> cases[] = {
        {"http://params.example.com/get_parameters", false},
        {"http://127.0.0.1:9/get_parameters", true},
        {"http://[::1]:9/get_parameters", true},
        {"https://params.example.com/get_parameters", true},
        {"gopher://params.example.com/x", false},
    };
    for (const auto& [storedAddress, used] : cases) {
        const std::string& stored = storedAddress;  // clang 14 cannot capture a structured binding
        // Deleting and inserting in one transaction leaves a single SdkSetting row whose fifth
        // value is the address under test.
        orvIdDataFile::shared().runInTransaction([&] {
            orvIdDataFile::shared().deleteData();
            orvIdDataFile::shared().InsertIntoSdkSetting("1", "0", "no", "fra", stored, "1", "", "", "", "");
        });
        // The reset makes SdkSetting read the row again, as at a fresh start.
        SdkSetting::resetForTesting();
        EXPECT_EQ(SdkSetting::shared().paramServerUrl.get(), used ? stored : service.url("/get_parameters"))
            << stored;
    }
}

TEST(TerminalSafe, controlCharactersGoAndLinesStayWhole) {
    // The NUL case is built with its length, 8, because a string made from the literal alone would
    // stop at the NUL byte.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"plain text, 100 %", "plain text, 100 %"},
        {"line one\nline two\r\nthree\ttabs", "line one line two  three tabs"},
        {"\x1b[31mred\x1b[0m\a", "[31mred[0m"},
        {std::string("nul\0byte", 8), "nulbyte"},
        {"del\x7f", "del"},
        {"c1 \xc2\x9b"
         "2J and \xc2\x85 next line",
         "c1 2J and  next line"},
        {"é 日本 \xf0\x9f\x98\x80 \xc2\xa0", "é 日本 \xf0\x9f\x98\x80 \xc2\xa0"},
        {"lone \x9b byte", "lone ? byte"},
        {"overlong \xc0\xaf slash", "overlong ?? slash"},
        {"surrogate \xed\xa0\x80", "surrogate ???"},
        {"cut \xe6\x97", "cut ??"},
    };
    for (const auto& [text, safe] : cases) EXPECT_EQ(terminalSafe(text), safe) << text;
}

}  // namespace
