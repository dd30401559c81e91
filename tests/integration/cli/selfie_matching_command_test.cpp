// `orvid selfie` on a real clip that passes its challenge, against a sandbox whose face matching
// fails in each way a service can: the result is printed, one line says why, the exit status is 1,
// and --timeout bounds the wait for the answer.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "SandboxServer.h"
#include "support/ChildProcess.h"
#include "support/Instrumented.h"
#include "support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using orvid::testing::ChildOptions;
using orvid::testing::ChildOutcome;

// Each case is a whole instrumented selfie run (about two minutes on a busy machine): sanitizer builds
// keep the cases that take another path through the command's threads (an answer, none, one given
// up for); how a wrong answer is told is the same path as no answer, run in the release build.
using orvid::testing::kInstrumented;

// The man of the clip turns left and back: the one move the sandbox is made to ask.
const std::string kClip = std::string(ORVID_SOURCE_DIR) + "/data/samples/selfie.mp4";
const json kTurnLeftOnly = json::parse(R"({"get_parameters": {"timestamp": 1717000000777, "patch":
    {"response_data": {"products_params": {"02": {"services_params": {"01": {"active_checks": ["04"],
     "serviceConfigs": {"security": {"NumberOfChecks": "1", "numberOfToleratedCheks": "1"}}}}}}}}}})");

class SelfieMatching : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(documents.empty());
        std::string error;
        ASSERT_TRUE(sandbox.start(&error)) << error;
    }
    void TearDown() override { sandbox.stop(); }

    ChildOutcome selfie(const json& matching, const std::vector<std::string>& extra = {}) {
        std::string error;
        json control = kTurnLeftOnly;
        control["matching"] = matching;
        EXPECT_TRUE(sandbox.applyControl(control, error)) << error;
        std::vector<std::string> argv = {std::string(ORVID_BINARY_DIR) + "/bin/orvid",
                                         "selfie",
                                         "--url",
                                         sandbox.url("/get_parameters"),
                                         "--out",
                                         documents + "/out"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        argv.push_back(kClip);
        return orvid::testing::runChild(argv, ChildOptions()
                                                  .set("ORVID_DOCUMENTS_DIR", documents)
                                                  .remove("ORVID_PARAMS_URL")
                                                  .set("QT_QPA_PLATFORM", "offscreen")
                                                  .killAfter(std::chrono::seconds(300)));
    }

    const orvid::testing::TemporaryFolder folder{"orvid-selfie-matching"};
    const std::string documents = folder.string();
    orvid::sandbox::SandboxServer sandbox;
};

TEST_F(SelfieMatching, AMatchingThatFailsIsPrintedToldInOneLineAndExitsOne) {
    struct Case {
        json matching;
        std::vector<std::string> extra;
        std::string statusCode;  // of the printed matching answer
    };
    const std::vector<Case> cases = {
        {json::object(), {}, "000"},
        {{{"mode", "drop"}}, {}, "999"},                 // no answer
        {{{"mode", "text"}}, {}, "998"},                 // an answer that is not JSON
        {{{"answer", json::array({1, 2})}}, {}, "998"},  // JSON, but not an object
        {{{"mode", "status"}, {"status_code", "105"}, {"status_label", "Expired token"}}, {}, "105"},
        // An answer slower than --timeout is given up for: no answer. Waited for, the delayed
        // answer would have been the service's "000".
        {{{"delay_ms", 60000}}, {"--timeout", "3"}, "999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.matching.dump());
        if (kInstrumented && c.statusCode != "000" && c.statusCode != "999") continue;
        const ChildOutcome run = selfie(c.matching, c.extra);
        const json printed = json::parse(run.out, nullptr, false);
        ASSERT_TRUE(printed.is_object()) << run.out << run.err;
        EXPECT_EQ(printed["liveness"], "passed") << run.err;
        EXPECT_EQ(printed["matching"]["status_code"], c.statusCode) << run.out;
        if (c.statusCode == "000") {
            EXPECT_EQ(run.exitStatus, 0) << run.err;
            continue;
        }
        EXPECT_EQ(run.exitStatus, 1) << run.err;
        EXPECT_NE(
            run.err.find("orvid selfie: the face matching failed: status_code \"" + c.statusCode + "\""),
            std::string::npos)
            << run.err;
    }
}

// --photos DIR sent every picture of DIR as a document face photo, the side images `orvid scan`
// writes beside them (01-1.jpg...) included. Only its face photos go, face-N.jpg in the order of
// N; a folder without one is told before anything is sent.
// Each photo was also sent and held at its full size, however many: eight 7000 x 7000 photos held
// 1.6 GB. A photo is scaled down as a frame is, and the first five alone are taken (as many as a
// scanned document gives), the others named in a warning.
TEST_F(SelfieMatching, PhotosSendsTheFolderFacePhotosAlone) {
    const std::string samples = std::string(ORVID_SOURCE_DIR) + "/data/samples/";
    const std::string faces = std::string(ORVID_SOURCE_DIR) + "/tests/data/faces/";
    const fs::path photos = folder.path() / "photos";
    fs::create_directories(photos);
    // Pictures of very different sizes, so that each is known by the size of what is sent.
    fs::copy_file(samples + "mar-id-front.jpg", photos / "01-1.jpg");
    fs::copy_file(samples + "mar-id-back.jpg", photos / "02-1.jpg");
    fs::copy_file(faces + "lisa2.jpg", photos / "face.jpg");

    const ChildOutcome none = selfie(json::object(), {"--photos", photos.string()});
    EXPECT_EQ(none.exitStatus, 1);
    EXPECT_EQ(none.err,
              "orvid selfie: the folder '" + photos.string() +
                  "' holds no face photo: --photos takes the face-N.jpg files that orvid scan writes\n");
    EXPECT_TRUE(sandbox.received().empty());

    if (kInstrumented) GTEST_SKIP() << "a whole selfie run, in the release build";
    fs::copy_file(faces + "Paul.jpeg", photos / "face-1.jpg");           // 512 x 720
    fs::copy_file(samples + "passport-mar.jpg", photos / "face-2.jpg");  // 1250 x 880
    // A photo of 9.2 megapixels, more than a frame is taken with.
    cv::Mat large;
    cv::resize(cv::imread(faces + "Paul.jpeg"), large, cv::Size(2560, 3600));
    ASSERT_TRUE(cv::imwrite((photos / "face-3.jpg").string(), large));
    fs::copy_file(faces + "lisa2.jpg", photos / "face-4.jpg");
    fs::copy_file(faces + "001_03.jpg", photos / "face-10.jpg");  // 675 x 675
    fs::copy_file(faces + "001_03.jpg", photos / "face-11.jpg");
    const ChildOutcome run = selfie(json::object(), {"--photos", photos.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.err.find("warning: 'face-11.jpg' left out: at most 5 face photos are matched"),
              std::string::npos)
        << run.err;
    const auto requests = sandbox.received("/compare_multi_doc_vs_selfie");
    ASSERT_EQ(requests.size(), 1u);
    std::vector<std::pair<std::string, std::string>> sent;  // the document photos, by name
    for (const auto& part : requests.front().parts)
        if (part.name.rfind("doc_", 0) == 0) sent.emplace_back(part.name, part.body);
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0].first, "doc_1_1");
    EXPECT_EQ(sent[4].first, "doc_1_5");
    // face-2, the largest of the small ones, before face-10.
    EXPECT_LT(sent[0].second.size(), sent[4].second.size());
    EXPECT_LT(sent[4].second.size(), sent[1].second.size());
    // The large photo went at the pixels a frame is taken with, its shape kept.
    const cv::Mat scaled =
        cv::imdecode(std::vector<uchar>(sent[2].second.begin(), sent[2].second.end()), cv::IMREAD_COLOR);
    ASSERT_FALSE(scaled.empty());
    EXPECT_LE(scaled.total(), 2592u * 1944u);
    EXPECT_GT(scaled.total(), 2592u * 1944u * 9 / 10);
    EXPECT_NEAR(static_cast<double>(scaled.rows) / scaled.cols, 3600.0 / 2560.0, 0.01);
}

