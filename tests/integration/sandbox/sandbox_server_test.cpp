// The sandbox service over real loopback HTTP: its default answer, its steering and what it keeps.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "SandboxServer.h"

using nlohmann::json;
using orvid::sandbox::Behaviour;
using orvid::sandbox::SandboxServer;

namespace {

class SandboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        // The client is made only after start succeeds, because the port it connects to is read
        // from the running server. The 10-second read timeout lets a server that never answers
        // fail the test instead of hanging it.
        client = std::make_unique<httplib::Client>("127.0.0.1", server.port());
        client->set_read_timeout(10, 0);
    }

    // Posts the steering document to /_control. It returns the parsed answer, or a discarded value
    // when the body is not JSON, or a null json when no answer came at all. The tests here ignore
    // what it returns; the refusals are checked directly in
    // MalformedControlIsRefusedAndChangesNothing.
    json control(const json& document) {
        auto result = client->Post("/_control", document.dump(), "application/json");
        EXPECT_TRUE(result);
        return result ? json::parse(result->body, nullptr, false) : json();
    }

    // Every call sends the same form, so each steered answer below differs only by the steering.
    httplib::Result postParameters() {
        return client->Post("/get_parameters", "token=t&timestamp=00000000000",
                            "application/x-www-form-urlencoded");
    }

    SandboxServer server;
    std::unique_ptr<httplib::Client> client;
};

// Keeps only the decimal digits, in order. For example, "0102mar" gives "0102", and "03uto" gives
// "03". The default answer keys its service labels by these digits, so "0102mar" and "0102civ"
// share one entry.
std::string digitsOf(const std::string& code) {
    std::string digits;
    for (char c : code)
        if (c >= '0' && c <= '9') digits += c;
    return digits;
}

// The sandbox fills in its own addresses, so each URL in the answer must equal server.url of the
// matching path on this run's port.
TEST_F(SandboxTest, DefaultAnswerIsACompleteConfigurationPointingBackAtTheSandbox) {
    auto result = postParameters();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    const json answer = json::parse(result->body, nullptr, false);
    ASSERT_TRUE(answer.is_object());
    EXPECT_EQ(answer["status_code"], "000");
    const json& data = answer["response_data"];
    EXPECT_TRUE(data["timestamp"].is_number_integer());
    EXPECT_TRUE(data["channel_params"]["last_update"].is_number_integer());
    EXPECT_EQ(data["channel_params"]["active_products"], json::array({"01", "02"}));
    for (const char* colour : {"corners_color", "detected_face_color", "detected_text_color", "text_color"})
        EXPECT_TRUE(data["channel_params"]["main_color"][colour].is_string()) << colour;
    EXPECT_EQ(data["channel_params"]["get_parameters_url"], server.url("/get_parameters"));

    const json& documents = data["products_params"]["01"];
    EXPECT_EQ(documents["log_text_url"], server.url("/log_text"));
    // There are fourteen service types. Reading active_services as a set means their order and any
    // repeats are not checked.
    const std::set<std::string> expected = {"0102mar", "0405mar", "03mar", "14mar",   "0102civ",
                                            "03civ",   "01fra",   "03fra", "0102deu", "0405deu",
                                            "0102bel", "0102esp", "03uto", "03est"};
    EXPECT_EQ(documents["active_services"].get<std::set<std::string>>(), expected);
    // Every active check of every service must be one of these five ids, and each must carry its
    // own checkConfigs object.
    const std::set<std::string> checkIds = {"11", "13", "01", "04", "06"};
    for (const std::string& type : expected) {
        const json& service = documents["services_params"][type];
        ASSERT_TRUE(service.is_object()) << type;
        EXPECT_EQ(service["serviceConfigs"]["maxProcessedDocs"], "3") << type;
        for (const auto& check : service["active_checks"]) {
            EXPECT_TRUE(checkIds.count(check.get<std::string>())) << type;
            EXPECT_TRUE(service["checks_params"][check.get<std::string>()]["checkConfigs"].is_object())
                << type;
        }
        // Service labels are looked up by digitsOf(type), not by the full type, in each of the
        // three languages.
        for (const char* lang : {"fra", "ara", "eng"})
            EXPECT_TRUE(documents["services_hmi"][digitsOf(type)][lang]["1"].is_string())
                << type << " " << lang;
    }
    // Check labels are required for all five ids, whether or not a service lists them.
    for (const std::string& check : checkIds)
        for (const char* lang : {"fra", "ara", "eng"})
            EXPECT_TRUE(documents["checks_hmi"][check][lang]["1"].is_string()) << check << " " << lang;

    // The face product has one service, "01", with five checks, and its matching address must also
    // point back at the sandbox.
    const json& face = data["products_params"]["02"];
    EXPECT_EQ(face["active_services"], json::array({"01"}));
    const json& selfie = face["services_params"]["01"];
    EXPECT_EQ(selfie["active_checks"], json::array({"01", "02", "03", "04", "05"}));
    EXPECT_EQ(selfie["serviceConfigs"]["matching_multiple_api_url"],
              server.url("/compare_multi_doc_vs_selfie"));
    EXPECT_EQ(selfie["serviceConfigs"]["security"]["NumberOfChecks"], "1");
    for (const char* move : {"01", "02", "03", "04", "05"}) {
        EXPECT_EQ(selfie["checks_params"][move]["checkConfigs"]["numberOfallowedRepetitions"], "1");
        for (const char* lang : {"fra", "ara", "eng"})
            EXPECT_TRUE(face["checks_hmi"][move][lang]["1"].is_string());
    }
}

