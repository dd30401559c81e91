/*
 * Tests a multipart/form-data body builder and a request that posts images as JPEG parts together
 * with text fields, then stores the server's JSON answer for polling. The body builder writes text
 * parts in name order, then image parts, and ends with the closing delimiter. Sending empties the
 * stored answer at once; the transfer runs in the background, and its reply, or a 998 or 999
 * answer, is stored unless a flush or a newer send has replaced that request. A loopback server
 * records what arrives and can hold replies until released, so the tests control when an answer
 * lands.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>

#include "LoopbackServer.h"
#include "core/MultipartBody.h"
#include "core/orvMultipartRequest.h"
#include "platform/net/HttpClient.h"

namespace orvid {
namespace {

using loopback::eventually;
using loopback::LoopbackServer;
using loopback::ScriptedAnswer;
using nlohmann::json;

// A fixed boundary lets the builder tests compare whole bodies byte for byte.
const std::string kB = "0F3C1D2E-4A5B-4C6D-8E7F-9A0B1C2D3E4F";

// A loopback port nothing listens on: bound once to learn a free number, then released.
int unusedLoopbackPort() {
    // Binding to port 0 lets the system pick a free loopback port; once it is read back and the
    // socket closed, nothing listens there.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

Image gradient(int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
    // i * 7 wraps in a byte, giving varied pixel values so the JPEG is not a single flat color.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
    return Image(width, height, 3, std::move(pixels));
}

TEST(MultipartBodyTest, EmptyBodyIsTheClosingDelimiterOnly) {
    // Even with no parts, the body begins with CRLF before the closing delimiter.
    EXPECT_EQ(MultipartBody::build(kB, {}, {}), "\r\n--" + kB + "--\r\n");
    EXPECT_EQ(MultipartBody::contentTypeHeader(kB), "Content-Type: multipart/form-data; boundary=" + kB);
}

TEST(MultipartBodyTest, TextPartsPrecedeJpegPartsByteForByte) {
    const std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0x00, 0x0D, 0x0A, 0xFF, 0xD9};
    // The text parts are given token then guid, yet the body lists guid first, so text parts come
    // out in name order. The JPEG bytes include 0x00 and CRLF, and the seven-byte string keeps the
    // zero byte, to show binary content goes in raw.
    const std::string body = MultipartBody::build(kB, {{"token", "T0K"}, {"guid", "17"}}, {{"slf", jpeg}});
    const std::string expected =
        "\r\n--" + kB + "\r\n" + "Content-Disposition: form-data; name=\"guid\"\r\n\r\n17" + "\r\n--" + kB +
        "\r\n" + "Content-Disposition: form-data; name=\"token\"\r\n\r\nT0K" + "\r\n--" + kB + "\r\n" +
        "Content-Disposition: form-data; name=\"slf\"; filename=\"slf\"\r\n" +
        "Content-Type: image/jpeg\r\n\r\n" + std::string("\xFF\xD8\x00\x0D\x0A\xFF\xD9", 7) + "\r\n--" + kB +
        "--\r\n";
    EXPECT_EQ(body, expected);
}

TEST(MultipartBodyTest, TextOnlyBodyHasNoImageHeaderAndValuesGoInUnchanged) {
    // CRLF and quotes in values are not escaped; the body holds them unchanged.
    const std::string body = MultipartBody::build(kB, {{"a", "line1\r\nline2"}, {"b", "say \"hi\""}}, {});
    EXPECT_EQ(body.find("Content-Type: image/jpeg"), std::string::npos);
    EXPECT_NE(body.find("\r\n\r\nline1\r\nline2\r\n--" + kB + "\r\n"), std::string::npos);
    EXPECT_NE(body.find("\r\n\r\nsay \"hi\"\r\n--" + kB + "--\r\n"), std::string::npos);
}

class MultipartRequestTest : public ::testing::Test {
protected:
    // Releasing held replies first lets waitForAll return instead of waiting on a reply that is
    // never sent.
    void TearDown() override {
        server.releaseAll();
        http::waitForAll();
    }
    LoopbackServer server;
};

TEST_F(MultipartRequestTest, ServerReceivesEveryPartAsSent) {
    orvMultipartRequest request;
    const Image selfie = gradient(40, 30), photo = gradient(16, 16);
    request.sendMultipartRequest(server.url("/compare_multi_doc_vs_selfie"),
                                 {{"slf", selfie}, {"doc_1_1", photo}},
                                 {{"token", "T0K"}, {"guid", "1700000000000123"}, {"note", "a \"b\" ; c"}});
    ASSERT_TRUE(eventually([&] { return request.hasResponse(); }));
    EXPECT_EQ(request.getResponse(), json({{"status_code", "000"}}));

    const auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].path, "/compare_multi_doc_vs_selfie");
    // The boundary has the shape of an uppercase UUID and is made for each send, as the next test
    // checks.
    EXPECT_TRUE(
        std::regex_match(received[0].contentType,
                         std::regex("multipart/form-data; boundary=[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-"
                                    "[0-9A-F]{4}-[0-9A-F]{12}")))
        << received[0].contentType;
    const auto& parts = received[0].parts;
    // Three text fields and two images give five parts.
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(parts.find("token")->second.content, "T0K");
    EXPECT_EQ(parts.find("guid")->second.content, "1700000000000123");
    EXPECT_EQ(parts.find("note")->second.content, "a \"b\" ; c");
    EXPECT_TRUE(parts.find("token")->second.filename.empty());
    for (const auto& [name, image] : std::map<std::string, Image>{{"slf", selfie}, {"doc_1_1", photo}}) {
        const auto& part = parts.find(name)->second;
        EXPECT_EQ(part.filename, name);
        EXPECT_EQ(part.contentType, "image/jpeg");
        // Each image part must equal the image's JPEG encoding at quality 100, and it must decode
        // back to the same size.
        const auto jpeg = image.toJpeg(100);
        EXPECT_EQ(part.content, std::string(jpeg.begin(), jpeg.end())) << name;
        const Image decoded = Image::fromEncoded({part.content.begin(), part.content.end()});
        EXPECT_EQ(decoded.width(), image.width());
        EXPECT_EQ(decoded.height(), image.height());
    }
}

TEST_F(MultipartRequestTest, TwoSendsUseDifferentBoundaries) {
    orvMultipartRequest request;
    request.sendMultipartRequest(server.url("/a"), {}, {{"k", "v"}});
    ASSERT_TRUE(eventually([&] { return request.hasResponse(); }));
    request.sendMultipartRequest(server.url("/a"), {}, {{"k", "v"}});
    ASSERT_TRUE(eventually([&] { return request.hasResponse(); }));
    const auto received = server.received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_NE(received[0].contentType, received[1].contentType);
}

// A JSON object is stored as sent, even under status 500. Plain text, an array or a bare number
// become 998. An empty body becomes 999, and "{}" is stored as an empty object.
TEST_F(MultipartRequestTest, StoredAnswerByKindOfReply) {
    const struct {
        const char* name;
        ScriptedAnswer reply;
        json expected;
    } cases[] = {
        {"object",
         {200, R"({"status_code":"000","score":0.87,"faces":[1,2]})"},
         {{"status_code", "000"}, {"score", 0.87}, {"faces", {1, 2}}}},
        {"error status with an object",
         {500, R"({"status_code":"105","status_label":"no face"})"},
         {{"status_code", "105"}, {"status_label", "no face"}}},
        {"plain text",
         {200, "Internal error", "text/plain"},
         {{"status_code", "998"}, {"status_label", "OrvID could not understande the response"}}},
        {"array",
         {200, "[1,2]"},
         {{"status_code", "998"}, {"status_label", "OrvID could not understande the response"}}},
        {"bare number",
         {200, "42"},
         {{"status_code", "998"}, {"status_label", "OrvID could not understande the response"}}},
        {"no data", {200, ""}, {{"status_code", "999"}, {"status_label", "Could not get any response"}}},
        {"empty object", {200, "{}"}, json::object()},
    };
    orvMultipartRequest request;
    for (const auto& c : cases) {
        server.script(c.reply);
        request.sendMultipartRequest(server.url("/reply"), {}, {{"k", "v"}});
        ASSERT_TRUE(eventually([&] { return request.hasResponse(); })) << c.name;
        EXPECT_EQ(request.getResponse(), c.expected) << c.name;
    }
    // The empty object reads as empty but is told apart from no answer, so a poller finishes.
    EXPECT_TRUE(request.getResponse().empty());
    EXPECT_TRUE(request.hasResponse());
}

TEST_F(MultipartRequestTest, TransferFailuresStoreA999AnswerWithTheirDescription) {
    // A closed port, an unsupported scheme, an unparsable address and an empty one each give a
    // two-key 999 answer with a description, and the loopback server receives nothing.
    const int closedPort = unusedLoopbackPort();
    const std::string addresses[] = {
        "http://127.0.0.1:" + std::to_string(closedPort) + "/x",  // nothing listens
        "ftp://127.0.0.1/x",                                      // not http or https
        "not an address",
        "",
    };
    orvMultipartRequest request;
    for (const auto& address : addresses) {
        request.sendMultipartRequest(address, {{"slf", gradient(8, 8)}}, {{"token", "T0K"}});
        ASSERT_TRUE(eventually([&] { return request.hasResponse(); })) << address;
        const json answer = request.getResponse();
        EXPECT_EQ(answer.size(), 2u);
        EXPECT_EQ(answer.value("status_code", ""), "999") << address;
        EXPECT_FALSE(answer.value("status_label", "").empty()) << address;
    }
    EXPECT_TRUE(server.received().empty());
}

TEST_F(MultipartRequestTest, ImageThatCannotBeEncodedRefusesTheRequest) {
    orvMultipartRequest request;
    // The default Image cannot be encoded, so the whole request is refused before sending, even
    // though the other image is valid.
    request.sendMultipartRequest(server.url("/x"), {{"slf", Image()}, {"doc_1_1", gradient(8, 8)}},
                                 {{"k", "v"}});
    // The refusal is stored synchronously, before any transfer could finish.
    EXPECT_TRUE(request.hasResponse());
    EXPECT_EQ(request.getResponse(),
              json({{"status_code", "999"}, {"status_label", "Could not encode an image as JPEG"}}));
    // Waiting for every transfer first means an empty server log shows nothing was sent.
    http::waitForAll();
    EXPECT_TRUE(server.received().empty());
}

TEST_F(MultipartRequestTest, AnswerIsEmptyUntilTheReplyThenStaysUntilFlushed) {
    // The fourth field holds the reply until the server is told to release it.
    server.script({200, R"({"status_code":"000"})", "application/json", true});
    orvMultipartRequest request;
    request.sendMultipartRequest(server.url("/x"), {}, {{"k", "v"}});
    ASSERT_TRUE(server.waitForHeld(1));
    EXPECT_TRUE(request.getResponse().empty());
    EXPECT_FALSE(request.hasResponse());
    server.releaseOne();
    ASSERT_TRUE(eventually([&] { return request.hasResponse(); }));
    EXPECT_EQ(request.getResponse(), json({{"status_code", "000"}}));
    // Reading does not consume the answer; only flushResponse clears it.
    EXPECT_EQ(request.getResponse(), json({{"status_code", "000"}}));  // reading leaves it in place
    request.flushResponse();
    EXPECT_TRUE(request.getResponse().empty());
    EXPECT_FALSE(request.hasResponse());
}

TEST_F(MultipartRequestTest, SendEmptiesTheStoredAnswerAtOnce) {
    orvMultipartRequest request;
    request.sendMultipartRequest(server.url("/x"), {}, {{"k", "v"}});
    ASSERT_TRUE(eventually([&] { return request.hasResponse(); }));
    server.script({200, R"({"status_code":"001"})", "application/json", true});
    request.sendMultipartRequest(server.url("/x"), {}, {{"k", "v"}});
    // The stored "000" is gone as soon as the new send is made, before its held reply arrives.
    EXPECT_TRUE(request.getResponse().empty());
    EXPECT_FALSE(request.hasResponse());
    server.releaseAll();
    ASSERT_TRUE(eventually([&] { return request.hasResponse(); }));
    EXPECT_EQ(request.getResponse(), json({{"status_code", "001"}}));
}

TEST_F(MultipartRequestTest, LateReplyOfASupersededRequestIsNotStored) {
    orvMultipartRequest request;
    // Superseded by a flush: the earlier session's answer must not show up afterwards.
    server.script({200, R"({"session":"old"})", "application/json", true});
    request.sendMultipartRequest(server.url("/x"), {}, {{"k", "v"}});
    ASSERT_TRUE(server.waitForHeld(1));
    // The flush supersedes the held request, so its later reply is dropped.
    request.flushResponse();
    server.releaseOne();
    http::waitForAll();
    EXPECT_FALSE(request.hasResponse());
    EXPECT_TRUE(request.getResponse().empty());

    // Superseded by a newer send whose answer comes first: the older one must not replace it.
    server.script({200, R"({"session":"first"})", "application/json", true});
    request.sendMultipartRequest(server.url("/x"), {}, {{"k", "v"}});
    // The count of held replies includes none from the first part, which was released, so 2 here
    // means this send is being held.
    ASSERT_TRUE(server.waitForHeld(2));
    server.script({200, R"({"session":"second"})"});
    request.sendMultipartRequest(server.url("/x"), {}, {{"k", "v"}});
    // The second send's reply is stored first; releasing the first one afterwards must not replace
    // it.
    ASSERT_TRUE(eventually([&] { return request.hasResponse(); }));
    server.releaseAll();
    http::waitForAll();
    EXPECT_EQ(request.getResponse(), json({{"session", "second"}}));
}

// The request object is destroyed while its reply is held; the late reply must arrive without
// touching it, and the server still logs one request.
TEST_F(MultipartRequestTest, ReplyAfterTheClientIsGoneIsHarmless) {
    server.script({200, R"({"status_code":"000"})", "application/json", true});
    {
        orvMultipartRequest request;
        request.sendMultipartRequest(server.url("/x"), {{"slf", gradient(4, 4)}}, {});
        ASSERT_TRUE(server.waitForHeld(1));
    }
    server.releaseAll();
    http::waitForAll();
    EXPECT_EQ(server.received().size(), 1u);
}

}  // namespace
}  // namespace orvid
