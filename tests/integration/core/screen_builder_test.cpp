// The screen builder's refusals against a configuration loaded from the sandbox into the real
// database. The screens are stand-ins: only what the builder hands out and how it prepares them
// is looked at here.
#include <memory>

#include "CoreFixture.h"
#include "core/OrvIdBuilderReset.h"
#include "core/OrvIdConf.h"
#include "orvid/OrvIdBuilder.h"
#include "orvid/OrvIdScreenFactory.h"

namespace orvid::testing {
namespace {

// Records every setParams call as a type, language and guid triple, so a test can tell which
// handed-out requests reached preparation and with what arguments.
struct DocScreen : OrvIdDocAnalysisVC {
    std::vector<std::vector<std::string>> setUps;
    void setParams(const std::string& docType, const std::string& lang, const std::string& guide) override {
        setUps.push_back({docType, lang, guide});
    }
};

// Only counts setParams calls; the photos and strings passed are not looked at.
struct FaceScreen : OrvIdFaceRecVC {
    int setUps = 0;
    void setParams(const FacePhotoMap&, const std::string&, const std::string&) override { ++setUps; }
};

// Returns the same two instances on every call, so after a request the test can inspect through
// its own pointer the very screen the builder prepared.
struct Factory : OrvIdScreenFactory {
    std::shared_ptr<DocScreen> doc = std::make_shared<DocScreen>();
    std::shared_ptr<FaceScreen> face = std::make_shared<FaceScreen>();
    std::shared_ptr<OrvIdDocAnalysisVC> makeDocAnalysisVC() override { return doc; }
    std::shared_ptr<OrvIdFaceRecVC> makeFaceRecVC() override { return face; }
};

// Keeps every error passed to the delegate, in arrival order; the request helpers clear it first,
// so it holds one request's errors at a time.
struct Refusals : OrvIdBuilderDelegate {
    std::vector<OrvIdError> errors;
    void didBuildWithError(const OrvIdError& error) override { errors.push_back(error); }
};

class ScreenBuilder : public CoreFixture {
protected:
    // The factory is installed before the builder is reset to a new-process state, and the
    // delegate is attached after the reset, so each test starts with this fixture's collector on
    // the shared builder.
    void SetUp() override {
        CoreFixture::SetUp();
        OrvIdScreenFactory::install(factory);
        OrvIdBuilderReset::toNewProcess();
        OrvIdBuilder::shared().delegate = refusals;
    }
    void TearDown() override {
        // Uninstalling the factory keeps the shared factory from holding this test's screens past
        // the test.
        OrvIdScreenFactory::install(nullptr);
        CoreFixture::TearDown();
    }

    // The code of the one refusal a request made, or 0 when it was not refused.
    int docRequest(const std::string& type, const std::string& lang) {
        // Clearing here makes the error count checked in outcome belong to this request alone.
        refusals->errors.clear();
        auto screen = OrvIdBuilder::shared().getDocAnalysisInstance(type, lang, "guid-1");
        return outcome(screen != nullptr);
    }
    int faceRequest(const FacePhotoMap& photos, const std::string& lang) {
        refusals->errors.clear();
        auto screen = OrvIdBuilder::shared().getFaceRecInstance(photos, lang, "guid-1");
        return outcome(screen != nullptr);
    }
    // A handed-out screen must come with no error and yields 0; a refusal must report exactly one
    // error, and yields -1 when it reported none, so the test fails on a value no refusal code
    // uses.
    int outcome(bool handedOut) {
        if (handedOut) {
            EXPECT_TRUE(refusals->errors.empty());
            return 0;
        }
        EXPECT_EQ(refusals->errors.size(), 1u);
        return refusals->errors.empty() ? -1 : refusals->errors.front().code;
    }