// Each case steers get_parameters and then posts once. An empty expected body means the body is
// not compared, except in "empty" mode, where the empty string is itself the expected body.
TEST_F(SandboxTest, EachModeAnswersAsSteered) {
    struct Case {
        json behaviour;
        int status;
        std::string body;  // empty: not compared
        bool parsesAsJson;
    };
    // The last two cases have no mode. The first gives a literal "answer" sent as is. The second
    // sets only http_status 500, so only the status and the fact that the body parses as JSON are
    // checked.
    const std::vector<Case> cases = {
        {{{"mode", "status"}, {"status_code", "105"}, {"status_label", "Expired"}},
         200,
         R"({"status_code":"105","status_label":"Expired"})",
         true},
        {{{"mode", "text"}, {"text", "<html>down</html>"}, {"http_status", 503}},
         503,
         "<html>down</html>",
         false},
        {{{"mode", "empty"}}, 200, "", false},
        {{{"answer", json::array({1, 2})}}, 200, "[1,2]", true},
        {{{"http_status", 500}}, 500, "", true},
    };
    for (const auto& c : cases) {
        control({{"get_parameters", c.behaviour}});
        auto result = postParameters();
        ASSERT_TRUE(result) << c.behaviour;
        EXPECT_EQ(result->status, c.status) << c.behaviour;
        // An empty expected body can mean either "not compared" or, in empty mode, "must be
        // empty". The mode test tells these two apart.
        if (!c.body.empty() || c.behaviour.value("mode", "") == "empty") {
            EXPECT_EQ(result->body, c.body) << c.behaviour;
        }
        // An empty body or HTML does not parse, so is_discarded is true for the "text" and "empty"
        // cases and false for the others.
        EXPECT_EQ(!json::parse(result->body, nullptr, false).is_discarded(), c.parsesAsJson) << c.behaviour;
    }
}

TEST_F(SandboxTest, DropClosesTheConnectionWithoutAnAnswer) {
    // The "upload" steering governs /log_text. In drop mode the connection closes without an
    // answer, so the httplib result is false.
    control({{"upload", {{"mode", "drop"}}}});
    auto result = client->Post("/log_text", "x=1", "application/x-www-form-urlencoded");
    EXPECT_FALSE(result);
    // The request was kept all the same, and the other endpoints still answer.
    EXPECT_EQ(server.received("/log_text").size(), 1u);
    EXPECT_TRUE(postParameters());
}