// The service's status label holding CSI, OSC, DEL and a right-to-left override reached the
// terminal as it was: the printed answer escapes them (its value unchanged), the line drops them.
TEST_F(SelfieMatching, TheServicesTerminalControlsReachNoTerminal) {
    if (kInstrumented) GTEST_SKIP() << "the path of any failed matching, run in the release build";
    const std::string label =
        "Expired \xc2\x9b"
        "2J \xc2\x9d"
        "0;owned\x07 \x7f\xe2\x80\xae"
        "nekot";
    const ChildOutcome run = selfie({{"mode", "status"}, {"status_code", "105"}, {"status_label", label}});
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    const json printed = json::parse(run.out, nullptr, false);
    ASSERT_TRUE(printed.is_object()) << run.out;
    EXPECT_EQ(printed["matching"]["status_label"], label);
    for (const std::string control : {"\xc2\x9b", "\xc2\x9d", "\x7f", "\xe2\x80\xae", "\x07"}) {
        EXPECT_EQ(run.out.find(control), std::string::npos) << run.out;
        EXPECT_EQ(run.err.find(control), std::string::npos) << run.err;
    }
    EXPECT_NE(run.err.find("status_label \"Expired 2J 0;owned nekot\""), std::string::npos) << run.err;
}

// A matching answer of great breadth nested deep (within the 64 levels the library reads) was
// printed with an indentation per level: a 3 MB answer became 130 MB of output. It is printed
// compactly, and in place of one whose compact text is above 1 MiB a note says how long it was.
TEST_F(SelfieMatching, ABroadDeepAnswerIsPrintedCompactlyOrWithinABound) {
    const auto broadAndDeep = [](int breadth, std::size_t paddingBytes) {
        json inner = json::array();
        for (int i = 0; i < breadth; ++i) inner.push_back(json::array());
        // Each level is wrapped by moving: json::array({inner}) would copy the whole answer per level.
        for (int level = 0; level < 58; ++level) {
            json outer = json::array();
            outer.push_back(std::move(inner));
            inner = std::move(outer);
        }
        json answer = {{"status_code", "000"}, {"status_label", "Success"}};
        answer["response_data"]["x"] = std::move(inner);
        answer["response_data"]["padding"] = std::string(paddingBytes, 'p');
        return answer;
    };
    struct Case {
        int breadth;
        std::size_t paddingBytes;
        bool printedWhole;
    };
    // (An answer of more values than an answer may hold is not understood at all.)
    for (const Case c : {Case{100000, 0, true}, Case{100000, 3u << 20, false}}) {
        SCOPED_TRACE(c.paddingBytes);
        const json answer = broadAndDeep(c.breadth, c.paddingBytes);
        const ChildOutcome run = selfie({{"answer", answer}});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_LT(run.out.size(), 2u << 20);
        const json printed = json::parse(run.out, nullptr, false);
        ASSERT_TRUE(printed.is_object()) << run.out.substr(0, 2000);
        if (c.printedWhole) {
            EXPECT_EQ(printed["matching"], answer);
        } else {
            EXPECT_EQ(printed["matching"]["status_code"], "000");
            EXPECT_TRUE(printed["matching"]["omitted"].is_string()) << printed["matching"];
        }
    }
}

}  // namespace