    std::shared_ptr<Factory> factory = std::make_shared<Factory>();
    std::shared_ptr<Refusals> refusals = std::make_shared<Refusals>();
};

// One entry with an empty photo is enough to pass the photo check, which an empty map fails with
// 201.
const FacePhotoMap kOnePhotoList = {{"0102mar", {}}};

TEST_F(ScreenBuilder, WithNothingStoredEveryRequestIsRefusedAsAnUnknownService) {
    EXPECT_EQ(docRequest("0102mar", "fra"), 903);
    EXPECT_EQ(faceRequest(kOnePhotoList, "fra"), 903);
    // The face request was the last one made, so the collector holds its error.
    const OrvIdError& error = refusals->errors.front();
    EXPECT_EQ(error.domain, "OrvId-Conf");
    EXPECT_EQ(error.userInfo,
              (std::map<std::string, std::string>{
                  {"status_code", "903"},
                  {"status_label", "service id not valid or document type not supported in this service"}}));
}

TEST_F(ScreenBuilder, RefusesInTheOrderServiceLanguagePhotosLoaded) {
    ASSERT_TRUE(load().success);
    // A stored configuration that has not loaded in this process: every test but the last passes.
    OrvIdConf::resetForTesting();
    struct Case {
        const char* type;
        const char* lang;
        int code;
    };
    // Traced: "0102xyz" is an unknown type, 903; "0102MAR" shows types are matched
    // case-sensitively, 903; "FRA" is refused like "deu", 402; "03fra" with "ara" passes both
    // checks and is refused only because nothing is loaded, 403.
    for (const Case& c :
         {Case{"0102xyz", "deu", 903}, Case{"0102MAR", "fra", 903}, Case{"0102mar", "deu", 402},
          Case{"03fra", "FRA", 402}, Case{"03fra", "ara", 403}}) {
        EXPECT_EQ(docRequest(c.type, c.lang), c.code) << c.type << " " << c.lang;
    }
    // The face checks run in the same order: the language is refused before the empty photo map is
    // looked at, and with photos given only the unloaded configuration remains.
    EXPECT_EQ(faceRequest({}, "deu"), 402);
    EXPECT_EQ(faceRequest({}, "eng"), 201);
    EXPECT_EQ(refusals->errors.front().userInfo.at("status_label"), "no document photo founded");
    EXPECT_EQ(faceRequest(kOnePhotoList, "eng"), 403);
    EXPECT_EQ(refusals->errors.front().userInfo.at("status_label"), "OrvId is not configured");
    // No refused request reached setParams on either screen.
    EXPECT_TRUE(factory->doc->setUps.empty());
    EXPECT_EQ(factory->face->setUps, 0);

    // Loaded again: the same screens are handed out, prepared for each new session.
    ASSERT_TRUE(load().success);
    EXPECT_EQ(docRequest("0102mar", "fra"), 0);
    EXPECT_EQ(docRequest("03uto", "ara"), 0);
    // Each handout calls setParams once, with the request's type and language and the guid passed
    // to the builder.
    EXPECT_EQ(factory->doc->setUps, (std::vector<std::vector<std::string>>{{"0102mar", "fra", "guid-1"},
                                                                           {"03uto", "ara", "guid-1"}}));
    EXPECT_EQ(faceRequest(kOnePhotoList, "eng"), 0);
    EXPECT_EQ(factory->face->setUps, 1);
}

TEST_F(ScreenBuilder, AFailedLoadMakesTheBuilderRefuseAgain) {
    ASSERT_TRUE(load().success);
    EXPECT_EQ(docRequest("14mar", "eng"), 0);
    // The sandbox's next parameters answer is a bare status, which makes the load fail.
    answerParameters({{"mode", "status"}});
    EXPECT_FALSE(load().success);
    // The same request accepted a moment before is now refused with 403, so a failed load leaves
    // the builder unloaded.
    EXPECT_EQ(docRequest("14mar", "eng"), 403);
}

TEST_F(ScreenBuilder, ARefusalWithoutADelegateReturnsNothingAndTellsNobody) {
    // With the delegate gone the refusal still returns null, and the fixture's collector, no
    // longer attached, receives nothing.
    OrvIdBuilder::shared().delegate.reset();
    EXPECT_EQ(OrvIdBuilder::shared().getDocAnalysisInstance("0102mar", "fra", "g"), nullptr);
    EXPECT_TRUE(refusals->errors.empty());
}

}  // namespace
}  // namespace orvid::testing