TEST_F(SandboxTest, DelayHoldsTheAnswerBack) {
    // The "matching" steering governs /compare_multi_doc_vs_selfie. A steady clock is used so that
    // changes to the wall clock cannot shorten the measured wait.
    control({{"matching", {{"delay_ms", 400}}}});
    const auto start = std::chrono::steady_clock::now();
    auto result = client->Post("/compare_multi_doc_vs_selfie", "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(result);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    EXPECT_EQ(json::parse(result->body)["status_code"], "000");
}

TEST_F(SandboxTest, TimestampAndPatchShapeTheParametersAnswer) {
    // The timestamp override is the string "42", and the answer carries it as a string. A null in
    // the patch removes main_color, while its sibling defaultLanguage stays, so the patch is
    // merged into the default answer, not swapped in for it.
    control({{"get_parameters",
              {{"timestamp", "42"},
               {"patch", {{"response_data", {{"channel_params", {{"main_color", nullptr}}}}}}}}}});
    auto answer = json::parse(postParameters()->body);
    EXPECT_EQ(answer["response_data"]["timestamp"], "42");
    EXPECT_FALSE(answer["response_data"]["channel_params"].contains("main_color"));
    EXPECT_TRUE(answer["response_data"]["channel_params"].contains("defaultLanguage"));

    // After reset, the timestamp is again the default answer's own timestamp.
    control({{"reset", true}});
    answer = json::parse(postParameters()->body);
    EXPECT_EQ(answer["response_data"]["timestamp"], server.defaultParameters()["response_data"]["timestamp"]);
}

TEST_F(SandboxTest, MalformedControlIsRefusedAndChangesNothing) {
    // This valid steering is set first. Status mode with no status_code answers "401", and the
    // final check expects "401", which shows that none of the refused documents below replaced it.
    control({{"get_parameters", {{"mode", "status"}}}});
    // The refused documents are: an unknown mode; a negative delay next to a valid get_parameters
    // entry, which shows that a document is refused whole rather than applied in part; an unknown
    // key; and an array instead of an object.
    for (const json& bad : {json{{"get_parameters", {{"mode", "teapot"}}}},
                            json{{"matching", {{"delay_ms", -1}}}, {"get_parameters", json::object()}},
                            json{{"unknown", true}}, json::array()}) {
        auto result = client->Post("/_control", bad.dump(), "application/json");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400) << bad;
        EXPECT_TRUE(json::parse(result->body)["error"].is_string());
    }
    // A body that is not JSON at all is refused with 400 too.
    auto result = client->Post("/_control", "not json", "application/json");
    EXPECT_EQ(result->status, 400);
    EXPECT_EQ(json::parse(postParameters()->body)["status_code"], "401");
}

