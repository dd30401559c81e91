// Loading the remote configuration into the real database file, against the sandbox service.
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <regex>
#include <thread>

#include "CoreFixture.h"
#include "core/OrvIdConf.h"
#include "core/SdkSetting.h"
#include "core/orvIdDataFile.h"
#include "core/orvIdParams.h"
#include "orvid/OrvIdConfigure.h"
#include "platform/base/DeviceInfo.h"
#include "platform/net/HttpClient.h"
#include "support/FileBytes.h"

namespace orvid::testing {
namespace {

using nlohmann::json;

using ConfigurationLoad = CoreFixture;

// Keyed by the names the answer uses under main_color, so the result compares directly with
// answerColours.
std::map<std::string, std::string> settingsColours() {
    SdkSetting& settings = SdkSetting::shared();
    return {{"corners_color", settings.corners_color.get()},
            {"detected_face_color", settings.detected_face_color.get()},
            {"detected_text_color", settings.detected_text_color.get()},
            {"text_color", settings.text_color.get()}};
}

// Throws when a colour in the answer is not a string.
std::map<std::string, std::string> answerColours(const json& answer) {
    return answer["response_data"]["channel_params"]["main_color"].get<std::map<std::string, std::string>>();
}

// A load on a fresh database stores the whole default answer; a later answer under a new timestamp
// replaces every row.
TEST_F(ConfigurationLoad, FirstAnswerFillsTheSixTablesAndANewTimestampRefillsThem) {
    const json answer = sandbox_.defaultParameters();
    // The token set here is what the request carries as its token field.
    OrvIdConfigure::shared().setup("T0K");
    const LoadOutcome first = load();
    ASSERT_TRUE(first.completed);
    EXPECT_TRUE(first.success);
    EXPECT_FALSE(first.error);
    // The completion runs on a network thread, not on the test's thread.
    EXPECT_FALSE(first.onCallerThread);
    EXPECT_TRUE(OrvIdConf::shared().configDidLoaded());

    // A fresh installation asks with the run of zeros and the seven identity fields.
    const auto requests = sandbox_.received("/get_parameters");
    ASSERT_EQ(requests.size(), 1u);
    using Field = std::pair<std::string, std::string>;
    auto fields = requests[0].formFields();
    // Sorted by name, with capital letters first, device_id is the fifth field, at index 4.
    std::sort(fields.begin(), fields.end());
    ASSERT_EQ(fields.size(), 7u);
    const std::string deviceId = fields[4].second;
    // The device id is only checked for its form; its value is taken from the request for the
    // comparison below.
    EXPECT_TRUE(std::regex_match(deviceId, std::regex("[0-9a-fA-F]{4}"))) << deviceId;
    EXPECT_EQ(fields, (std::vector<Field>{{"OrvIDCoreVersion", "173454"},
                                          {"OrvIDSDKVersion", "1748"},
                                          {"OrvIDlibVersion", "3001"},
                                          {"application_id", "com.example.host"},
                                          {"device_id", deviceId},
                                          {"timestamp", "00000000000"},
                                          {"token", "T0K"}}));

    EXPECT_EQ(rowCounts(), expectedCounts(answer));
    EXPECT_EQ(settingsColours(), answerColours(answer));
    orvIdParams& params = orvIdParams::shared();
    // The stored timestamp is the number's text as the answer gave it.
    EXPECT_EQ(params.getCurrentTimeStamp(), answer["response_data"]["timestamp"].dump());
    EXPECT_EQ(
        params.getActiveServices("01"),
        answer["response_data"]["products_params"]["01"]["active_services"].get<std::vector<std::string>>());
    EXPECT_EQ(params.getActiveLamguages("02"), (std::vector<std::string>{"fra", "ara", "eng"}));
    EXPECT_EQ(params.getServiceHmis("01", "0102", "eng")->size(), 2u);
    EXPECT_EQ(params.getCheckHmis("02", "fra", "03"), std::vector<std::string>{"Souriez"});
    EXPECT_EQ(params.getProductApiUrls("01").at("log_text_url"), sandbox_.url("/log_text"));

    // A new timestamp: the tables hold the new answer only, nothing of the old one is left.
    json patch = {{"response_data",
                   {{"products_params", {{"01", {{"active_services", {"03fra", "0102mar"}}}}}},
                    {"channel_params", {{"main_color", {{"corners_color", "#112233"}}}}}}}};
    // Only the timestamp and the patched values differ from the first answer.
    answerParameters({{"timestamp", 1717000009999}, {"patch", patch}});
    const LoadOutcome second = load();
    EXPECT_TRUE(second.success);
    EXPECT_FALSE(second.error);
    json refreshed = answer;
    // merge_patch replaces arrays whole, so product 01's active services become exactly the two in
    // the patch.
    refreshed.merge_patch(patch);
    refreshed["response_data"]["timestamp"] = 1717000009999;
    EXPECT_EQ(rowCounts(), expectedCounts(refreshed));
    EXPECT_EQ(params.getActiveServices("01"), (std::vector<std::string>{"03fra", "0102mar"}));
    EXPECT_EQ(params.getCurrentTimeStamp(), "1717000009999");
    EXPECT_EQ(SdkSetting::shared().corners_color.get(), "#112233");
    // The second request carried the timestamp stored by the first answer.
    EXPECT_EQ(sandbox_.received("/get_parameters").back().field("timestamp"),
              answer["response_data"]["timestamp"].dump());
}

// When the timestamp is unchanged, no row is rewritten and the colours are read back from the
// database.
TEST_F(ConfigurationLoad, SameTimestampLeavesTheTablesAndCopiesTheStoredColours) {
    const json answer = sandbox_.defaultParameters();
    ASSERT_TRUE(load().success);
    const auto before = storedRows();

    // A new process: colours are empty until a load; the service now sends other content under
    // the same timestamp, which must not be stored.
    SdkSetting::resetForTesting();
    OrvIdConf::resetForTesting();
    EXPECT_EQ(SdkSetting::shared().corners_color.get(), "");
    // Changed content under the unchanged timestamp.
    answerParameters({{"patch",
                       {{"response_data",
                         {{"channel_params", {{"main_color", {{"corners_color", "#000000"}}}}},
                          {"products_params", {{"01", {{"active_services", {"03fra"}}}}}}}}}}});
    const LoadOutcome outcome = load();
    EXPECT_TRUE(outcome.success);
    EXPECT_FALSE(outcome.error);
    EXPECT_TRUE(OrvIdConf::shared().configDidLoaded());
    EXPECT_EQ(storedRows(), before);
    // The colours are those of the first answer, stored earlier, not the patched "#000000".
    EXPECT_EQ(settingsColours(), answerColours(answer));
    EXPECT_EQ(sandbox_.received("/get_parameters").back().field("timestamp"),
              answer["response_data"]["timestamp"].dump());
}

// A timestamp given as a string equal to the stored number's text counts as the same timestamp, so
// the patched default language is not stored.
TEST_F(ConfigurationLoad, ATimestampSentAsTextComparesEqualToTheStoredInteger) {
    const json answer = sandbox_.defaultParameters();
    ASSERT_TRUE(load().success);
    const auto before = storedRows();
    answerParameters({{"timestamp", answer["response_data"]["timestamp"].dump()},
                      {"patch", {{"response_data", {{"channel_params", {{"defaultLanguage", "eng"}}}}}}}});
    EXPECT_TRUE(load().success);
    EXPECT_EQ(storedRows(), before);
}

// Each failure keeps the stored rows and colours and reports its code: 500 with no answer, 402
// with an unreadable one, 400 with the service's status in userInfo.
TEST_F(ConfigurationLoad, EachFailureReportsItsCodeAndKeepsWhatWasStored) {
    struct Case {
        const char* what;
        json behaviour;
        int code;
        std::map<std::string, std::string> info;
    };
    const std::vector<Case> cases = {
        {"connection dropped", {{"mode", "drop"}}, 500, {}},
        {"empty body", {{"mode", "empty"}}, 402, {}},
        {"html error page", {{"mode", "text"}, {"http_status", 502}}, 402, {}},
        {"json array", {{"answer", json::array({1, 2})}}, 402, {}},
        {"refused by the service",
         {{"mode", "status"}, {"status_code", "105"}, {"status_label", "Expired token"}},
         400,
         {{"status_code", "105"}, {"status_label", "Expired token"}}},
        {"status 001 with data",
         {{"patch", {{"status_code", "001"}}}},
         400,
         {{"status_code", "001"}, {"status_label", "Success"}}},
    };
    ASSERT_TRUE(load().success);
    const std::string corners = SdkSetting::shared().corners_color.get();
    ASSERT_FALSE(corners.empty());

    for (const Case& c : cases) {
        // The timestamp alternates with the 7777 below, so each good load before a case is a
        // refill and not a same-timestamp no-op.
        answerParameters({{"timestamp", 1717000008888}});  // a success would have refilled
        ASSERT_TRUE(load().success) << c.what;
        const auto good = storedRows();
        answerParameters(c.behaviour);
        const LoadOutcome outcome = load();
        ASSERT_TRUE(outcome.completed) << c.what;
        EXPECT_FALSE(outcome.success) << c.what;
        ASSERT_TRUE(outcome.error) << c.what;
        EXPECT_EQ(outcome.error->domain, "OrvId-Conf") << c.what;
        EXPECT_EQ(outcome.error->code, c.code) << c.what;
        EXPECT_EQ(outcome.error->userInfo, c.info) << c.what;
        // A failed load clears configDidLoaded, even right after a successful one.
        EXPECT_FALSE(OrvIdConf::shared().configDidLoaded()) << c.what;
        EXPECT_EQ(storedRows(), good) << c.what;
        EXPECT_EQ(SdkSetting::shared().corners_color.get(), corners) << c.what;
        answerParameters({{"timestamp", 1717000007777}});  // back to a fresh answer for the next case
        ASSERT_TRUE(load().success) << c.what;
        answerParameters(json::object());
    }
}

TEST_F(ConfigurationLoad, ADeadServiceFailsWith500) {
    const std::string address = sandbox_.url("/get_parameters");
    // With the sandbox stopped before the load, the request gets no answer at all.
    sandbox_.stop();
    const LoadOutcome outcome = load();
    ASSERT_TRUE(outcome.completed);
    EXPECT_FALSE(outcome.success);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, 500);
    EXPECT_TRUE(outcome.error->userInfo.empty());
    EXPECT_FALSE(OrvIdConf::shared().configDidLoaded());
    // Nothing was ever stored, so the timestamp is still the run of zeros a fresh installation
    // sends.
    EXPECT_EQ(orvIdParams::shared().getCurrentTimeStamp(), "00000000000");
}

// The HTTP status is not what decides: a readable answer with status 500 is stored like any other.
TEST_F(ConfigurationLoad, AnHttpErrorStatusWithAGoodBodyIsASuccess) {
    answerParameters({{"http_status", 500}});
    const LoadOutcome outcome = load();
    EXPECT_TRUE(outcome.success);
    EXPECT_TRUE(OrvIdConf::shared().configDidLoaded());
    EXPECT_EQ(rowCounts(), expectedCounts(sandbox_.defaultParameters()));
}

TEST_F(ConfigurationLoad, AMalformedNewAnswerLeavesTheStoredConfigurationAsItWas) {
    // Each patch breaks one part of the answer that the refill reads: a null, a wrong type or a
    // value where an object is expected.
    const json malformed[] = {
        {{"response_data", {{"products_params", nullptr}}}},
        {{"response_data", {{"channel_params", {{"active_products", "01"}}}}}},
        {{"response_data", {{"products_params", {{"01", {{"services_params", {{"0102mar", nullptr}}}}}}}}}},
        {{"response_data",
          {{"products_params", {{"02", {{"services_hmi", {{"01", {{"fra", {{"1", 5}}}}}}}}}}}}}},
        {{"response_data", {{"global_params", nullptr}}}},
        {{"response_data", {{"timestamp", {{"not", "a number"}}}}}},
        {{"response_data", "nothing"}},
        {{"status_code", nullptr}},
    };
    ASSERT_TRUE(load().success);
    const auto stored = storedRows();
    const std::string storedTimestamp = orvIdParams::shared().getCurrentTimeStamp();
    for (const json& patch : malformed) {
        // The same new timestamp every time: because a failed load never stores it, each answer is
        // still treated as new.
        answerParameters({{"timestamp", 1717000005555}, {"patch", patch}});
        const LoadOutcome outcome = load();
        ASSERT_TRUE(outcome.completed) << patch;
        EXPECT_FALSE(outcome.success) << patch;
        ASSERT_TRUE(outcome.error) << patch;
        EXPECT_EQ(outcome.error->code, 402) << patch;
        EXPECT_FALSE(OrvIdConf::shared().configDidLoaded()) << patch;
        EXPECT_EQ(storedRows(), stored) << patch;
    }
    // The stored timestamp was not advanced, so the repaired answer under the same new
    // timestamp is taken in full.
    EXPECT_EQ(orvIdParams::shared().getCurrentTimeStamp(), storedTimestamp);
    // The answer without the breaking patch, under that timestamp.
    answerParameters({{"timestamp", 1717000005555}});
    EXPECT_TRUE(load().success);
    EXPECT_EQ(orvIdParams::shared().getCurrentTimeStamp(), "1717000005555");
}

TEST_F(ConfigurationLoad, ReturnsAtOnceAndCompletesOnceOnANetworkThread) {
    // The service holds its answer back: a call that waited for it could not return before it.
    answerParameters({{"delay_ms", 1500}});
    std::atomic<int> calls{0};
    std::atomic<bool> onCaller{true};
    const auto caller = std::this_thread::get_id();
    OrvIdConfigure::shared().loadAndConfigure([&](bool, std::optional<OrvIdError>) {
        onCaller = std::this_thread::get_id() == caller;
        ++calls;
    });
    // Zero here shows that loadAndConfigure returned before the answer came.
    EXPECT_EQ(calls.load(), 0);
    // Blocks until the request and its completion are done.
    http::waitForAll();
    EXPECT_EQ(calls.load(), 1);
    EXPECT_FALSE(onCaller.load());
}

TEST_F(ConfigurationLoad, ATokenWithFormCharactersReachesTheServiceAsOneField) {
    // Sent without encoding, the & and = in this token would split it into extra fields, among
    // them a second timestamp.
    OrvIdConfigure::shared().setup("a&timestamp=1=b");
    ASSERT_TRUE(load().success);
    const auto request = sandbox_.received("/get_parameters").at(0);
    const auto fields = request.formFields();
    EXPECT_EQ(request.field("token"), "a&timestamp=1=b");
    // Exactly one timestamp field, and it is the real one.
    EXPECT_EQ(std::count_if(fields.begin(), fields.end(),
                            [](const auto& field) { return field.first == "timestamp"; }),
              1);
    EXPECT_EQ(request.field("timestamp"), "00000000000");
    // Still the seven fields of a normal request.
    EXPECT_EQ(fields.size(), 7u);
}

TEST_F(ConfigurationLoad, SetupWithoutABundleIdentifierSendsNeitherIdentifierNorToken) {
    platform::DeviceInfo::shared().setBundleIdentifier(std::nullopt);
    OrvIdConfigure::shared().setup("secret");
    ASSERT_TRUE(load().success);
    const auto request = sandbox_.received("/get_parameters").at(0);
    EXPECT_EQ(request.field("token"), "");
    EXPECT_EQ(request.field("application_id"), "");
}

// The database file may not grow beyond `pages` pages: a disk that is full once they are used.
void limitDatabasePages(std::optional<int> pages) {
    // max_page_count is set to the file's current page count when no value is given, so the file
    // cannot grow at all.
    orvIdDataFile::shared().withConnection([&](sqlite3* db) {
        ASSERT_TRUE(db);
        int current = 0;
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA page_count;", -1, &statement, nullptr), SQLITE_OK);
        if (sqlite3_step(statement) == SQLITE_ROW) current = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
        // With pages given, that value is the limit instead.
        const std::string limit = "PRAGMA max_page_count = " + std::to_string(pages.value_or(current)) + ";";
        ASSERT_EQ(sqlite3_exec(db, limit.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    });
}

// A refill that runs out of room is rolled back completely, and the next load, given room, stores
// the answer once.
TEST_F(ConfigurationLoad, AFullDiskLeavesTheStoredConfigurationAsItWasAndNoDuplicateAfter) {
    const json answer = sandbox_.defaultParameters();
    ASSERT_TRUE(load().success);
    const auto rowsBefore = storedRows();
    // The file's bytes, to check below that the failed refill left no trace in it.
    const auto fileBefore = readBytes(databasePath());

    // A new configuration whose texts need more pages than the file has: the document product's
    // texts come before the selfie product's rows, which would still fit.
    const std::string longText(20000, 'x');
    const json patch = {
        {"response_data",
         {{"products_params",
           {{"01",
             {{"services_hmi",
               {{"0102", {{"eng", {{"7", longText}, {"8", longText}, {"9", longText}}}}}}}}}}}}}};
    answerParameters({{"timestamp", 1717000007777}, {"patch", patch}});
    // No growth is allowed from here on.
    limitDatabasePages(std::nullopt);
    const LoadOutcome full = load();
    ASSERT_TRUE(full.completed);
    EXPECT_FALSE(full.success);
    ASSERT_TRUE(full.error);
    // A full disk is reported as 507, and its status_label says so.
    EXPECT_EQ(full.error->code, 507);
    EXPECT_NE(full.error->userInfo.at("status_label").find("the disk is full"), std::string::npos)
        << full.error->userInfo.at("status_label");
    EXPECT_FALSE(OrvIdConf::shared().configDidLoaded());
    EXPECT_EQ(rowCounts(), expectedCounts(answer));
    EXPECT_TRUE(storedRows() == rowsBefore) << "the stored rows changed";
    // Byte for byte the same file: the partial refill was undone.
    EXPECT_TRUE(readBytes(databasePath()) == fileBefore) << "the database file changed";

    // Room again: the new configuration is stored once.
    limitDatabasePages(1073741823);
    ASSERT_TRUE(load().success);
    json refreshed = answer;
    refreshed.merge_patch(patch);
    // Counts equal to one refill of the patched answer: no rows left from the failed attempt and
    // none written twice.
    EXPECT_EQ(rowCounts(), expectedCounts(refreshed));
    EXPECT_EQ(orvIdParams::shared().getCurrentTimeStamp(), "1717000007777");
}

}  // namespace
}  // namespace orvid::testing
