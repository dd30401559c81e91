/*
 * Tests the parameter exchange end to end: OrvIdConfigure posts a form to a local
 * ParametersService, OrvIdConf reads the JSON answer, and a new configuration is walked into the
 * tables read by orvIdParams and into the SdkSetting colours. The fixture points the parameters
 * address at the local server before each test. The load and exchange helpers turn the
 * asynchronous callbacks into values through promises, then wait for all HTTP work so no request
 * outlives its test. Cases cover the posted form, the timestamp comparison that decides whether
 * the store is rewritten, error codes 400, 402, 500 and 507 with the stored configuration kept,
 * refusal of malformed answers, and an address carried to the next process.
 */
#include <fstream>
#include <future>

#include "ParamsTestSupport.h"
#include "core/OrvIdConfigure.h"
#include "core/dataUtils.h"
#include "core/orvIdParams.h"

using namespace orvid;
using namespace std::chrono_literals;
using nlohmann::json;
using orvid::testing::FreshStore;
namespace fs = std::filesystem;
using orvid::testing::ParametersService;
using orvid::testing::sampleAnswer;

namespace {

// What loadAndConfigure's callback reported, plus the thread it ran on so a test can check it did
// not run on the caller's thread.
struct LoadOutcome {
    bool success = false;
    std::optional<OrvIdError> error;
    std::thread::id thread;
};

// What getConf's callback reported; newConfiguration is present only when the answer is taken as a
// new configuration.
struct ExchangeOutcome {
    bool success = false;
    std::optional<json> newConfiguration;
    std::optional<OrvIdError> error;
};

class ParametersExchange : public FreshStore {
protected:
    // The address must be set before resetForTesting so the settings start from this server's
    // address.
    void SetUp() override {
        FreshStore::SetUp();
        platform::ServiceSettings::setParametersUrl(service.url());
        SdkSetting::resetForTesting();  // takes the built-in address again
    }

    // Counts callback calls and fulfils the promise only on the first, since a second set_value
    // would throw; the count is then expected to be exactly one.
    LoadOutcome load() {
        std::promise<LoadOutcome> promise;
        auto future = promise.get_future();
        std::atomic<int> calls{0};
        OrvIdConfigure::shared().loadAndConfigure([&](bool success, std::optional<OrvIdError> error) {
            if (++calls == 1) promise.set_value({success, std::move(error), std::this_thread::get_id()});
        });
        // Twenty seconds bounds a hung exchange, and waitForAll lets pending requests finish
        // before the outcome is read.
        EXPECT_EQ(future.wait_for(20s), std::future_status::ready);
        http::waitForAll();
        EXPECT_EQ(calls.load(), 1);
        return future.get();
    }

    // Runs only the exchange step, so a test can see whether an answer counts as a new
    // configuration.
    ExchangeOutcome exchange() {
        std::promise<ExchangeOutcome> promise;
        auto future = promise.get_future();
        OrvIdConf::shared().getConf(
            [&](bool success, std::optional<json> configuration, std::optional<OrvIdError> error) {
                promise.set_value({success, std::move(configuration), std::move(error)});
            });
        EXPECT_EQ(future.wait_for(20s), std::future_status::ready);
        http::waitForAll();
        return future.get();
    }

    // The form fields of the last request, decoded, with the number of pairs in the raw body.
    std::multimap<std::string, std::string> lastForm() const {
        // The server records every request it received; the last one belongs to the most recent
        // load.
        const auto requests = service.requests();
        EXPECT_FALSE(requests.empty());
        return requests.empty() ? std::multimap<std::string, std::string>{} : requests.back().params;
    }

    // Local HTTP server that records requests and replies with the answer set through answer().
    ParametersService service;
};

// Builds a body holding only the two status fields and no response_data.
json withStatus(const char* code, const char* label) {
    return json{{"status_code", code}, {"status_label", label}};
}

}  // namespace

