/*
 * Tests the process-wide builder that hands out a document-analysis screen and a face-recognition
 * screen. Each screen comes from an installed screen factory, and the builder gives the same
 * screen again on later requests, prepared with that request's values. Refused requests give no
 * screen and report a coded error to the delegate. The fixture empties the store, installs fakes
 * that count screens and record every setParams call, and rebuilds the builder as a new process
 * would. A test then stores products and the loaded flag through configure before it asks for
 * screens.
 */
#include <gtest/gtest.h>

#include <thread>
#include <tuple>
#include <vector>

#include "TemporaryStore.h"
#include "core/OrvIdBuilderReset.h"
#include "orvid/OrvIdBuilder.h"
#include "orvid/OrvIdScreenFactory.h"

namespace orvid {
namespace {

// Keeps every (document type, language, guide) the builder passes, in call order, so a test can
// see which requests reached the screen.
struct FakeDocScreen : OrvIdDocAnalysisVC {
    std::vector<std::tuple<std::string, std::string, std::string>> setUps;
    void setParams(const std::string& docType, const std::string& lang, const std::string& guide) override {
        setUps.emplace_back(docType, lang, guide);
    }
};

// Keeps the photo map, language and guide of each setParams call, so a test can check that the map
// is passed through whole.
struct FakeFaceScreen : OrvIdFaceRecVC {
    std::vector<std::tuple<FacePhotoMap, std::string, std::string>> setUps;
    void setParams(const FacePhotoMap& with, const std::string& lang, const std::string& guide) override {
        setUps.emplace_back(with, lang, guide);
    }
};

// One counter for both kinds of screen; the tests compare it against two to show the builder makes
// one screen of each kind.
struct FakeScreens : OrvIdScreenFactory {
    int made = 0;
    std::shared_ptr<OrvIdDocAnalysisVC> makeDocAnalysisVC() override {
        ++made;
        return std::make_shared<FakeDocScreen>();
    }
    std::shared_ptr<OrvIdFaceRecVC> makeFaceRecVC() override {
        ++made;
        return std::make_shared<FakeFaceScreen>();
    }
};

// Records each error and the thread it arrived on; a test checks that refusals are reported on the
// requesting thread.
struct RecordingDelegate : OrvIdBuilderDelegate {
    std::vector<OrvIdError> errors;
    std::vector<std::thread::id> threads;
    void didBuildWithError(const OrvIdError& error) override {
        errors.push_back(error);
        threads.push_back(std::this_thread::get_id());
    }
};

// One list under "front" holding one default photo: enough to pass the photo check.
const FacePhotoMap kPhotos = {{"front", {orvIdFacePhoto()}}};

class BuilderTest : public store::TemporaryStore {
protected:
    void SetUp() override {
        TemporaryStore::SetUp();
        factory = std::make_shared<FakeScreens>();
        OrvIdScreenFactory::install(factory);
        // The reset comes after install so the rebuilt builder can take its screens from the
        // fakes, not from a factory left by an earlier test.
        OrvIdBuilderReset::toNewProcess();
        builder().delegate = delegate;
    }
    void TearDown() override {
        // Uninstalling and then resetting again keeps later tests from meeting this fixture's
        // fakes through the shared builder.
        OrvIdScreenFactory::install(nullptr);
        OrvIdBuilderReset::toNewProcess();
        TemporaryStore::TearDown();
    }

    static OrvIdBuilder& builder() { return OrvIdBuilder::shared(); }
    // The first product accepts services "0102mar" and "03fra" with fra, eng and ara. The second
    // accepts "01" with fra and eng only, the one list without ara, which the face cases' 402 for
    // "ara" relies on.
    static void configure(bool loaded) {
        storeProduct("01", "0102mar-03fra", "fra-eng-ara");
        storeProduct("02", "01", "fra-eng");
        OrvIdConf::shared().setConfigDidLoaded(loaded);
    }
    // The static_cast holds only while the fake factory made the screen; a test that nulls or
    // never creates the screen must not call this.
    FakeDocScreen& docScreen() { return static_cast<FakeDocScreen&>(*builder().orvIdDA); }
    FakeFaceScreen& faceScreen() { return static_cast<FakeFaceScreen&>(*builder().orvIdFR); }

    // The refusal code the delegate got for the last request, 0 when none.
    int lastRefusal() {
        // Compares the error count with the count already consumed, so each call reports at most
        // one new refusal and returns 0 when the last request added none.
        if (delegate->errors.size() == reported_) return 0;
        reported_ = delegate->errors.size();
        return delegate->errors.back().code;
    }

