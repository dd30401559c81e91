/*
 * Tests the upload of a document analysis result. OcrResultRequest::requestData turns a field map
 * into the JSON-like request_data text, and sideImages numbers the first image of each side. The
 * UploadTest fixture fills the shared SdkSetting, stores a product whose log address points at a
 * LoopbackServer, and calls dumpExtractedData. It then checks the multipart request the server
 * received and that the captured console output holds neither the token nor field values.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "LoopbackServer.h"
#include "TemporaryStore.h"
#include "core/OcrResultRequest.h"
#include "core/SdkSetting.h"

namespace orvid {
namespace {

using loopback::LoopbackServer;

// Each byte is value + i % 13, so the pattern repeats every 13 bytes; for value 10 the bytes run
// 10, 11, …, 22, then 10 again. Different tints and sizes give images whose encodings differ.
Image tinted(int width, int height, std::uint8_t value) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(value + i % 13);
    return Image(width, height, 3, std::move(pixels));
}

// Encodes at quality 100 so a received file part can be compared byte for byte with the image it
// should carry.
std::string jpegOf(const Image& image) {
    const auto bytes = image.toJpeg(100);
    return {bytes.begin(), bytes.end()};
}

TEST(RequestDataTest, FieldsAsTextWithOnlyTheDelimitersAsBraces) {
    const struct {
        std::map<std::string, std::string> fields;
        const char* text;
    } cases[] = {
        {{}, "{:}"},
        {{{"sex", "M"}, {"cin_id", "AB123456"}}, R"({"cin_id": "AB123456", "sex": "M"})"},
        {{{"address", "12 RUE [A] 3"}}, R"({"address": "12 RUE [A] 3"})"},
        {{{"[k]", "]["}}, R"({"[k]": "]["})"},
        {{{"name", "say \"hi\" \\ o'k"}}, R"({"name": "say \"hi\" \\ o'k"})"},
        {{{"lines", "a\nb\r\tc\x01"}}, R"({"lines": "a\nb\r\tc\u0001"})"},
        {{{"nom", "\u0645\u062d\u0645\u062f \u00e9"}}, "{\"nom\": \"\u0645\u062d\u0645\u062f \u00e9\"}"},
    };
    for (const auto& c : cases) {
        const std::string text = OcrResultRequest::requestData(c.fields);
        EXPECT_EQ(text, c.text);
        // Every non-empty map reads back as the same JSON object, brackets and all.
        if (!c.fields.empty()) {
            EXPECT_EQ(nlohmann::json::parse(text), nlohmann::json(c.fields)) << text;
        }
    }
}

TEST(RequestDataTest, FirstImageOfEachSideNumberedInSideOrder) {
    const Image a1 = tinted(4, 4, 1), a2 = tinted(4, 4, 2), b1 = tinted(4, 4, 3), b2 = tinted(4, 4, 4);
    // Sides are taken in key order, so side "01" gives a1 as file_1 and "02" gives b1 as file_2,
    // while "05" has no image and is dropped.
    const auto parts = OcrResultRequest::sideImages({{"02", {b1, b2}}, {"01", {a1, a2}}, {"05", {}}});
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts.at("file_1").data(), a1.data());
    EXPECT_EQ(parts.at("file_2").data(), b1.data());
    // A side without an image takes no number, so numbers stay consecutive.
    const auto skipped = OcrResultRequest::sideImages({{"01", {}}, {"02", {Image(), b1}}, {"14", {a1}}});
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped.at("file_1").data(), a1.data());
}

class UploadTest : public store::TemporaryStore {
protected:
    void SetUp() override {
        TemporaryStore::SetUp();
        // The settings are a shared singleton, so every test sets them again before the upload
        // reads them.
        auto& settings = SdkSetting::shared();
        settings.application_id.set("com.host.app");
        settings.device_id.set("5B1E8D0C-3F7A-4E2B-9C6D-0A1B2C3D4E5F");
        settings.product_id.set("01");
        settings.service_id.set("0102mar");
        settings.token.set("SECRET-TOKEN-42");
        settings.guid.set("17170000001234567890");
    }
    void TearDown() override {
        server.releaseAll();
        TemporaryStore::TearDown();
    }

    // Two images per side, where only front and back, the first of each, should be sent. The
    // bracketed address value checks the escaping in request_data.
    std::shared_ptr<OrvIdDocAnalysisResult> twoSidedResult() {
        auto result = std::make_shared<OrvIdDocAnalysisResult>();
        result->setDocumentType("0102mar");
        result->pushDocumentImages("01", front);
        result->pushDocumentImages("01", tinted(8, 6, 90));
        result->pushDocumentImages("02", back);
        result->pushDocumentImages("02", tinted(8, 6, 120));
        FieldsInformation fields;
        fields.addFieldInfo("cin_id", "AB123456");
        fields.addFieldInfo("address", "12 RUE [A]");
        result->pushDocumentFields(fields);
        return result;
    }

    LoopbackServer server;
    const Image front = tinted(12, 8, 10), back = tinted(10, 8, 60);
};

TEST_F(UploadTest, PostsAccessFieldsFieldsTextAndFirstImageOfEachSide) {
    storeProduct("01", "0102mar", "fra", server.url("/log_text"));
    ::testing::internal::CaptureStderr();
    OcrResultRequest::shared().dumpExtractedData(twoSidedResult());
    // Waiting for all HTTP work as well lets the request finish before stderr is read.
    ASSERT_TRUE(server.waitForRequests(1));
    http::waitForAll();
    const std::string console = ::testing::internal::GetCapturedStderr();

    const auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].path, "/log_text");
    std::map<std::string, std::string> texts;
    for (const auto& [name, part] : received[0].parts)
        if (part.filename.empty()) texts[name] = part.content;
    const std::map<std::string, std::string> expected = {
        {"institution_id", "033"},
        {"channel_id", "01"},
        {"application_id", "com.host.app"},
        {"device_id", "5B1E8D0C-3F7A-4E2B-9C6D-0A1B2C3D4E5F"},
        {"product_id", "01"},
        {"service_id", "0102mar"},
        {"sub_service_id", ""},
        {"token", "SECRET-TOKEN-42"},
        {"OrvIDLibVersion", "1001"},
        {"guid", "17170000001234567890"},
        {"request_data", R"({"address": "12 RUE [A]", "cin_id": "AB123456"})"},
    };
    EXPECT_EQ(texts, expected);
    const auto& parts = received[0].parts;
    ASSERT_EQ(parts.count("file_1"), 1u);
    ASSERT_EQ(parts.count("file_2"), 1u);
    // Eleven text fields plus the two files, so nothing else was sent.
    EXPECT_EQ(parts.size(), expected.size() + 2);
    EXPECT_EQ(parts.find("file_1")->second.content, jpegOf(front));
    EXPECT_EQ(parts.find("file_2")->second.content, jpegOf(back));
    EXPECT_EQ(parts.find("file_1")->second.filename, "file_1");
    EXPECT_EQ(console.find("SECRET-TOKEN-42"), std::string::npos);
    EXPECT_EQ(console.find("AB123456"), std::string::npos);
}

TEST_F(UploadTest, OneSidedDocumentWithoutFields) {
    storeProduct("01", "03fra", "fra", server.url("/log_text"));
    auto result = std::make_shared<OrvIdDocAnalysisResult>();
    result->setDocumentType("03fra");
    result->pushDocumentImages("03", front);
    OcrResultRequest::shared().dumpExtractedData(result);
    ASSERT_TRUE(server.waitForRequests(1));
    const auto parts = server.received()[0].parts;
    // A result without fields sends "{:}", and a single side gives only file_1.
    EXPECT_EQ(parts.find("request_data")->second.content, "{:}");
    EXPECT_EQ(parts.count("file_1"), 1u);
    EXPECT_EQ(parts.count("file_2"), 0u);
}

TEST_F(UploadTest, NothingIsSentWithoutResultOrLogAddress) {
    storeProduct("02", "01", "fra", server.url("/log_text"));  // only the selfie product has an address
    // Neither a null result nor a stored address only under another product sends anything;
    // waitForAll gives any stray request time to arrive before the check.
    OcrResultRequest::shared().dumpExtractedData(nullptr);
    OcrResultRequest::shared().dumpExtractedData(twoSidedResult());
    http::waitForAll();
    EXPECT_TRUE(server.received().empty());

    storeProduct("01", "0102mar", "fra", server.url("/log_text"));
    // Even once an address exists, a null result still sends nothing.
    OcrResultRequest::shared().dumpExtractedData(nullptr);
    http::waitForAll();
    EXPECT_TRUE(server.received().empty());
}

}  // namespace
}  // namespace orvid