// The bundle identifier and token set here appear verbatim in the posted body below.
TEST_F(ParametersExchange, aFreshInstallationPostsSevenFieldsAndStoresTheNewConfiguration) {
    platform::DeviceInfo::shared().setBundleIdentifier("com.example.host");
    OrvIdConfigure::shared().setup("T0K");
    service.answer(sampleAnswer());

    // Nothing is stored yet, so the form carries the empty store's eleven-zero timestamp.
    const LoadOutcome outcome = load();

    EXPECT_TRUE(outcome.success);
    EXPECT_FALSE(outcome.error);
    // The callback runs on a thread other than the test's.
    EXPECT_NE(outcome.thread, std::this_thread::get_id());
    EXPECT_TRUE(OrvIdConf::shared().configDidLoaded());
    EXPECT_EQ(OrvIdConf::shared().status_code(), "000");
    EXPECT_EQ(OrvIdConf::shared().status_label(), "OK");

    const auto request = service.requests().at(0);
    // Seven fields in a fixed order, joined by '&' with no trailing separator.
    EXPECT_EQ(request.body,
              "token=T0K&timestamp=00000000000&application_id=com.example.host&OrvIDlibVersion=3001&"
              "OrvIDCoreVersion=173454&OrvIDSDKVersion=1748&device_id=7c3e");

    const auto& params = orvIdParams::shared();
    EXPECT_EQ(params.getCurrentTimeStamp(), "1717000000123");
    // The stored SdkSetting row ends with the four colours in the order corners, detected face,
    // detected text, text.
    EXPECT_EQ(sql("SELECT * FROM SdkSetting;").at(0),
              (std::vector<std::string>{"1717000000123", "0", "no", "fra", "", "1717000000", "#CD5C5C",
                                        "#00FF00", "#0000FF", "#FFFFFF"}));
    EXPECT_EQ(params.getActiveServices("01"), (std::vector<std::string>{"0102mar", "03fra"}));
    EXPECT_EQ(params.getActiveLamguages("02"), (std::vector<std::string>{"fra", "eng"}));
    EXPECT_EQ(params.getActiveChecks("01", "0102mar"),
              (std::vector<std::string>{"11", "13", "01", "04", "06"}));
    EXPECT_EQ(
        dataUtils::shared().string2json(params.getServiceConfig("02", "01"))["security"]["NumberOfChecks"],
        "1");
    EXPECT_EQ(dataUtils::shared().string2json(params.getCheckConfig("01", "03fra", "11"))["delay"], 8);
    EXPECT_EQ(params.getServiceHmis("01", "0102", "fra"),
              (std::vector<std::string>{"Présentez le recto", "Merci", "Présentez le verso"}));
    EXPECT_EQ(params.getCheckHmis("01", "eng", "11"), std::vector<std::string>{"No document detected"});
    EXPECT_EQ(params.getProductApiUrls("01").at("log_text_url"), "http://127.0.0.1:1/log_text");

    // Rows follow the walk: active services and their active checks only, every text.
    EXPECT_EQ(rowCount("products"), 2u);
    EXPECT_EQ(rowCount("services"), 3u);  // 0102mar, 03fra, 01 (9999xx is not active)
    EXPECT_EQ(rowCount("Checks"), 8u);
    EXPECT_EQ(rowCount("textChecks"), 5u);
    EXPECT_EQ(rowCount("textService"), 5u);
    EXPECT_EQ(sql("SELECT neededFiles FROM Checks WHERE idChecks = '06';").at(0).at(0), "recto-verso");

    // After a successful load the colours are also held in memory by SdkSetting, not only in the
    // table.
    SdkSetting& settings = SdkSetting::shared();
    EXPECT_EQ(settings.corners_color.get(), "#CD5C5C");
    EXPECT_EQ(settings.detected_face_color.get(), "#00FF00");
    EXPECT_EQ(settings.detected_text_color.get(), "#0000FF");
    EXPECT_EQ(settings.text_color.get(), "#FFFFFF");
}

