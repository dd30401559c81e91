// Multipart uploads over loopback: what the sandbox receives, part by part.
#include <algorithm>
#include <chrono>
#include <regex>
#include <set>
#include <thread>

#include "CoreFixture.h"
#include "core/OcrResultRequest.h"
#include "core/OrvIdConf.h"
#include "core/ParametersAnswer.h"
#include "core/SdkSetting.h"
#include "core/orvIdParams.h"
#include "core/orvMultipartRequest.h"
#include "orvid/OrvIdConfigure.h"
#include "platform/net/HttpClient.h"

namespace orvid::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

using Uploads = CoreFixture;

// A flat image whose size tells it apart from the others.
Image solidImage(int width, int height, std::uint8_t shade) {
    // The pixel count is computed in std::size_t, not int; for 64 by 48 the buffer holds 9216
    // bytes, all set to shade.
    return Image(width, height, 3,
                 std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3, shade));
}

// Decodes a received part's bytes back to a picture; the tests treat an empty result as a failed
// decode.
Image decoded(const std::string& body) {
    return Image::fromEncoded(std::vector<std::uint8_t>(body.begin(), body.end()));
}

// Waits for every pending transfer, so the client's stored answer is settled when read.
json waitForAnswer(const orvMultipartRequest& client) {
    http::waitForAll();
    return client.getResponse();
}

// The boundary must be an uppercase hexadecimal UUID in 8-4-4-4-12 groups, captured as the first
// submatch.
const std::regex kBoundaryHeader(
    "multipart/form-data; boundary=([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})");

TEST_F(Uploads, AMultipartRequestCarriesItsTextFieldsThenItsImages) {
    orvMultipartRequest client;
    const std::map<std::string, std::string> fields = {
        {"token", "a&timestamp=1=b"}, {"note", "line one\r\nsaid \"hi\""}, {"empty", ""}};
    const std::map<std::string, Image> images = {{"slf", solidImage(64, 48, 200)},
                                                 {"doc_1_1", solidImage(32, 40, 90)}};
    // The answer is held a second, so that the client is seen before it arrives (on loopback an
    // answer given at once can arrive before the next line runs).
    std::string error;
    ASSERT_TRUE(sandbox_.applyControl({{"matching", {{"delay_ms", 1000}}}}, error)) << error;
    client.sendMultipartRequest(sandbox_.url("/compare_multi_doc_vs_selfie"), images, fields);
    EXPECT_EQ(client.getResponse(), json::object());  // nothing stored before the reply

    const json answer = waitForAnswer(client);
    // Resets the sandbox's behaviour; what it received stays, as the count checked below shows.
    sandbox_.reset();
    EXPECT_EQ(answer["status_code"], "000");
    EXPECT_TRUE(client.hasResponse());

    const auto received = sandbox_.received("/compare_multi_doc_vs_selfie");
    ASSERT_EQ(received.size(), 1u);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(received[0].contentType, match, kBoundaryHeader)) << received[0].contentType;
    const auto& parts = received[0].parts;
    // Three text fields and two images make five parts, the text parts first.
    ASSERT_EQ(parts.size(), 5u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(parts[i].filename.empty()) << parts[i].name;
        EXPECT_TRUE(parts[i].contentType.empty()) << parts[i].name;
        EXPECT_EQ(parts[i].body, fields.at(parts[i].name)) << parts[i].name;
    }
    // Only the set of text names is checked, not their order among themselves.
    std::set<std::string> textNames = {parts[0].name, parts[1].name, parts[2].name};
    EXPECT_EQ(textNames, (std::set<std::string>{"token", "note", "empty"}));
    // JPEG is lossy, so each image is checked by its size, which differs between the two, and not
    // by its shade.
    for (std::size_t i = 3; i < 5; ++i) {
        EXPECT_EQ(parts[i].filename, parts[i].name);
        EXPECT_EQ(parts[i].contentType, "image/jpeg");
        const Image image = decoded(parts[i].body);
        ASSERT_FALSE(image.empty()) << parts[i].name;
        EXPECT_EQ(image.width(), images.at(parts[i].name).width());
        EXPECT_EQ(image.height(), images.at(parts[i].name).height());
    }

    // Every request has a boundary of its own.
    client.sendMultipartRequest(sandbox_.url("/compare_multi_doc_vs_selfie"), {}, {});
    waitForAnswer(client);
    const auto both = sandbox_.received("/compare_multi_doc_vs_selfie");
    ASSERT_EQ(both.size(), 2u);
    // Each request's own boundary makes the two Content-Type headers differ; a request with no
    // fields and no images sends no parts at all.
    EXPECT_NE(both[0].contentType, both[1].contentType);
    EXPECT_TRUE(both[1].parts.empty());
}