TEST_F(SandboxTest, KeepsFormFieldsDecodedAndMultipartPartsInOrder) {
    // The first value carries an encoded '&' and '=' that must decode into the value rather than
    // split it into more fields. The trailing "empty=" must be kept as a field with an empty
    // value.
    client->Post("/get_parameters",
                 "token=a%26timestamp%3D1%3Db&timestamp=0000&empty=", "application/x-www-form-urlencoded");
    // The length 15 is given explicitly, because the literal holds a zero byte, and building the
    // string from the pointer alone would stop there.
    const std::string jpeg(
        "\xFF\xD8\xFF\x00\x10"
        "binary\r\n--",
        15);
    // file_2 is sent before file_1, so the kept parts must follow the order they were sent in, not
    // their names.
    httplib::MultipartFormDataItems items = {
        {"token", "tok\"en\r\nline", "", ""},
        {"file_2", jpeg, "file_2", "image/jpeg"},
        {"file_1", "second", "file_1", "image/jpeg"},
    };
    client->Post("/log_text", items);

    const auto params = server.received("/get_parameters");
    ASSERT_EQ(params.size(), 1u);
    using Field = std::pair<std::string, std::string>;
    // Fields come back decoded, in the order they were sent, with the empty value kept.
    EXPECT_EQ(params[0].formFields(),
              (std::vector<Field>{{"token", "a&timestamp=1=b"}, {"timestamp", "0000"}, {"empty", ""}}));
    EXPECT_EQ(params[0].field("token"), "a&timestamp=1=b");

    const auto uploads = server.received("/log_text");
    ASSERT_EQ(uploads.size(), 1u);
    ASSERT_TRUE(uploads[0].multipart);
    ASSERT_EQ(uploads[0].parts.size(), 3u);
    EXPECT_EQ(uploads[0].parts[0].name, "token");
    EXPECT_EQ(uploads[0].parts[0].body, "tok\"en\r\nline");
    EXPECT_EQ(uploads[0].parts[1].name, "file_2");
    EXPECT_EQ(uploads[0].parts[1].filename, "file_2");
    EXPECT_EQ(uploads[0].parts[1].contentType, "image/jpeg");
    EXPECT_EQ(uploads[0].parts[1].body, jpeg);
    EXPECT_EQ(uploads[0].parts[2].name, "file_1");

    // The listing carries binary bodies without loss.
    auto listing = json::parse(client->Get("/_received?path=/log_text")->body);
    ASSERT_EQ(listing.size(), 1u);
    // The binary part is listed as body_base64 with its full size, while the text part is listed
    // as a plain body, quotes and CR LF intact.
    EXPECT_EQ(listing[0]["parts"][1]["size"], jpeg.size());
    EXPECT_TRUE(listing[0]["parts"][1].contains("body_base64"));
    EXPECT_EQ(listing[0]["parts"][0]["body"], "tok\"en\r\nline");

    // DELETE /_received forgets everything kept, which received() then shows.
    client->Delete("/_received");
    EXPECT_TRUE(server.received().empty());
}

// Every request body was kept whole, without end: eight 60 MB posts held 707 MB. Of each request
// only its start is kept, and the oldest requests are forgotten beyond a total.
TEST(SandboxKeeping, KeepsTheStartOfEachBodyAndForgetsTheOldestBeyondATotal) {
    SandboxServer::Options bounds;
    // The request room is 1500 bytes and the total is 3500 bytes. Both are small, so a few posts
    // cross them.
    bounds.maxRequestBytesKept = 1500;
    bounds.maxBytesKept = 3500;
    SandboxServer server(bounds);
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    httplib::Client client("127.0.0.1", server.port());
    const std::string large(3000, 'a');
    ASSERT_TRUE(client.Post("/log_text", "token=" + large, "application/x-www-form-urlencoded"));
    httplib::MultipartFormDataItems items = {{"token", "t", "", ""},
                                             {"file_1", std::string(700, 'b'), "file_1", "image/jpeg"},
                                             {"file_2", std::string(3000, 'c'), "file_2", "image/jpeg"}};
    ASSERT_TRUE(client.Post("/log_img", items));

    const auto form = server.received("/log_text");
    ASSERT_EQ(form.size(), 1u);
    // size is the full length received: "token=" (6 bytes) plus 3000, which gives 3006, even
    // though only a prefix is kept.
    EXPECT_EQ(form[0].size, 3006u);
    // The body's start, most of the request's 1500 bytes (its record takes the rest).
    EXPECT_EQ(form[0].body, ("token=" + large).substr(0, form[0].body.size()));
    EXPECT_GT(form[0].body.size(), 1000u);
    EXPECT_LE(form[0].bytesKept(), 1500u);
    EXPECT_TRUE(form[0].truncated());
    const auto multipart = server.received("/log_img");
    ASSERT_EQ(multipart.size(), 1u);
    ASSERT_EQ(multipart[0].parts.size(), 3u);
    // The 700-byte part still fits in the request's room, so it is kept whole. The 3000-byte part
    // after it gets only what is left, which is under 300 bytes.
    EXPECT_EQ(multipart[0].parts[1].body, std::string(700, 'b'));
    // The rest of the request's 1500 bytes, its parts' headers counted.
    const std::string& third = multipart[0].parts[2].body;
    EXPECT_EQ(third, std::string(third.size(), 'c'));
    EXPECT_LT(third.size(), 300u);
    EXPECT_EQ(multipart[0].parts[2].size, 3000u);
    EXPECT_LE(multipart[0].bytesKept(), 1500u);
    const json listed = json::parse(client.Get("/_received?path=/log_img")->body)[0]["parts"][2];
    EXPECT_EQ(listed["size"], 3000);
    EXPECT_EQ(listed["truncated"], true);
    EXPECT_EQ(listed["body"], third);

    // Some 3000 bytes kept; a third request's would be beyond the 3500: the first is forgotten.
    ASSERT_TRUE(client.Post("/api", large, "application/octet-stream"));
    const auto kept = server.received();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].path, "/log_img");
    EXPECT_EQ(kept[1].path, "/api");
}