TEST_F(ParametersExchange, theSameTimestampLeavesTheDatabaseAndCopiesTheStoredColours) {
    // sampleAnswer(42) carries timestamp 42, which the next load sends back.
    service.answer(sampleAnswer(42));
    ASSERT_TRUE(load().success);
    restartProcess();  // a new process: colours empty, flag false
    platform::ServiceSettings::setParametersUrl(service.url());
    SdkSetting::resetForTesting();
    // The colours start empty, so any value seen later was copied from the database.
    EXPECT_EQ(SdkSetting::shared().corners_color.get(), "");

    json same = sampleAnswer(42);
    // The changed active_services must not reach the database because the timestamp matches.
    same["response_data"]["products_params"]["01"]["active_services"] = json::array({"changed"});
    service.answer(same);
    const LoadOutcome outcome = load();

    EXPECT_TRUE(outcome.success);
    EXPECT_TRUE(OrvIdConf::shared().configDidLoaded());
    // The form sent the stored 42, and the answer repeated it.
    EXPECT_EQ(lastForm().find("timestamp")->second, "42");
    EXPECT_EQ(orvIdParams::shared().getActiveServices("01"), (std::vector<std::string>{"0102mar", "03fra"}));
    // With an unchanged timestamp the colours are read from the stored row into memory.
    EXPECT_EQ(SdkSetting::shared().corners_color.get(), "#CD5C5C");
    EXPECT_EQ(SdkSetting::shared().text_color.get(), "#FFFFFF");
}

// With nothing stored, the request sends the empty store's run of zeros: an answer repeating it
// says nothing about a configuration, and only one that carries a whole configuration configures.
TEST_F(ParametersExchange, anAnswerRepeatingTheEmptyStoresTimestampMustCarryAWholeConfiguration) {
    // A success status with only the eleven-zero timestamp and no configuration data.
    service.answer(json{{"status_code", "000"},
                        {"status_label", "Success"},
                        {"response_data", {{"timestamp", "00000000000"}}}});
    ::testing::internal::CaptureStderr();
    LoadOutcome outcome = load();
    // The reason is written to standard error, which the test captures to find "incomplete".
    const std::string console = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(lastForm().find("timestamp")->second, "00000000000");
    EXPECT_FALSE(outcome.success);
    // 402 is the code for an answer that cannot be used.
    EXPECT_EQ(outcome.error, OrvIdError(402));
    EXPECT_NE(console.find("incomplete"), std::string::npos) << console;
    EXPECT_FALSE(OrvIdConf::shared().configDidLoaded());
    EXPECT_EQ(rowCount("SdkSetting"), 0u);

    json whole = sampleAnswer();
    // The same eleven-zero timestamp with a whole configuration is stored and then read back
    // unchanged.
    whole["response_data"]["timestamp"] = "00000000000";
    service.answer(whole);
    outcome = load();
    EXPECT_TRUE(outcome.success);
    EXPECT_TRUE(OrvIdConf::shared().configDidLoaded());
    EXPECT_EQ(orvIdParams::shared().getActiveServices("01"), (std::vector<std::string>{"0102mar", "03fra"}));
    EXPECT_EQ(orvIdParams::shared().getCurrentTimeStamp(), "00000000000");
}

TEST_F(ParametersExchange, theTimestampIsComparedAsDecimalDigits) {
    service.answer(sampleAnswer(1234));
    ASSERT_TRUE(load().success);

    // 1234 as a number or as text equals the stored "1234"; 1235 differs, and "-1234" is also
    // reported as new.
    const std::pair<json, bool> cases[] = {
        {1234, false},
        {"1234", false},
        {1235, true},
        {"-1234", true},
    };
    for (const auto& [timestamp, isNew] : cases) {
        json answer = sampleAnswer();
        answer["response_data"]["timestamp"] = timestamp;
        service.answer(answer);
        const ExchangeOutcome outcome = exchange();
        // Every case succeeds without error; only newConfiguration tells new from old.
        EXPECT_TRUE(outcome.success) << timestamp;
        EXPECT_EQ(outcome.newConfiguration.has_value(), isNew) << timestamp;
        EXPECT_FALSE(outcome.error) << timestamp;
    }
}

TEST_F(ParametersExchange, aTimestampSentAsDigitTextIsStoredUnchanged) {
    json answer = sampleAnswer();
    // Leading zeros are kept: the digit text is stored as sent, not renumbered.
    answer["response_data"]["timestamp"] = "0001717";
    service.answer(answer);
    ASSERT_TRUE(load().success);
    EXPECT_EQ(orvIdParams::shared().getCurrentTimeStamp(), "0001717");
}