TEST_F(Uploads, TheClientStoresWhatEachKindOfReplyMeans) {
    struct Case {
        const char* what;
        json behaviour;
        std::string code;  // empty: the service's own object
    };
    // A JSON object keeps its own status code even with HTTP 500; plain text or a JSON value that
    // is not an object is stored as 998; an empty body or a dropped connection is stored as 999.
    const std::vector<Case> cases = {
        {"json object with an error status",
         {{"mode", "status"}, {"status_code", "305"}, {"http_status", 500}},
         "305"},
        {"text", {{"mode", "text"}}, "998"},
        {"json array", {{"answer", json::array({1})}}, "998"},
        {"empty body", {{"mode", "empty"}}, "999"},
        {"connection dropped", {{"mode", "drop"}}, "999"},
    };
    // One client serves every case, each send replacing the answer the previous case stored.
    orvMultipartRequest client;
    for (const Case& c : cases) {
        std::string error;
        ASSERT_TRUE(sandbox_.applyControl({{"matching", c.behaviour}}, error)) << error;
        client.sendMultipartRequest(sandbox_.url("/compare_multi_doc_vs_selfie"), {}, {{"token", "t"}});
        const json answer = waitForAnswer(client);
        EXPECT_EQ(answer.value("status_code", ""), c.code) << c.what;
        // Whatever the reply, the stored answer carries a string status_label.
        EXPECT_TRUE(answer["status_label"].is_string()) << c.what;
    }
    // The last case dropped the connection, so the stored label is what the transfer layer
    // reported.
    EXPECT_NE(client.getResponse().value("status_label", ""), "");  // the transfer error's description
}

TEST_F(Uploads, AnAnswerArrivingAfterAFlushIsNotTakenForTheNextOne) {
    std::string error;
    // The 600 ms delay keeps the answer in flight while the flush happens.
    ASSERT_TRUE(sandbox_.applyControl({{"matching", {{"delay_ms", 600}}}}, error)) << error;
    orvMultipartRequest client;
    client.sendMultipartRequest(sandbox_.url("/compare_multi_doc_vs_selfie"), {}, {{"guid", "old session"}});
    // Waiting until the sandbox has the request makes the flush fall between sending and
    // answering.
    ASSERT_TRUE(sandbox_.waitForReceived("/compare_multi_doc_vs_selfie", 1, 5s));
    client.flushResponse();
    http::waitForAll();
    // The late answer arrived after the flush and was not stored.
    EXPECT_FALSE(client.hasResponse());
    EXPECT_EQ(client.getResponse(), json::object());
}

class DocumentUpload : public CoreFixture {
protected:
    // The token is set before loading so the load uses it; clearing received drops the parameters
    // request, leaving only the uploads to count; the product, service and guid set here are what
    // the upload must carry.
    void SetUp() override {
        CoreFixture::SetUp();
        OrvIdConfigure::shared().setup("a&timestamp=1=b");
        ASSERT_TRUE(load().success);
        sandbox_.clearReceived();
        SdkSetting& settings = SdkSetting::shared();
        settings.product_id.set("01");
        settings.service_id.set("0102mar");
        guid = OrvIdConfigure::shared().generateOrvIdGuide();
        settings.guid.set(guid);
    }

    // Images are pushed interleaved: side 02 at width 60, side 01 at 40, side 01 at 50, side 02 at
    // 70; widths tell them apart in the upload.
    std::shared_ptr<OrvIdDocAnalysisResult> twoSidedResult() {
        auto result = std::make_shared<OrvIdDocAnalysisResult>();
        result->setDocumentType("0102mar");
        result->pushDocumentImages("02", solidImage(60, 30, 10));
        result->pushDocumentImages("01", solidImage(40, 30, 20));
        result->pushDocumentImages("01", solidImage(50, 30, 30));
        result->pushDocumentImages("02", solidImage(70, 30, 40));
        FieldsInformation fields;
        fields.addFieldInfo("cin_id", "AB123456");
        fields.addFieldInfo("address", "12 RUE [B] \"CENTRE\"");
        result->pushDocumentFields(fields);
        return result;
    }

    std::string guid;
};