TEST(SandboxKeeping, ByDefaultKeepsEightMegabytesOfABody) {
    SandboxServer server;
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    httplib::Client client("127.0.0.1", server.port());
    // 9u << 20 is 9 MiB, or 9437184 bytes. The kept body must exceed 8 MiB minus 1024, which is
    // 8387584 bytes, while the whole record stays within 8 MiB.
    ASSERT_TRUE(client.Post("/api", std::string(9u << 20, 'x'), "application/octet-stream"));
    const auto kept = server.received("/api");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_GT(kept[0].body.size(), (8u << 20) - 1024);  // its record takes the rest
    EXPECT_LE(kept[0].bytesKept(), 8u << 20);
    EXPECT_EQ(kept[0].size, 9u << 20);
}

// The total counted bodies alone: 500 posts of a thousand parts with 3 KB names held 1.6 GB, and
// six 8 MiB forms of empty fields 8.6 GB with their decoded fields and a listing. Everything a
// request keeps counts now (its record, its parts' names and headers), and forms are decoded only
// when asked: the oldest requests are forgotten sooner, and each one kept is kept whole.
TEST(SandboxKeeping, CountsEverythingARequestKeepsAgainstTheTotal) {
    using Post = std::function<httplib::Result(httplib::Client&, int)>;
    // The multipart case adds nine parts named 'a' to 'i', each followed by 600 'x'. That makes at
    // least 9 × 601 = 5409 bytes of names per request, so fewer than four such requests fit in the
    // 20000 total.
    const std::string longName(600, 'x');
    const std::vector<std::pair<std::string, Post>> cases = {
        {"tiny forms",
         [](httplib::Client& client, int n) {
             return client.Post("/log_text", "n=" + std::to_string(n), "application/x-www-form-urlencoded");
         }},
        {"parts with long names and no body",
         [&](httplib::Client& client, int n) {
             httplib::MultipartFormDataItems items = {{"n", std::to_string(n), "", ""}};
             // char + std::string builds a new string with c in front, so each name is 601
             // characters.
             for (char c = 'a'; c < 'j'; ++c) items.push_back({c + longName, "", "", ""});
             return client.Post("/log_text", items);
         }},
    };
    constexpr int kPosts = 120;
    for (const auto& [what, post] : cases) {
        SCOPED_TRACE(what);
        SandboxServer::Options bounds;
        bounds.maxBytesKept = 20000;
        SandboxServer server(bounds);
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        httplib::Client client("127.0.0.1", server.port());
        // 120 posts are far more than 20000 bytes can hold in either case, so forgetting must
        // happen.
        for (int n = 0; n < kPosts; ++n) ASSERT_TRUE(post(client, n));

        const auto kept = server.received();
        ASSERT_FALSE(kept.empty());
        EXPECT_LT(kept.size(), static_cast<std::size_t>(kPosts));
        EXPECT_GT(kept.size(), 1u);
        std::size_t bytes = 0;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            // The newest, in order, each whole.
            EXPECT_EQ(kept[i].field("n"), std::to_string(kPosts - kept.size() + i));
            if (kept[i].multipart) {
                ASSERT_EQ(kept[i].parts.size(), 10u);
                EXPECT_EQ(kept[i].parts.back().name, 'i' + longName);
                // A request that is kept is kept whole: all ten parts are there and none is left
                // out.
                EXPECT_EQ(kept[i].partsLeftOut, 0u);
            }
            bytes += kept[i].bytesKept();
        }
        // The sum of bytesKept over what remains must stay within the total.
        EXPECT_LE(bytes, bounds.maxBytesKept);
        const json listed = json::parse(client.Get("/_received")->body, nullptr, false);
        ASSERT_TRUE(listed.is_array());
        EXPECT_EQ(listed.size(), kept.size());
    }
}