TEST_F(ParametersExchange, failuresReportTheirCodeClearTheFlagAndKeepTheStoredConfiguration) {
    service.answer(sampleAnswer(7));
    ASSERT_TRUE(load().success);
    ASSERT_TRUE(OrvIdConf::shared().configDidLoaded());

    // Each failure gives the raw body, the expected error code and the userInfo map that error
    // must carry.
    struct Case {
        const char* name;
        std::string body;
        int code;
        std::map<std::string, std::string> userInfo;
    };
    // Unparseable or wrongly shaped bodies give 402, while a well-formed refusal with status 104
    // gives 400 and carries its status code and label in userInfo.
    const Case cases[] = {
        {"garbage", "<html>502 Bad Gateway</html>", 402, {}},
        {"empty body", "", 402, {}},
        {"bare number", "42", 402, {}},
        {"top-level array", "[]", 402, {}},
        {"refusal",
         withStatus("104", "token not valid").dump(),
         400,
         {{"status_code", "104"}, {"status_label", "token not valid"}}},
        {"no status", json{{"response_data", sampleAnswer()["response_data"]}}.dump(), 402, {}},
        {"status not text", json{{"status_code", 0}, {"status_label", "OK"}}.dump(), 402, {}},
        {"no response_data", withStatus("000", "OK").dump(), 402, {}},
    };
    for (const Case& failure : cases) {
        // The flag and a colour are set before each case so the test can see that a failure clears
        // the flag yet leaves the colour alone.
        OrvIdConf::shared().setConfigDidLoaded(true);  // as after an earlier success
        SdkSetting::shared().corners_color.set("#ABCDEF");
        service.answer(failure.body);
        const LoadOutcome outcome = load();
        EXPECT_FALSE(outcome.success) << failure.name;
        ASSERT_TRUE(outcome.error) << failure.name;
        EXPECT_EQ(outcome.error->domain, "OrvId-Conf") << failure.name;
        EXPECT_EQ(outcome.error->code, failure.code) << failure.name;
        EXPECT_EQ(outcome.error->userInfo, failure.userInfo) << failure.name;
        EXPECT_FALSE(OrvIdConf::shared().configDidLoaded()) << failure.name;
        EXPECT_EQ(SdkSetting::shared().corners_color.get(), "#ABCDEF") << failure.name;
        // The configuration stored by the first load stays in place after every failure.
        EXPECT_EQ(orvIdParams::shared().getCurrentTimeStamp(), "7") << failure.name;
        if (failure.code == 400) {
            // A refusal still records the server's status label.
            EXPECT_EQ(OrvIdConf::shared().status_label(), "token not valid");
        }
    }
}

TEST_F(ParametersExchange, anHttpErrorStatusWithAGoodAnswerIsASuccess) {
    // The HTTP status 500 is ignored when the body is a valid configuration.
    service.answer(sampleAnswer().dump(), 500);
    EXPECT_TRUE(load().success);
    EXPECT_TRUE(OrvIdConf::shared().configDidLoaded());
}

TEST_F(ParametersExchange, anUnreachableOrSilentServiceFailsWith500) {
    service.answer(sampleAnswer(9));
    ASSERT_TRUE(load().success);

    // Port 1 on the loopback address accepts no connection, so the request fails before any
    // answer.
    platform::ServiceSettings::setParametersUrl("http://127.0.0.1:1/get_parameters");
    SdkSetting::resetForTesting();
    LoadOutcome outcome = load();
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.error, OrvIdError(500));
    EXPECT_FALSE(OrvIdConf::shared().configDidLoaded());

    platform::ServiceSettings::setParametersUrl(service.url());
    SdkSetting::resetForTesting();
    // The server waits 3s while the client gives up after 1s, so a silent server is reported like
    // an unreachable one.
    service.delayAnswers(3s);
    OrvIdConf::shared().setRequestTimeout(1s);
    outcome = load();
    EXPECT_EQ(outcome.error, OrvIdError(500));
    EXPECT_EQ(orvIdParams::shared().getCurrentTimeStamp(), "9");
}

