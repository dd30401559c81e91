// A filmed passport whose personal number the recognizer misreads on some frames: the set's
// Moroccan page (td3-mar, personal number "BK382716"), filmed as the set's 1080p clip films it, read
// through the real recognizer, the zone model and the settling over frames, as `orvid read` reads a
// clip. The misread frames are frames of a second clip, filmed with the same hand, light and noise
// from the page with a grey smear over the B; they stand in for the clean clip's frames at chosen
// places, as a smudge or glare over one character on some frames only would.
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../common/ConfiguredChecks.h"
#include "BlackboxSet.h"
#include "ZoneModelChoice.h"
#include "catalog/ReaderCatalog.h"
#include "platform/image/Image.h"
#include "recognition/DocumentReadSession.h"
#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"

namespace orvid::mrzbb {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kDocgen = fs::path(ORVID_BINARY_DIR) / "bin/orvid-docgen";
const fs::path kSet = fs::path(ORVID_SOURCE_DIR) / "tests/blackbox/mrz/set";
const fs::path kClips = fs::path(ORVID_SOURCE_DIR) / "tests/blackbox/mrz/clips.json";
const std::string kPage = "td3-mar";
// This clip's first frames all read the page right: the smeared frames are its only misreads.
const std::string kRecipe = "1080p";
// The side settles on three readings: two smeared frames and a clean one.
constexpr int kFrames = 3;
constexpr int kSmearedFrames = 2;
// The B of "BK382716": the personal number starts here on the zone's second line.
constexpr int kSmearedCharacter = 28;
constexpr int kZoneLineLength = 44;

json readJson(const fs::path& file) {
    std::ifstream in(file);
    return json::parse(in, nullptr, false);
}

bool runDocgen(std::vector<std::string> arguments, const fs::path& log) {
    arguments.insert(arguments.begin(), kDocgen.string());
    const auto run = orvid::testing::runChild(
        arguments,
        orvid::testing::ChildOptions().set("QT_QPA_PLATFORM", "offscreen").errorInto(log.string()));
    return run.exitStatus == 0;
}

// The box of one character of the zone's second line on the page, from the record docgen writes
// when it draws the page again (the set's layout and variant give the same drawing).
std::optional<cv::Rect2f> characterBox(const json& page, const fs::path& work, int index) {
    const fs::path record = work / "record.json";
    if (!runDocgen({"render", (fs::path(ORVID_SOURCE_DIR) / page.value("layout", "")).string(), "-o",
                    (work / "drawn.png").string(), "--expected", record.string(), "--variant",
                    std::to_string(page["variant"].value("number", 0))},
                   work / "docgen.log"))
        return std::nullopt;
    const json drawn = readJson(record);
    int zoneLine = 0;
    for (const auto& text : drawn.value("texts", json::array())) {
        if (!text.value("mrz", false) || zoneLine++ != 1) continue;
        const std::vector<float> box = text["box"];
        const float width = box[2] / kZoneLineLength;
        return cv::Rect2f(box[0] + width * static_cast<float>(index), box[1], width, box[3]);
    }
    return std::nullopt;
}

// The page with a soft grey smear over the character's bowls, its stem left clear. Filmed, the
// recognizer reads an E there: the personal number's and the composite check digits fail, and no
// single usual confusion is alone in making them hold, so the reading stays unconfirmed.
cv::Mat smeared(const cv::Mat& page, const cv::Rect2f& character) {
    cv::Mat cover = cv::Mat::zeros(page.size(), CV_32FC1);
    const cv::Point2f centre(character.x + character.width * 0.65f, character.y + character.height * 0.5f);
    const cv::Size2f size(character.width * 0.6f, character.height * 0.9f);
    cv::ellipse(cover, cv::RotatedRect(centre, size, 0), cv::Scalar(0.8), cv::FILLED, cv::LINE_AA);
    cv::GaussianBlur(cover, cover, cv::Size(0, 0), character.width * 0.1);
    cv::Mat pixels, weight, out;
    page.convertTo(pixels, CV_32FC3);
    cv::merge(std::vector<cv::Mat>{cover, cover, cover}, weight);
    pixels = pixels.mul(cv::Scalar::all(1.0) - weight) + weight * 150.0;
    pixels.convertTo(out, CV_8UC3);
    return out;
}

// The first frames of a clip of the page, filmed as the recipe films the set's page; none when
// docgen fails.
std::vector<fs::path> filmed(const fs::path& page, ClipRecipe recipe, int frames, const fs::path& folder) {
    recipe.frames = frames;
    std::vector<std::string> arguments{"clip", "--image", page.string(), "-o", folder.string() + "/"};
    const auto options = recipe.arguments(kPage);
    arguments.insert(arguments.end(), options.begin(), options.end());
    if (!runDocgen(arguments, folder.parent_path() / "docgen.log")) return {};
    const json clip = readJson(folder / "clip.json");
    std::vector<fs::path> files;
    for (const auto& frame : clip.value("frames", json::array()))
        files.push_back(folder / frame.value("file", ""));
    return files;
}

// The personal number a kept smeared frame was read with, and whether its reader confirmed it.
struct SmearedReading {
    std::string personalNumber;
    bool confirmed = false;
};

// What reading the clip gave: whether the side settled and on what, and the readings it kept.
struct ClipReading {
    bool settled = false;
    std::map<std::string, std::string> fields;
    int readingsKept = 0;
    std::vector<SmearedReading> smearedReadings;
    std::string failure;  // why the side did not settle
};

class SmearedPersonalNumberTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        work_ = std::make_unique<orvid::testing::TemporaryFolder>("orvid-smeared-personal-number");
        ::setenv("ORVID_DOCUMENTS_DIR", work_->string().c_str(), 1);
        ASSERT_EQ(blackbox::storeSandboxConfiguration(ORVID_SOURCE_DIR), "");
        std::string error;
        for (const Item& item : loadSet(kSet, kClips, error))
            if (item.name() == kPage + "/" + kRecipe) item_ = item;
        ASSERT_TRUE(item_) << error;
        const auto box =
            characterBox(readJson(kSet / kPage / "clean.json"), work_->path(), kSmearedCharacter);
        ASSERT_TRUE(box) << "orvid-docgen render failed";
        const fs::path smearedPage = work_->path() / "smeared.png";
        ASSERT_TRUE(cv::imwrite(smearedPage.string(), smeared(cv::imread(item_->page.string()), *box)));
        // docgen draws a clip's frames one after another from its seed: both clips hold the page
        // alike, frame for frame.
        clean_ = filmed(item_->page, *item_->clip, kFrames, work_->path() / "clean");
        smeared_ = filmed(smearedPage, *item_->clip, kSmearedFrames, work_->path() / "smeared");
        ASSERT_EQ(clean_.size(), std::size_t(kFrames)) << "orvid-docgen clip failed";
        ASSERT_EQ(smeared_.size(), std::size_t(kSmearedFrames)) << "orvid-docgen clip failed";
    }

    static void TearDownTestSuite() {
        clean_.clear();
        smeared_.clear();
        item_.reset();
        work_.reset();
    }

    // Offers the clip's frames in order, the smeared clip's where listed, until the side settles.
    static ClipReading readClip(const std::set<std::size_t>& smearedAt) {
        ::setenv("ORVID_DOCUMENTS_DIR", work_->string().c_str(), 1);
        installRecordingRecognizers(*settingsForZoneModel("own"));  // the zone model, as the set reads
        DocumentReadSession::Options options;
        options.documentType = item_->expected.documentType;
        options.activeChecks =
            blackbox::configuredChecks(options.documentType);  // as a configured `orvid read`
        if (!options.activeChecks) return {.failure = "no configured service reads " + options.documentType};
        std::shared_ptr<IdentityOcrizer> reader;
        options.readerFactory = [&reader](const ReaderChoice& choice) {
            return reader = ReaderCatalog::makeReader(choice);
        };
        DocumentReadSession session(options);
        ClipReading reading;
        for (std::size_t index = 0; index < clean_.size() && !session.finished(); ++index) {
            const bool smeared = smearedAt.contains(index);
            const auto outcome =
                session.offerFrame(Image::fromFile((smeared ? smeared_ : clean_)[index].string()));
            if (outcome != DocumentReadSession::FrameOutcome::accepted) continue;
            reading.readingsKept++;
            // The reading that ends the side is forgotten with it; a smeared frame never ends it here.
            if (smeared && !session.finished())
                reading.smearedReadings.push_back(
                    {reader->fieldsResult->getFieldInfoByKey("cin_id").value_or(""),
                     reader->fieldsResult->isConfirmed("cin_id")});
        }
        reading.settled = session.finished();
        if (reading.settled) reading.fields = session.result()->documentFields();
        else if (!session.reports().empty())
            reading.failure = session.reports().back().failure(session.quota());
        return reading;
    }

    static inline std::unique_ptr<orvid::testing::TemporaryFolder> work_;
    static inline std::optional<Item> item_;
    static inline std::vector<fs::path> clean_, smeared_;
};

TEST_F(SmearedPersonalNumberTest, MisreadFramesGiveWayToTheFrameThatReadsItRight) {
    const ClipReading reading = readClip({0, 1});
    ASSERT_TRUE(reading.settled) << reading.failure;
    // The misread readings must outnumber the right one, or agreement alone would settle right.
    ASSERT_EQ(reading.readingsKept, 3);
    ASSERT_EQ(reading.smearedReadings.size(), 2u);
    for (const SmearedReading& misread : reading.smearedReadings) {
        EXPECT_NE(misread.personalNumber, item_->expected.fields.at("cin_id"))
            << "the smear no longer makes a misread";
        EXPECT_FALSE(misread.confirmed) << misread.personalNumber << " passed the check digits";
    }
    EXPECT_EQ(reading.fields, item_->expected.fields);
}

TEST_F(SmearedPersonalNumberTest, WithoutTheMisreadFramesTheClipReadsRight) {
    const ClipReading reading = readClip({});
    ASSERT_TRUE(reading.settled) << reading.failure;
    EXPECT_EQ(reading.fields, item_->expected.fields);
}

}  // namespace
}  // namespace orvid::mrzbb