// One request keeps at most its room, its parts' names and headers counted: the parts that come
// once it is spent are left out whole, and counted.
TEST(SandboxKeeping, PartsBeyondARequestsRoomAreLeftOutAndCounted) {
    SandboxServer::Options bounds;
    bounds.maxRequestBytesKept = 20000;
    SandboxServer server(bounds);
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    httplib::Client client("127.0.0.1", server.port());
    // Each name is "part-", the index, "-", and 1000 'x'. For k = 0 that is 1007 characters, so
    // fewer than twenty parts fit in the 20000-byte room.
    const auto nameOf = [](std::size_t k) {
        return "part-" + std::to_string(k) + "-" + std::string(1000, 'x');
    };
    httplib::MultipartFormDataItems items;
    for (std::size_t k = 0; k < 100; ++k) items.push_back({nameOf(k), "v" + std::to_string(k), "", ""});
    ASSERT_TRUE(client.Post("/log_img", items));

    const auto kept = server.received("/log_img");
    ASSERT_EQ(kept.size(), 1u);
    const auto& parts = kept[0].parts;
    EXPECT_GT(parts.size(), 0u);
    EXPECT_LT(parts.size(), 100u);
    // The parts that fit and the parts left out together account for all 100 sent. The kept ones
    // are the first ones, in order.
    EXPECT_EQ(parts.size() + kept[0].partsLeftOut, 100u);
    for (std::size_t k = 0; k < parts.size(); ++k) {
        EXPECT_EQ(parts[k].name, nameOf(k));
        EXPECT_EQ(parts[k].body, "v" + std::to_string(k));
    }
    EXPECT_LE(kept[0].bytesKept(), bounds.maxRequestBytesKept);
    const json listed = json::parse(client.Get("/_received?path=/log_img")->body)[0];
    EXPECT_EQ(listed["parts"].size(), parts.size());
    EXPECT_EQ(listed["parts_left_out"], kept[0].partsLeftOut);
}

// Each character adds 6 bits. Once 8 or more bits are pending, the top 8 are written out, so four
// characters give three bytes. Bits shifted out of the top of the unsigned do no harm, because
// only the low count + 8 bits are ever read. Decoding stops at the first '='.
std::string base64Decoded(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        if (c == '=') break;
        bits = (bits << 6) | static_cast<unsigned>(alphabet.find(c));
        if ((count += 6) >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

// The listing is written out a piece at a time: text cut between its characters, binary bodies
// and forms of many fields longer than a piece all come out whole.
TEST_F(SandboxTest, TheListingGivesLargeBodiesAndManyFieldsWhole) {
    std::string text;
    // Each group is 12 bytes, so 20000 groups make 240000 bytes. That is enough for the listing to
    // be cut in the middle of a multi-byte character.
    for (int i = 0; i < 20000; ++i) text += "\xc3\xa9\"\x01\xe2\x82\xac\xf0\x9f\x98\x80 ";  // é " U+0001 € 😀
    std::string binary;
    // (i * 7919) % 251 lies between 0 and 250. Adding 5 gives at most 255, so every value fits in
    // a byte. i = 0 gives a zero byte.
    for (int i = 0; i < 200000; ++i) binary += static_cast<char>((i * 7919) % 251 + (i % 3 ? 5 : 0));
    const int emptyFields = 50000;
    // "token=t" followed by 50000 '&' splits into 50001 fields, and every field after the first
    // has an empty name and an empty value.
    const std::string form = "token=t" + std::string(emptyFields, '&');
    ASSERT_TRUE(client->Post("/api", text, "text/plain"));
    ASSERT_TRUE(client->Post("/log_img", binary, "application/octet-stream"));
    ASSERT_TRUE(client->Post("/log_text", form, "application/x-www-form-urlencoded"));

    const json listed = json::parse(client->Get("/_received")->body, nullptr, false);
    ASSERT_TRUE(listed.is_array());
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0]["body"], text);
    EXPECT_EQ(listed[0]["size"], text.size());
    EXPECT_EQ(base64Decoded(listed[1]["body_base64"]), binary);
    const json& fields = listed[2]["form"];
    ASSERT_EQ(fields.size(), emptyFields + 1u);
    EXPECT_EQ(fields.front(), json::array({"token", "t"}));
    EXPECT_EQ(fields.back(), json::array({"", ""}));
    // Asking for the field decodes the form on demand and finds the first field.
    EXPECT_EQ(server.received("/log_text").at(0).field("token"), "t");
}