TEST_F(ParametersExchange, formValuesAreEncodedSoATokenCannotAddOrOverrideFields) {
    platform::DeviceInfo::shared().setBundleIdentifier("com.example.host");
    // The token holds '&', '=', '+', a space and a non-ASCII letter; unescaped, it would split
    // into extra pairs and override timestamp.
    OrvIdConfigure::shared().setup("abc&timestamp=99&x=1 +é");
    service.answer(sampleAnswer());
    load();

    const auto form = lastForm();
    // Decoded, the form still has exactly seven fields, one timestamp with the real value, and the
    // whole token as one value.
    EXPECT_EQ(form.size(), 7u);
    EXPECT_EQ(form.count("timestamp"), 1u);
    EXPECT_EQ(form.find("timestamp")->second, "00000000000");
    EXPECT_EQ(form.find("token")->second, "abc&timestamp=99&x=1 +é");
    const std::string body = service.requests().back().body;
    // Six separators for seven pairs, and none at the end.
    EXPECT_EQ(std::count(body.begin(), body.end(), '&'), 6);
    EXPECT_NE(body.back(), '&');
    // A space is encoded as %20, not '+', and an empty map gives an empty body.
    EXPECT_EQ(OrvIdConf::getPostString({{"a", "1"}, {"b", "x y"}}), "a=1&b=x%20y");
    EXPECT_EQ(OrvIdConf::getPostString({}), "");
}

TEST_F(ParametersExchange, aMalformedNewConfigurationIsRefusedWholeAndNothingIsStored) {
    service.answer(sampleAnswer(5));
    ASSERT_TRUE(load().success);
    // Sorting by every column fixes the row order so the snapshots compare equal whatever order
    // rows come back in.
    const auto before = sql("SELECT * FROM textService ORDER BY 1, 2, 3, 4, 5;");

    // Each breakage damages one part of an otherwise whole answer carrying timestamp 6, and any
    // one of them must get the whole answer refused.
    const std::pair<const char*, std::function<void(json&)>> breakages[] = {
        {"no channel_params", [](json& r) { r.erase("channel_params"); }},
        {"active_products not a list", [](json& r) { r["channel_params"]["active_products"] = "01"; }},
        {"listed product missing", [](json& r) { r["channel_params"]["active_products"].push_back("07"); }},
        {"no global_params", [](json& r) { r.erase("global_params"); }},
        {"last_update as float", [](json& r) { r["channel_params"]["last_update"] = 1.5; }},
        {"timestamp as word", [](json& r) { r["timestamp"] = "soon"; }},
        {"timestamp missing", [](json& r) { r.erase("timestamp"); }},
        {"defaultLanguage number", [](json& r) { r["channel_params"]["defaultLanguage"] = 1; }},
        {"api_url missing", [](json& r) { r["products_params"]["01"].erase("api_url"); }},
        {"active service missing",
         [](json& r) { r["products_params"]["01"]["services_params"].erase("03fra"); }},
        {"active check missing",
         [](json& r) {
             r["products_params"]["01"]["services_params"]["0102mar"]["checks_params"].erase("13");
         }},
        {"checkConfigs not an object",
         [](json& r) {
             r["products_params"]["02"]["services_params"]["01"]["checks_params"]["03"]["checkConfigs"] = "x";
         }},
        {"neededFiles with a number",
         [](json& r) {
             r["products_params"]["01"]["services_params"]["03fra"]["active_neededFiles"] = json::array({1});
         }},
        {"text leaf a number",
         [](json& r) { r["products_params"]["01"]["checks_hmi"]["11"]["fra"]["1"] = 3; }},
        {"services_hmi language not an object",
         [](json& r) { r["products_params"]["02"]["services_hmi"]["01"]["fra"] = "x"; }},
    };
    for (const auto& [name, breakIt] : breakages) {
        json answer = sampleAnswer(6);
        // Breakages apply to response_data, which holds timestamp, channel_params, global_params
        // and products_params.
        breakIt(answer["response_data"]);
        service.answer(answer);
        const LoadOutcome outcome = load();
        EXPECT_FALSE(outcome.success) << name;
        EXPECT_EQ(outcome.error, OrvIdError(402)) << name;
        EXPECT_FALSE(OrvIdConf::shared().configDidLoaded()) << name;
        // The stored timestamp stays 5 and the texts match the snapshot, so nothing was partly
        // written.
        EXPECT_EQ(orvIdParams::shared().getCurrentTimeStamp(), "5") << name;
        EXPECT_EQ(sql("SELECT * FROM textService ORDER BY 1, 2, 3, 4, 5;"), before) << name;
    }
}

