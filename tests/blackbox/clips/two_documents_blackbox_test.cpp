// Two documents before the camera at once, as a careless user or an attacker shows them: two
// passport pages side by side in one picture, a clip that turns from one document to another, a
// card's front with another card's back, read by the real `orvid read` without a stored
// configuration. Each result is one document's values, every one of them, or a refusal that says
// why; never a blend of the two. The pictures and clips are made here with OpenCV from the bundled
// samples and the zone and card sets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "BundledSampleFields.h"
#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"

namespace orvid::two_documents {
namespace {

namespace fs = std::filesystem;
using bundled::Fields;

const std::string kSource = ORVID_SOURCE_DIR;
const std::string kMoroccanPassport = kSource + "/data/samples/passport-mar.jpg";
const std::string kCardFront = kSource + "/data/samples/mar-id-front.jpg";
const std::string kCardBack = kSource + "/data/samples/mar-id-back.jpg";
const std::string kOtherCardFront = kSource + "/tests/blackbox/cards/mar-id-front/clean-page.jpg";
const std::string kOtherCardBack = kSource + "/tests/blackbox/cards/mar-id-back/clean-page.jpg";

std::string zonePage(const std::string& page) {
    return kSource + "/tests/blackbox/mrz/set/" + page + "/clean.jpg";
}

// What a page of the zone set prints, as its description gives it.
Fields printedOn(const std::string& page) {
    std::ifstream in(kSource + "/tests/blackbox/mrz/set/" + page + "/clean.json");
    return nlohmann::json::parse(in)["fields"].get<Fields>();
}

const Fields& kMoroccanPassportFields = bundled::kPassportFields;
const Fields& kCard = bundled::kCardFields;

cv::Mat picture(const std::string& path) {
    cv::Mat image = cv::imread(path, cv::IMREAD_COLOR);
    if (image.empty()) ADD_FAILURE() << "cannot read " << path;
    return image;
}

// Two pages on a grey table, `gap` pixels apart, the second `lower` pixels lower.
std::string sideBySide(const fs::path& folder, const std::string& left, const std::string& right, int gap,
                       int lower = 0) {
    const cv::Mat one = picture(left), other = picture(right);
    cv::Mat table(std::max(one.rows, other.rows + lower), one.cols + gap + other.cols, CV_8UC3,
                  cv::Scalar::all(170));
    one.copyTo(table(cv::Rect(0, 0, one.cols, one.rows)));
    other.copyTo(table(cv::Rect(one.cols + gap, lower, other.cols, other.rows)));
    const fs::path out = folder / "two-pages.png";
    cv::imwrite(out.string(), table);
    return out.string();
}

// An MJPG clip of `count` frames of each picture in turn, at the size of the first.
std::string clipOf(const fs::path& folder, const std::string& name,
                   const std::vector<std::pair<std::string, int>>& shots) {
    const fs::path out = folder / (name + ".avi");
    cv::VideoWriter writer;
    for (const auto& [path, count] : shots) {
        cv::Mat frame = picture(path);
        if (!writer.isOpened())
            writer.open(out.string(), cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10,
                        frame.size());
        for (int i = 0; i < count; ++i) writer.write(frame);
    }
    return out.string();
}

struct Case {
    const char* name;
    const char* type;
    std::function<std::vector<std::string>(const fs::path&)> files;
    // A delivered result must be one of these, whole.
    std::vector<Fields> documents;
    // What a refusal must say; a refusal is no answer when this is empty.
    std::vector<std::string> refusalNames = {};
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class TwoDocumentsBlackbox : public ::testing::TestWithParam<Case> {
protected:
    testing::TemporaryFolder folder{"orvid-two-documents"};
};

TEST_P(TwoDocumentsBlackbox, GivesOneDocumentOrRefuses) {
    const Case& c = GetParam();
    std::vector<std::string> argv = {std::string(ORVID_BINARY_DIR) + "/bin/orvid", "read", "--type", c.type};
    for (const auto& file : c.files(folder.path())) argv.push_back(file);
    const auto read =
        testing::runChild(argv, testing::ChildOptions()
                                    .set("ORVID_DOCUMENTS_DIR", (folder.path() / "documents").string())
                                    .remove("ORVID_PARAMS_URL")
                                    .killAfter(std::chrono::minutes(3)));
    if (read.exitStatus == 1 && !c.refusalNames.empty()) {
        EXPECT_EQ(read.out, "");
        for (const auto& name : c.refusalNames) EXPECT_NE(read.err.find(name), std::string::npos) << read.err;
        return;
    }
    ASSERT_EQ(read.exitStatus, 0) << read.err;
    const auto output = nlohmann::json::parse(read.out, nullptr, false);
    ASSERT_TRUE(output.is_object() && output.contains("fields")) << read.out;
    const auto fields = output["fields"].get<Fields>();
    EXPECT_TRUE(std::find(c.documents.begin(), c.documents.end(), fields) != c.documents.end())
        << "not one document's values:\n"
        << read.out;
}

const std::vector<Case> kCases = {
    {"passports_side_by_side",
     "03mar",
     [](const fs::path& folder) {
         return std::vector{sideBySide(folder, kMoroccanPassport, zonePage("td3-fra"), 20)};
     },
     {kMoroccanPassportFields, printedOn("td3-fra")},
     {"two documents"}},
    {"passports_side_by_side_the_other_way",
     "03mar",
     [](const fs::path& folder) {
         return std::vector{sideBySide(folder, zonePage("td3-fra"), kMoroccanPassport, 20)};
     },
     {kMoroccanPassportFields, printedOn("td3-fra")},
     {"two documents"}},
    {"passports_side_by_side_one_lower",
     "03mar",
     [](const fs::path& folder) {
         return std::vector{sideBySide(folder, zonePage("td3-fra"), zonePage("td3-irl"), 60, 25)};
     },
     {printedOn("td3-fra"), printedOn("td3-irl")},
     {"two documents"}},
    {"a_passport_clip_turning_to_another_page_after_two_frames",
     "03mar",
     [](const fs::path& folder) {
         return std::vector{clipOf(folder, "pages", {{zonePage("td3-fra"), 2}, {kMoroccanPassport, 10}})};
     },
     {kMoroccanPassportFields}},
    {"a_card_clip_turning_to_another_card_after_two_frames",
     "01fra",
     [](const fs::path& folder) {
         return std::vector{clipOf(
             folder, "cards", {{zonePage("fra1995-martin"), 2}, {zonePage("fra1995-rochefoucauld"), 10}})};
     },
     {printedOn("fra1995-rochefoucauld")}},
    {"a_card_front_clip_whose_first_frames_show_another_card",
     "0102mar",
     [](const fs::path& folder) {
         return std::vector{clipOf(folder, "front", {{kOtherCardFront, 2}, {kCardFront, 4}}), kCardBack};
     },
     {kCard}},
    {"a_cards_front_with_another_cards_back",
     "0102mar",
     [](const fs::path&) {
         return std::vector{kCardFront, kOtherCardBack};
     },
     {},
     {"JA765432", "AB123456"}},
};

INSTANTIATE_TEST_SUITE_P(Shown, TwoDocumentsBlackbox, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvid::two_documents