    std::shared_ptr<FakeScreens> factory;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::size_t reported_ = 0;
};

// Both tables run in order against one configured store; each case sets the loaded flag first, so
// a row shows which check wins when several would refuse.
TEST_F(BuilderTest, RefusalsComeInOrderServiceLanguagePhotosLoaded) {
    const struct {
        const char* type;
        const char* lang;
        bool loaded;
        int refusal;
    } documentCases[] = {
        {"0102mar", "fra", true, 0},
        {"03fra", "ara", true, 0},
        {"0102MAR", "fra", true, 903},  // service codes are compared case-sensitively
        {"0102", "fra", true, 903},
        {"", "", true, 903},
        {"9999xx", "deu", false, 903},  // the service decides before the language and the load
        {"0102mar' OR '1'='1", "fra", true, 903},
        {"0102mar", "deu", true, 402},
        {"0102mar", "deu", false, 402},  // the language decides before the load
        {"0102mar", "fra' OR '1'='1", true, 402},
        {"0102mar", "FRA", true, 402},
        {"0102mar", "fra", false, 403},
    };
    // The products are stored once; only the loaded flag changes from row to row.
    configure(true);
    for (const auto& c : documentCases) {
        OrvIdConf::shared().setConfigDidLoaded(c.loaded);
        const auto screen = builder().getDocAnalysisInstance(c.type, c.lang, "g1");
        EXPECT_EQ(lastRefusal(), c.refusal) << c.type << " / " << c.lang;
        // A screen is returned exactly when there is no refusal, so a refusal never comes with a
        // screen.
        EXPECT_EQ(screen == nullptr, c.refusal != 0) << c.type << " / " << c.lang;
    }

    const struct {
        FacePhotoMap photos;
        const char* lang;
        bool loaded;
        int refusal;
    } faceCases[] = {
        {kPhotos, "eng", true, 0},
        {{{"front", {}}}, "fra", true, 0},  // one list, even empty, passes the photo test
        {{}, "fra", true, 201},
        {{}, "ara", true, 402},   // language before photos
        {{}, "fra", false, 201},  // photos before the load
        {kPhotos, "fra", false, 403},
    };
    for (const auto& c : faceCases) {
        OrvIdConf::shared().setConfigDidLoaded(c.loaded);
        const auto screen = builder().getFaceRecInstance(c.photos, c.lang, "g2");
        EXPECT_EQ(lastRefusal(), c.refusal) << c.lang << " with " << c.photos.size() << " lists";
        EXPECT_EQ(screen == nullptr, c.refusal != 0);
    }
    // Two accepted rows in each table; refused requests never reached setParams.
    EXPECT_EQ(docScreen().setUps.size(), 2u);
    EXPECT_EQ(faceScreen().setUps.size(), 2u);
}

// The four requests are built so that each hits a different check first, giving the four codes in
// order.
TEST_F(BuilderTest, RefusalErrorCarriesDomainCodeAndExactlyTwoTexts) {
    configure(false);
    // Known service with an unsupported language under an unloaded flag gives 402, because the
    // language check comes before the load check.
    builder().getDocAnalysisInstance("0102mar", "deu", "g");
    // No photo lists at all gives 201 ahead of the 403 the unloaded flag would give.
    builder().getFaceRecInstance({}, "fra", "g");
    builder().getDocAnalysisInstance("0102mar", "fra", "g");
    // Emptying the store leaves no known service, so even valid photos get 903.
    orvIdDataFile::shared().deleteData();
    builder().getFaceRecInstance(kPhotos, "fra", "g");
    const std::vector<OrvIdError> expected = {
        {402, {{"status_code", "402"}, {"status_label", "Language is not supported"}}},
        {201, {{"status_code", "201"}, {"status_label", "no document photo founded"}}},
        {403, {{"status_code", "403"}, {"status_label", "OrvId is not configured"}}},
        {903,
         {{"status_code", "903"},
          {"status_label", "service id not valid or document type not supported in this service"}}},
    };
    EXPECT_EQ(delegate->errors, expected);
    for (const auto& error : delegate->errors) EXPECT_EQ(error.domain, "OrvId-Conf");
    // Reported synchronously, on the requesting thread.
    for (const auto& thread : delegate->threads) EXPECT_EQ(thread, std::this_thread::get_id());
}

// With nothing stored, both screens are refused as an unknown service, and that check comes before
// the unloaded flag.
TEST_F(BuilderTest, EmptyStoreRefusesBothScreensAsUnknownService) {
    OrvIdConf::shared().setConfigDidLoaded(false);
    EXPECT_EQ(builder().getDocAnalysisInstance("0102mar", "fra", "g"), nullptr);
    EXPECT_EQ(lastRefusal(), 903);
    EXPECT_EQ(builder().getFaceRecInstance(kPhotos, "fra", "g"), nullptr);
    EXPECT_EQ(lastRefusal(), 903);
}

// Refusals still return null when the delegate is cleared or its object has gone, and the
// fixture's recorder, no longer attached, stays empty.
TEST_F(BuilderTest, RefusalWithoutALiveDelegateReportsNothing) {
    configure(true);
    builder().delegate.reset();
    EXPECT_EQ(builder().getDocAnalysisInstance("unknown", "fra", "g"), nullptr);
    auto shortLived = std::make_shared<RecordingDelegate>();
    builder().delegate = shortLived;
    shortLived.reset();
    EXPECT_EQ(builder().getFaceRecInstance({}, "fra", "g"), nullptr);
    EXPECT_TRUE(delegate->errors.empty());
    EXPECT_TRUE(docScreen().setUps.empty());
    EXPECT_TRUE(faceScreen().setUps.empty());
}

// The screen pointer stays the same across requests, while setParams is called again each time
// with the new request's values.
TEST_F(BuilderTest, SameScreensHandedOutPreparedWithTheLatestSession) {
    configure(true);
    const auto first = builder().getDocAnalysisInstance("0102mar", "fra", "guid-1");
    const auto second = builder().getDocAnalysisInstance("03fra", "eng", "guid-2");
    EXPECT_EQ(first, second);
    EXPECT_EQ(docScreen().setUps, (std::vector<std::tuple<std::string, std::string, std::string>>{
                                      {"0102mar", "fra", "guid-1"}, {"03fra", "eng", "guid-2"}}));
    // The rate 52 and the empty second list check that the map reaches the screen unchanged.
    const FacePhotoMap photos = {{"a", {orvIdFacePhoto(Image(), 52)}}, {"b", {}}};
    const auto face1 = builder().getFaceRecInstance(photos, "fra", "guid-3");
    const auto face2 = builder().getFaceRecInstance(kPhotos, "eng", "guid-4");
    EXPECT_EQ(face1, face2);
    ASSERT_EQ(faceScreen().setUps.size(), 2u);
    EXPECT_EQ(std::get<0>(faceScreen().setUps[0]).at("a").at(0).rate, 52);
    EXPECT_EQ(std::get<1>(faceScreen().setUps[1]), "eng");
    EXPECT_EQ(std::get<2>(faceScreen().setUps[1]), "guid-4");
    EXPECT_EQ(factory->made, 2);  // one screen of each kind for the process
    EXPECT_TRUE(delegate->errors.empty());
}

// Once the host clears the screens, the builder does not recreate them, and a request that passes
// every check returns null without an error.
TEST_F(BuilderTest, ScreenRemovedByTheHostGivesNothingAndReportsNothing) {
    configure(true);
    builder().orvIdDA = nullptr;
    builder().orvIdFR = nullptr;
    EXPECT_EQ(builder().getDocAnalysisInstance("0102mar", "fra", "g"), nullptr);
    EXPECT_EQ(builder().getFaceRecInstance(kPhotos, "fra", "g"), nullptr);
    EXPECT_TRUE(delegate->errors.empty());
}

// Rebuilding the builder with no factory installed leaves both screens null; a valid request then
// gives null and reports nothing.
TEST_F(BuilderTest, WithoutAScreenFactoryTheBuilderHoldsNoScreen) {
    OrvIdScreenFactory::install(nullptr);
    OrvIdBuilderReset::toNewProcess();
    builder().delegate = delegate;
    EXPECT_EQ(builder().orvIdDA, nullptr);
    EXPECT_EQ(builder().orvIdFR, nullptr);
    configure(true);
    EXPECT_EQ(builder().getDocAnalysisInstance("0102mar", "fra", "g"), nullptr);
    EXPECT_TRUE(delegate->errors.empty());
}

// madeBefore leaves out the screens the fixture's SetUp made, so only screens made for this
// builder are counted.
TEST_F(BuilderTest, AFactoryInstalledAfterTheBuilderWasCreatedStillGivesTheScreens) {
    OrvIdScreenFactory::install(nullptr);
    OrvIdBuilderReset::toNewProcess();
    builder().delegate = delegate;
    configure(true);
    const int madeBefore = factory->made;
    EXPECT_EQ(builder().getDocAnalysisInstance("0102mar", "fra", "g1"), nullptr);
    // Once a factory is installed, the next request makes the screen on demand.
    OrvIdScreenFactory::install(factory);
    const auto screen = builder().getDocAnalysisInstance("0102mar", "fra", "g2");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(docScreen().setUps.size(), 1u);
    EXPECT_NE(builder().getFaceRecInstance(kPhotos, "fra", "g3"), nullptr);
    // A later request with different values gets the same screen back.
    EXPECT_EQ(builder().getDocAnalysisInstance("03fra", "eng", "g4"), screen);
    EXPECT_EQ(factory->made - madeBefore, 2);  // still one screen of each kind
    EXPECT_TRUE(delegate->errors.empty());
}

}  // namespace
}  // namespace orvid