TEST_F(DocumentUpload, CarriesTheAccessFieldsTheFieldsTextAndTheFirstImageOfEachSide) {
    OcrResultRequest::shared().dumpExtractedData(twoSidedResult());
    ASSERT_TRUE(sandbox_.waitForReceived("/log_text", 1, 10s));
    http::waitForAll();
    const auto uploads = sandbox_.received("/log_text");
    ASSERT_EQ(uploads.size(), 1u);
    const auto& parts = uploads[0].parts;
    // Eleven text parts followed by two image parts.
    ASSERT_EQ(parts.size(), 13u);

    std::map<std::string, std::string> text;
    for (std::size_t i = 0; i < 11; ++i) {
        EXPECT_TRUE(parts[i].filename.empty()) << parts[i].name;
        // emplace fails on a repeated name, so a field sent twice is reported.
        EXPECT_TRUE(text.emplace(parts[i].name, parts[i].body).second) << "twice: " << parts[i].name;
    }
    // The device id is not known in advance, so the expected map takes it from the upload and only
    // its length is checked below.
    const std::string deviceId = text["device_id"];
    // request_data lists the fields with keys in alphabetical order, address before cin_id, though
    // cin_id was added first, and with the quotes inside the address escaped.
    EXPECT_EQ(text, (std::map<std::string, std::string>{
                        {"institution_id", "033"},
                        {"channel_id", "01"},
                        {"application_id", "com.example.host"},
                        {"device_id", deviceId},
                        {"product_id", "01"},
                        {"service_id", "0102mar"},
                        {"sub_service_id", ""},
                        {"token", "a&timestamp=1=b"},
                        {"OrvIDLibVersion", "1001"},
                        {"guid", guid},
                        {"request_data", R"({"address": "12 RUE [B] \"CENTRE\"", "cin_id": "AB123456"})"},
                    }));
    EXPECT_EQ(deviceId.size(), 36u);
    EXPECT_EQ(guid.size(), 23u);

    EXPECT_EQ(parts[11].name, "file_1");
    EXPECT_EQ(parts[12].name, "file_2");
    for (std::size_t i = 11; i < 13; ++i) {
        EXPECT_EQ(parts[i].filename, parts[i].name);
        EXPECT_EQ(parts[i].contentType, "image/jpeg");
    }
    // Side 01 comes first, each side by the earliest image pushed to it.
    EXPECT_EQ(decoded(parts[11].body).width(), 40);
    // The 50 and 70 wide images pushed later are not sent.
    EXPECT_EQ(decoded(parts[12].body).width(), 60);
}

TEST_F(DocumentUpload, ADocumentWithoutFieldsOrWithOneSideStillGoesOut) {
    auto result = std::make_shared<OrvIdDocAnalysisResult>();
    result->setDocumentType("03fra");
    result->pushDocumentImages("03", solidImage(80, 50, 50));
    OcrResultRequest::shared().dumpExtractedData(result);
    ASSERT_TRUE(sandbox_.waitForReceived("/log_text", 1, 10s));
    const auto upload = sandbox_.received("/log_text").at(0);
    // With no fields pushed, request_data is exactly this text.
    EXPECT_EQ(upload.field("request_data"), "{:}");
    ASSERT_FALSE(upload.parts.empty());
    EXPECT_EQ(upload.parts.back().name, "file_1");
    // Only one part has a filename: one side gives one image, named file_1 and sent last.
    EXPECT_EQ(std::count_if(upload.parts.begin(), upload.parts.end(),
                            [](const sandbox::ReceivedPart& part) { return !part.filename.empty(); }),
              1);
}

TEST_F(DocumentUpload, NothingIsSentForAnAbsentResultOrWithoutALogAddress) {
    // An absent result sends nothing, not even a request with empty fields.
    OcrResultRequest::shared().dumpExtractedData(nullptr);
    http::waitForAll();
    EXPECT_TRUE(sandbox_.received().empty());

    // A configuration whose document product has no log address.
    answerParameters({{"timestamp", 1717000004444},
                      {"patch", {{"response_data", {{"channel_params", {{"active_products", {"02"}}}}}}}}});
    // After this patched configuration loads, the same result that uploads in the other tests
    // sends nothing.
    ASSERT_TRUE(load().success);
    sandbox_.clearReceived();
    OcrResultRequest::shared().dumpExtractedData(twoSidedResult());
    http::waitForAll();
    EXPECT_TRUE(sandbox_.received().empty());
}

