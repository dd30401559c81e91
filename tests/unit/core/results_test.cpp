/*
 * Checks the two result holders a scan fills. OrvIdDocAnalysisResult opens one empty image list
 * per side code found in its document type, stores images only for opened sides, merges field
 * readings key by key and keeps a bounded set of rated face photos. OrvIdFaceRecResult starts
 * empty and keeps what is set on it. Each test builds its own result, so no state carries from one
 * test to the next. The threaded tests write from several threads at once and then expect exact
 * counts, with the caps kMostSideImages and kMostFacePhotos reached but not passed.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "orvid/OrvIdDocAnalysisResult.h"
#include "orvid/OrvIdFaceRecResult.h"

namespace orvid {
namespace {

// Builds a width by height three-channel image with every byte equal to value, so the value tells
// pushed images apart. For example, solid(4, 2, 10) holds 24 bytes of 10. Width is widened to
// size_t before the product is taken.
Image solid(int width, int height, std::uint8_t value) {
    return Image(width, height, 3,
                 std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3, value));
}

// Keeps only the map keys of the image lists, so a test can compare which sides are open without
// looking at any images.
std::set<std::string> sideKeys(const OrvIdDocAnalysisResult& result) {
    std::set<std::string> keys;
    for (const auto& [side, images] : result.documentImages()) keys.insert(side);
    return keys;
}

// The cases expect the side codes to come from the leading ASCII digits. 0102mar opens 01 and 02,
// while 010214mar opens 01 and 14, skipping the middle pair. A repeated code such as 0101mar gives
// one list, and a lone 7 gives side 7.
TEST(DocAnalysisResultTest, TypeCodeOpensOneImageListPerSide) {
    const struct {
        const char* type;
        std::set<std::string> sides;
    } cases[] = {
        {"0102mar", {"01", "02"}},
        {"01mar", {"01"}},
        {"0101mar", {"01"}},
        {"03fra", {"03"}},
        {"010214mar", {"01", "14"}},  // a middle side code gets no list
        {"abc", {""}},                // no digit at all: the empty side code
        {"7", {"7"}},
        {"12", {"12"}},
        {"", {""}},
        {"01\uff12\uff13mar", {"01"}},  // full-width digits are not side codes
    };
    // Each type gets a fresh result: the type must read back unchanged, the key set must match,
    // and every opened list must start empty.
    for (const auto& c : cases) {
        OrvIdDocAnalysisResult result;
        result.setDocumentType(c.type);
        EXPECT_EQ(result.documentType(), c.type);
        EXPECT_EQ(sideKeys(result), c.sides) << c.type;
        for (const auto& [side, images] : result.documentImages()) EXPECT_TRUE(images.empty()) << c.type;
    }
}

TEST(DocAnalysisResultTest, ImagesGoOnlyToOpenedSidesInPushOrder) {
    OrvIdDocAnalysisResult result;
    result.setDocumentType("0102mar");
    const Image first = solid(4, 2, 10), second = solid(2, 2, 20);
    result.pushDocumentImages("01", first);
    result.pushDocumentImages("01", second);
    // 0102mar did not open side 03, so this push is dropped and adds no key.
    result.pushDocumentImages("03", solid(1, 1, 30));
    const auto images = result.documentImages();
    EXPECT_EQ(sideKeys(result), (std::set<std::string>{"01", "02"}));
    ASSERT_EQ(images.at("01").size(), 2u);
    EXPECT_EQ(images.at("01")[0].data(), first.data());
    EXPECT_EQ(images.at("01")[1].data(), second.data());
    EXPECT_TRUE(images.at("02").empty());

    // Setting a type again replaces the lists it names and keeps the others.
    result.setDocumentType("01mar");
    // The two images pushed to 01 are gone after the reset, yet 02 is still a key because 01mar
    // does not name it.
    EXPECT_TRUE(result.documentImages().at("01").empty());
    EXPECT_EQ(sideKeys(result), (std::set<std::string>{"01", "02"}));
}

// A later reading overwrites any key it repeats, so cin_id ends as AB123456. Keys it lacks, such
// as sex, stay, and new keys such as address are added.
TEST(DocAnalysisResultTest, PushedFieldsReplaceAndKeepExistingKeys) {
    OrvIdDocAnalysisResult result;
    FieldsInformation front;
    front.addFieldInfo("cin_id", "AB12345");
    front.addFieldInfo("sex", "M");
    result.pushDocumentFields(front);
    FieldsInformation back;
    back.addFieldInfo("cin_id", "AB123456");
    back.addFieldInfo("address", "12 RUE [A]");
    result.pushDocumentFields(back);
    EXPECT_EQ(result.documentFields(), (std::map<std::string, std::string>{
                                           {"cin_id", "AB123456"}, {"sex", "M"}, {"address", "12 RUE [A]"}}));
}

// A photo pairs an image with a double rate. Built with no arguments, it has an empty image and
// rate 0, and 7.5 must come back unchanged.
TEST(DocAnalysisResultTest, FacePhotosKeepImageRateAndOrder) {
    const Image face = solid(3, 3, 1);
    const orvIdFacePhoto photo(face, 52);
    EXPECT_EQ(photo.img.data(), face.data());
    EXPECT_EQ(photo.rate, 52);
    const orvIdFacePhoto empty;
    EXPECT_TRUE(empty.img.empty());
    EXPECT_EQ(empty.rate, 0);

    OrvIdDocAnalysisResult result;
    result.pushDocumentPhoto(photo);
    result.pushDocumentPhoto(orvIdFacePhoto(solid(1, 1, 2), 7.5));
    const auto photos = result.documentPhoto();
    ASSERT_EQ(photos.size(), 2u);
    EXPECT_EQ(photos[0].rate, 52);
    EXPECT_EQ(photos[1].rate, 7.5);
}

// A scan may read hundreds of frames; what it keeps of them must not grow with their number.
TEST(DocAnalysisResultTest, KeepsTheFirstSideImagesAndTheBestFacePhotosInPushOrder) {
    OrvIdDocAnalysisResult result;
    result.setDocumentType("0102mar");
    std::vector<Image> front;
    // Forty distinct images, each tagged by its byte value i, exceed the side cap. Only the first
    // kMostSideImages of them are expected to stay, in push order.
    for (int i = 0; i < 40; ++i) {
        front.push_back(solid(2, 2, static_cast<std::uint8_t>(i)));
        result.pushDocumentImages("01", front.back());
    }
    result.pushDocumentImages("02", solid(1, 1, 99));
    const auto images = result.documentImages();
    ASSERT_EQ(images.at("01").size(), OrvIdDocAnalysisResult::kMostSideImages);
    for (std::size_t i = 0; i < images.at("01").size(); ++i)
        EXPECT_EQ(images.at("01")[i].data(), front[i].data()) << i;  // the first ones: the upload sends [0]
    EXPECT_EQ(images.at("02").size(), 1u);                           // each side has its own room

    // Rates as the screen computes them (22 to 92); the photo's pixel value tells which it is.
    const double rates[] = {52, 92, 22, 92, 72, 62, 82, 92, 42, 72, 32};
    // id gives each photo its push index as its only byte, so each kept pair reads as (index,
    // rate).
    std::uint8_t id = 0;
    for (double rate : rates) result.pushDocumentPhoto(orvIdFacePhoto(solid(1, 1, id++), rate));
    // Ranked by rate, the best five are the 92s at indices 1, 3 and 7, the 82 at 6, and one of the
    // two 72s (indices 4 and 9). The expected list is in index order, not rate order.
    std::vector<std::pair<int, double>> kept;
    for (const auto& photo : result.documentPhoto()) kept.emplace_back(photo.img.data()[0], photo.rate);
    // The five best in the order they came; the later 72 (photo 9) does not push out the earlier.
    EXPECT_EQ(kept, (std::vector<std::pair<int, double>>{{1, 92}, {3, 92}, {4, 72}, {6, 82}, {7, 92}}));
}

// Side pushes alternate, odd i to 01 and even to 02, giving 250 per side, which is more than the
// cap. Both lists should therefore end exactly full. All 500 distinct field names should be
// present, and the 500 default photos should be cut to kMostFacePhotos.
TEST(DocAnalysisResultTest, FillingFromTwoThreadsLosesNothing) {
    OrvIdDocAnalysisResult result;
    result.setDocumentType("0102mar");
    constexpr int kPushes = 500;
    std::thread sides([&] {
        for (int i = 0; i < kPushes; ++i) result.pushDocumentImages(i % 2 ? "01" : "02", solid(1, 1, 0));
    });
    std::thread fields([&] {
        for (int i = 0; i < kPushes; ++i) {
            FieldsInformation reading;
            reading.addFieldInfo("field_" + std::to_string(i), "v");
            result.pushDocumentFields(reading);
            result.pushDocumentPhoto(orvIdFacePhoto());
        }
    });
    // These reads only need to overlap the writes; their results are thrown away.
    for (int i = 0; i < kPushes; ++i) (void)result.documentImages();
    sides.join();
    fields.join();
    const auto images = result.documentImages();
    EXPECT_EQ(images.at("01").size(), OrvIdDocAnalysisResult::kMostSideImages);
    EXPECT_EQ(images.at("02").size(), OrvIdDocAnalysisResult::kMostSideImages);
    EXPECT_EQ(result.documentFields().size(), static_cast<std::size_t>(kPushes));
    EXPECT_EQ(result.documentPhoto().size(), OrvIdDocAnalysisResult::kMostFacePhotos);
}

// Before anything is set, there is no matching result, the status is false and every collection is
// empty.
TEST(FaceRecResultTest, StartsEmptyAndKeepsWhatTheScreenWrites) {
    OrvIdFaceRecResult result;
    EXPECT_FALSE(result.matchingResult().has_value());
    EXPECT_FALSE(result.antispoofingStatus());
    EXPECT_TRUE(result.selfieImage().empty());
    EXPECT_TRUE(result.croppedSelfieImage().empty());
    EXPECT_TRUE(result.documentPhotos().empty());
    EXPECT_TRUE(result.antispoofingCheck().empty());

    result.setDocumentPhotos({{"front", {orvIdFacePhoto(solid(2, 2, 1), 3)}}});
    result.setAntispoofingCheck("05_1", false);
    result.setAntispoofingCheck("03_2", false);
    // This second write to 05_1 replaces its earlier false, so the map ends with two entries, not
    // three.
    result.setAntispoofingCheck("05_1", true);
    result.setAntispoofingStatus(true);
    // The matching result is kept as raw JSON text, and the test parses it back to read the score.
    result.setMatchingResult(R"({"status_code": "000", "score": 0.93})");
    EXPECT_EQ(result.documentPhotos().at("front").at(0).rate, 3);
    EXPECT_EQ(result.antispoofingCheck(), (std::map<std::string, bool>{{"05_1", true}, {"03_2", false}}));
    EXPECT_TRUE(result.antispoofingStatus());
    EXPECT_EQ(nlohmann::json::parse(*result.matchingResult()).at("score"), 0.93);
}

TEST(FaceRecResultTest, MovesMarkedFromTwoThreadsAreAllKept) {
    // Each move's entry is written into the whole map: two writers must not lose each other's keys.
    OrvIdFaceRecResult result;
    constexpr int kMoves = 300;
    auto mark = [&](const std::string& prefix) {
        for (int i = 0; i < kMoves; ++i) result.setAntispoofingCheck(prefix + std::to_string(i), true);
    };
    // The two prefixes differ, so all 600 keys are distinct and any lost write shows up as a
    // smaller size.
    std::thread capture(mark, "05_");
    std::thread main(mark, "03_");
    capture.join();
    main.join();
    EXPECT_EQ(result.antispoofingCheck().size(), static_cast<std::size_t>(2 * kMoves));
}

}  // namespace
}  // namespace orvid