TEST_F(ParametersExchange, missingColoursAreStoredAsTheDefaultColour) {
    json answer = sampleAnswer();
    // One colour is removed and another is given as a number; both must be replaced.
    answer["response_data"]["channel_params"]["main_color"].erase("text_color");
    answer["response_data"]["channel_params"]["main_color"]["corners_color"] = 12;
    service.answer(answer);
    ASSERT_TRUE(load().success);
    // Both replaced colours take "#CD5C5C", while the valid face colour is kept as sent.
    EXPECT_EQ(SdkSetting::shared().text_color.get(), "#CD5C5C");
    EXPECT_EQ(SdkSetting::shared().corners_color.get(), "#CD5C5C");
    EXPECT_EQ(SdkSetting::shared().detected_face_color.get(), "#00FF00");
}

TEST_F(ParametersExchange, theWalkStoresOnlyWhatIsListedAndEveryText) {
    json answer = sampleAnswer();
    auto& data = answer["response_data"];
    // Product 02 is listed twice and given no active services.
    data["channel_params"]["active_products"] = json::array({"02", "02"});
    auto& selfie = data["products_params"]["02"];
    selfie["active_services"] = json::array();
    // Three numbered texts in each of two languages for check 01.
    selfie["checks_hmi"]["01"]["eng"] = json{{"1", "Blink"}, {"2", "Again"}, {"3", "Done"}};
    selfie["checks_hmi"]["01"]["fra"] = json{{"1", "Clignez"}, {"2", "Encore"}, {"3", "Fini"}};
    service.answer(answer);
    ASSERT_TRUE(load().success);

    EXPECT_EQ(rowCount("products"), 1u);  // listed twice, stored once
    EXPECT_EQ(sql("SELECT active_services FROM products;").at(0).at(0), "");
    EXPECT_EQ(rowCount("services"), 0u);
    EXPECT_EQ(rowCount("Checks"), 0u);
    // Three eng plus three fra texts give six rows, stored although the product has no active
    // service.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM textChecks WHERE idTxtCheck = '01';").at(0).at(0), "6");
    EXPECT_EQ(orvIdParams::shared().getCheckHmis("02", "eng", "01"),
              (std::vector<std::string>{"Blink", "Again", "Done"}));
    EXPECT_EQ(rowCount("textService"), 1u);  // services_hmi is stored although no service is active

    // An empty product list with the new timestamp 2 still rewrites the store, clearing every
    // table except SdkSetting's single row.
    data["channel_params"]["active_products"] = json::array();
    data["timestamp"] = 2;
    service.answer(answer);
    ASSERT_TRUE(load().success);
    for (const char* table : {"products", "services", "Checks", "textService", "textChecks"})
        EXPECT_EQ(rowCount(table), 0u) << table;
    EXPECT_EQ(rowCount("SdkSetting"), 1u);
}

TEST_F(ParametersExchange, aDatabaseThatCannotBeWrittenMakesTheLoadFail) {
    fs::create_directories(documents_);
    // A file named blocker stands where a directory is needed, so the database cannot be opened.
    std::ofstream(documents_ / "blocker") << "x";
    useDocuments(documents_ / "blocker" / "Documents");
    restartProcess();
    platform::ServiceSettings::setParametersUrl(service.url());
    SdkSetting::resetForTesting();

    service.answer(sampleAnswer());
    const LoadOutcome outcome = load();
    EXPECT_FALSE(outcome.success);
    ASSERT_TRUE(outcome.error);
    // The answer is valid but cannot be stored, which is reported as 507.
    EXPECT_EQ(outcome.error->code, 507);
    EXPECT_FALSE(OrvIdConf::shared().configDidLoaded());
    // With no database the form sends ten zeros, the no-database default, not the empty store's
    // eleven.
    EXPECT_EQ(lastForm().find("timestamp")->second, "0000000000");
}

TEST_F(ParametersExchange, aStoredParametersAddressIsUsedByTheNextProcess) {
    ParametersService other;
    json answer = sampleAnswer();
    // The answer names the other server as the parameters address.
    answer["response_data"]["channel_params"]["get_parameters_url"] = other.url();
    service.answer(answer);
    ASSERT_TRUE(load().success);
    EXPECT_EQ(SdkSetting::shared().paramServerUrl.get(), service.url());  // this process keeps its address

    // In a new process the stored address replaces the built-in one.
    restartProcess();
    EXPECT_EQ(SdkSetting::shared().paramServerUrl.get(), other.url());
    other.answer(sampleAnswer());
    EXPECT_TRUE(load().success);
    // The second load went to the other server.
    EXPECT_EQ(other.requests().size(), 1u);
}