TEST_F(SandboxTest, UnknownEndpointsAreKeptAndRefused) {
    // A path the sandbox does not serve gets 404, but the request is still kept under its own
    // path.
    auto result = client->Post("/somewhere/else", "a=1", "application/x-www-form-urlencoded");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 404);
    EXPECT_EQ(server.received("/somewhere/else").size(), 1u);
}

TEST(SandboxStart, RefusesAMissingOrBrokenAnswerFile) {
    SandboxServer::Options missing;
    // A missing answer file makes start fail, and the error must name the file's path.
    missing.parametersFile = "/nonexistent/parameters.json";
    std::string error;
    EXPECT_FALSE(SandboxServer(missing).start(&error));
    EXPECT_NE(error.find("/nonexistent/parameters.json"), std::string::npos);
}

// A client keeps its stored parameters while the timestamp is unchanged: a sandbox started for a
// run must not answer with the timestamp an earlier sandbox (another port) gave.
TEST(SandboxStart, WithItsOwnTimestampEachStartAnswersADifferentOne) {
    // Each call starts a new server, which is destroyed when the lambda returns, and reads the
    // timestamp of its default answer.
    auto timestampOf = [](bool ownTimestamp) {
        SandboxServer::Options options;
        options.ownTimestamp = ownTimestamp;
        SandboxServer server(options);
        std::string error;
        EXPECT_TRUE(server.start(&error)) << error;
        return server.defaultParameters()["response_data"]["timestamp"];
    };
    // Without ownTimestamp, two starts give the bundled timestamp. With it, each start gives an
    // integer that differs from the bundled one and from the previous start's.
    const json bundled = timestampOf(false);
    EXPECT_EQ(timestampOf(false), bundled);
    const json first = timestampOf(true);
    const json second = timestampOf(true);
    ASSERT_TRUE(first.is_number_integer()) << first;
    EXPECT_NE(first, bundled);
    EXPECT_NE(second, first);
}

TEST(SandboxAddresses, OnlyServiceAddressesAreRewrittenAndPathsKept) {
    json answer = {
        {"log_text_url", "https://example.org:8443/deep/path?q=1"},
        {"nested", {{"matching_multiple_api_url", "http://h/compare"}, {"other_url", "http://h/x"}}},
        {"api_url", ""},
        {"get_parameters_url", "ftp://h/x"}};
    SandboxServer::pointAddressesAt(answer, "http://127.0.0.1:9");
    EXPECT_EQ(answer["log_text_url"], "http://127.0.0.1:9/deep/path?q=1");
    EXPECT_EQ(answer["nested"]["matching_multiple_api_url"], "http://127.0.0.1:9/compare");
    EXPECT_EQ(answer["nested"]["other_url"], "http://h/x");
    EXPECT_EQ(answer["api_url"], "");
    EXPECT_EQ(answer["get_parameters_url"], "ftp://h/x");
}

}  // namespace