// Two runs on one Documents folder: a run's result goes only to the service whose configuration the
// run loaded, with the token it loaded it with, whatever another run stores meanwhile.
class OverlappingRuns : public DocumentUpload {
protected:
    // The second service starts after the base setup, which loaded from sandbox_, and stops after
    // the base teardown.
    void SetUp() override {
        DocumentUpload::SetUp();
        std::string error;
        ASSERT_TRUE(other_.start(&error)) << error;
    }
    void TearDown() override {
        DocumentUpload::TearDown();
        other_.stop();
    }

    // What another run, configured from the other service, leaves in the folder.
    void anotherRunStoresItsConfiguration() {
        // Takes the other service's default parameters with a newer timestamp and stores them
        // directly; the final check proves the folder's log address for product 01 now points at
        // the other service before the upload runs.
        json responseData = other_.defaultParameters()["response_data"];
        responseData["timestamp"] = 1717000005555;
        std::string problem;
        const auto answer = ParametersAnswer::read(responseData, problem);
        ASSERT_TRUE(answer) << problem;
        ASSERT_TRUE(answer->store());
        ASSERT_EQ(orvIdParams::shared().getProductApiUrls("01").at("log_text_url"), other_.url("/log_text"));
    }

    // The token each service's log address received, in order.
    static std::vector<std::string> tokensReceived(const sandbox::SandboxServer& service) {
        std::vector<std::string> tokens;
        for (const auto& upload : service.received("/log_text"))
            tokens.push_back(upload.field("token").value_or("<none>"));
        return tokens;
    }

    sandbox::SandboxServer other_;
};

TEST_F(OverlappingRuns, AResultGoesToTheServiceThisRunLoadedItsConfigurationFrom) {
    // The run stored its service's configuration (SetUp), or found it stored and unchanged.
    for (const bool foundUnchanged : {false, true}) {
        SCOPED_TRACE(foundUnchanged ? "configuration found unchanged" : "configuration stored by the run");
        if (foundUnchanged) {
            // The first pass left the other service's configuration in the folder, so this load
            // puts sandbox_'s back.
            ASSERT_TRUE(load().success);  // the folder holds this service's configuration again
            SdkSetting::resetForTesting();
            OrvIdConf::resetForTesting();
            OrvIdConfigure::shared().setup("TOKEN-A");
            ASSERT_TRUE(load().success);
            // The settings reset cleared the product id set in SetUp.
            SdkSetting::shared().product_id.set("01");
        }
        sandbox_.clearReceived();
        other_.clearReceived();
        anotherRunStoresItsConfiguration();

        OcrResultRequest::shared().dumpExtractedData(twoSidedResult());
        ASSERT_TRUE(sandbox_.waitForReceived("/log_text", 1, 10s));
        http::waitForAll();
        // The token expected is whichever the run loaded with, not one from the configuration
        // another run stored.
        EXPECT_EQ(tokensReceived(sandbox_),
                  std::vector<std::string>{foundUnchanged ? "TOKEN-A" : "a&timestamp=1=b"});
        EXPECT_TRUE(other_.received().empty());
    }
}

TEST_F(OverlappingRuns, ASessionKeepsItsConfigurationWhenTheProcessLoadsAnother) {
    // Captures the configuration loaded in SetUp before the process loads the other service's with
    // TOKEN-B.
    const auto session = LoadedConfiguration::forSession();
    OrvIdConfigure::shared().setup("TOKEN-B");
    SdkSetting::shared().paramServerUrl.set(other_.url("/get_parameters"));
    std::string error;
    ASSERT_TRUE(other_.applyControl({{"get_parameters", {{"timestamp", 1717000006666}}}}, error)) << error;
    ASSERT_TRUE(load().success);

    // Dumped with the captured session, the result goes to sandbox_ with the original token;
    // without it, to the other service with TOKEN-B.
    OcrResultRequest::shared().dumpExtractedData(twoSidedResult(), *session);
    OcrResultRequest::shared().dumpExtractedData(twoSidedResult());  // a new session
    ASSERT_TRUE(sandbox_.waitForReceived("/log_text", 1, 10s));
    ASSERT_TRUE(other_.waitForReceived("/log_text", 1, 10s));
    http::waitForAll();
    EXPECT_EQ(tokensReceived(sandbox_), std::vector<std::string>{"a&timestamp=1=b"});
    EXPECT_EQ(tokensReceived(other_), std::vector<std::string>{"TOKEN-B"});
}

}  // namespace
}  // namespace orvid::testing
