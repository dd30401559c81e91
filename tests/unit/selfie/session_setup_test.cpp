/*
 * Tests how SelfieSessionSetup turns a selfie configuration into the moves, tries, texts, counts
 * and matching address of one session. The first tests build a SelfieConfiguration in memory and
 * call from() with kBuiltIn as the fallback matching address. The fixture tests instead fill a
 * fresh parameter store and go through LoadedConfiguration::fromStore() and read(), which take the
 * product "02" rows in the asked language. The last test checks that read() uses the configuration
 * captured at load time, not whatever the store holds later.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/LoadedConfiguration.h"
#include "core/orvIdDataFile.h"
#include "selfie/SelfieSessionSetup.h"

using namespace orvid;
using Moves = std::vector<std::string>;

namespace {

// Passed as the built-in matching address; the expectations show it is kept unless the service
// configuration gives the address as a text.
const std::string kBuiltIn = "https://match.example/compare_multi_doc_vs_selfie";

// Sets only the active checks, so every other field keeps its default and the tests see from()'s
// defaults.
SelfieConfiguration withChecks(const Moves& checks) {
    SelfieConfiguration configuration;
    configuration.activeChecks = checks;
    return configuration;
}

SelfieConfiguration withService(const std::string& serviceConfig) {
    // One move code is kept so the session has a move while the service configuration is under
    // test.
    SelfieConfiguration configuration = withChecks({"01"});
    configuration.serviceConfig = serviceConfig;
    return configuration;
}

}  // namespace

// "11" is an active check but not a move, so it is dropped while the kept codes stay in stored
// order; each kept move gets one try by default.
TEST(SelfieSessionSetupTest, MovesAreTheActiveChecksThatAreMoveCodesInStoredOrder) {
    const SelfieSessionSetup setup = SelfieSessionSetup::from(withChecks({"01", "03", "11", "05"}), kBuiltIn);
    EXPECT_EQ(setup.moveList, (Moves{"01", "03", "05"}));
    EXPECT_EQ(setup.cheksParams, (std::map<std::string, int>{{"01", 1}, {"03", 1}, {"05", 1}}));

    // Duplicates stay in the move list, but the tries map has one key per code; the empty and the
    // one-character codes are dropped.
    const SelfieSessionSetup twice =
        SelfieSessionSetup::from(withChecks({"03", "02", "03", "", "3"}), kBuiltIn);
    EXPECT_EQ(twice.moveList, (Moves{"03", "02", "03"}));
    EXPECT_EQ(twice.cheksParams.size(), 2u);

    EXPECT_TRUE(SelfieSessionSetup::from(withChecks({"11", "13"}), kBuiltIn).moveList.empty());
}

// The object is read only when every value in it is a text: then "numberOfallowedRepetitions" goes
// through configurationInteger, e.g. " -2 tries" gives -2 and "x" gives 0. Any other case,
// including a missing key, an invalid text or an array, leaves the default of one try.
TEST(SelfieSessionSetupTest, TriesAreReadOnlyFromCheckConfigurationsHoldingOnlyTexts) {
    const std::pair<std::string, int> cases[] = {
        {R"({"numberOfallowedRepetitions":"2"})", 2},
        {R"({"numberOfallowedRepetitions":2})", 1},  // a number: the object is not read
        {R"({"numberOfallowedRepetitions":"x"})", 0},
        {R"({"numberOfallowedRepetitions":" -2 tries"})", -2},
        {R"({"numberOfallowedRepetitions":"3","enabled":true})", 1},
        {R"({"numberOfallowedRepetitions":"3","note":"texts only"})", 3},
        {R"({"other":"5"})", 1},
        {"{}", 1},
        {"", 1},
        {"not json", 1},
        {R"(["numberOfallowedRepetitions","2"])", 1},
    };
    for (const auto& [config, tries] : cases) {
        SelfieConfiguration configuration = withChecks({"03"});
        configuration.checkConfigs["03"] = config;
        EXPECT_EQ(SelfieSessionSetup::from(configuration, kBuiltIn).cheksParams.at("03"), tries) << config;
    }
}

// Leading blanks and one sign are skipped, digits are read up to the first non-digit, and the
// result is clamped to the int range. A sign followed by a blank, or no digit at all, gives 0.
TEST(SelfieSessionSetupTest, ConfigurationIntegersReadTheLeadingNumber) {
    const std::pair<std::string, int> cases[] = {
        {"7", 7},
        {"  42", 42},
        {"\t+4", 4},
        {"-3", -3},
        {"12abc", 12},
        {"", 0},
        {"abc", 0},
        {"+", 0},
        {"- 3", 0},
        {"3.9", 3},
        {"007", 7},
        {"99999999999", INT_MAX},
        {"-99999999999999999999", INT_MIN},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(SelfieSessionSetup::configurationInteger(text), value) << text;
}

// The defaults are 1 move to pass and 3 tolerated. The "security" counts are read only when
// "security" is an object whose values are all texts, and a missing count keeps its default.
TEST(SelfieSessionSetupTest, TheServiceGivesTheCountsAndTheMatchingAddress) {
    struct Case {
        std::string service;
        int toPass, tolerated;
        std::string url;
    };
    const Case cases[] = {
        {"", 1, 3, kBuiltIn},
        {R"({"matching_multiple_api_url":"https://other.example/m"})", 1, 3, "https://other.example/m"},
        {R"({"matching_multiple_api_url":""})", 1, 3, ""},  // any text, unchanged
        {R"({"matching_multiple_api_url":7})", 1, 3, kBuiltIn},
        {R"({"security":{"NumberOfChecks":"2","numberOfToleratedCheks":"4"}})", 2, 4, kBuiltIn},
        {R"({"security":{"NumberOfChecks":"2"}})", 2, 3, kBuiltIn},
        {R"({"security":{"numberOfToleratedCheks":"5"}})", 1, 5, kBuiltIn},
        // not all texts: neither is read
        {R"({"security":{"NumberOfChecks":"2","numberOfToleratedCheks":4}})", 1, 3, kBuiltIn},
        {R"({"security":"2"})", 1, 3, kBuiltIn},
        {R"({"NumberOfChecks":"2","numberOfToleratedCheks":"4"})", 1, 3, kBuiltIn},  // outside "security"
    };
    for (const Case& c : cases) {
        const SelfieSessionSetup setup = SelfieSessionSetup::from(withService(c.service), kBuiltIn);
        EXPECT_EQ(setup.nbrAntispoofingChecks, c.toPass) << c.service;
        EXPECT_EQ(setup.maxAttempt, c.tolerated) << c.service;
        EXPECT_EQ(setup.matchingApiUrl, c.url) << c.service;
    }
}

// Each move and the service take the first text of their list. An empty list gives "" for a move
// but no service text at all, the same as an absent list.
TEST(SelfieSessionSetupTest, TextsAreTheFirstOfTheLanguage) {
    SelfieConfiguration configuration = withChecks({"01", "03", "05"});
    configuration.serviceTexts = std::vector<std::string>{"Placez votre visage", "Merci"};
    configuration.checkTexts["01"] = std::vector<std::string>{"Clignez des yeux", "encore"};
    // An empty list of texts for a move yields "", the same as a move with no entry.
    configuration.checkTexts["03"] = std::vector<std::string>{};
    const SelfieSessionSetup setup = SelfieSessionSetup::from(configuration, kBuiltIn);
    EXPECT_EQ(setup.msg_service, "Placez votre visage");
    EXPECT_EQ(setup.msg_move,
              (std::map<std::string, std::string>{{"01", "Clignez des yeux"}, {"03", ""}, {"05", ""}}));

    configuration.serviceTexts = std::vector<std::string>{};
    EXPECT_EQ(SelfieSessionSetup::from(configuration, kBuiltIn).msg_service, std::nullopt);
    configuration.serviceTexts.reset();
    EXPECT_EQ(SelfieSessionSetup::from(configuration, kBuiltIn).msg_service, std::nullopt);
}

// The configuration as the parameter store of a fresh Documents directory holds it.
class SelfieSetupFromStore : public ::testing::Test {
protected:
    // The directory is named after the process id and emptied first, so each test starts from an
    // empty store. The reset makes the shared store reopen under the new directory.
    void SetUp() override {
        documents_ = std::filesystem::temp_directory_path() / ("orvid-selfie-" + std::to_string(getpid()));
        std::filesystem::remove_all(documents_);
        setenv("ORVID_DOCUMENTS_DIR", documents_.c_str(), 1);
        orvIdDataFile::resetForTesting();
    }
    void TearDown() override {
        // The store is reset before its directory is removed so that no open handle outlives the
        // files.
        orvIdDataFile::resetForTesting();
        std::filesystem::remove_all(documents_);
    }
    std::filesystem::path documents_;
};

TEST_F(SelfieSetupFromStore, ReadsTheSelfieServiceInTheLanguage) {
    orvIdDataFile& store = orvIdDataFile::shared();
    store.InsertIntoService("01", "02", "03-11-01", "",
                            R"({"matching_multiple_api_url":"https://m.example/x",)"
                            R"("security":{"NumberOfChecks":"2","numberOfToleratedCheks":"4"}})");
    // A row of another product is ignored, even with the same service id "01".
    store.InsertIntoService("01", "01", "05", "", "{}");  // the document product's service "01"
    store.InsertIntoCheck("03", "02", "01", R"({"numberOfallowedRepetitions":"2"})", "");
    // This check belongs to product "01", so move "01" keeps its default of one try.
    store.InsertIntoCheck("01", "01", "01", R"({"numberOfallowedRepetitions":"9"})", "");
    // This text is inserted first, but the text with order "1" wins, so the texts are ordered by
    // that column and not by insertion.
    store.InsertIntoTxtService("2", "02", "01", "fra", "Merci");
    store.InsertIntoTxtService("1", "02", "01", "fra", "Placez votre visage");
    store.InsertIntoTxtService("1", "02", "01", "eng", "Face the camera");
    store.InsertIntoTxtCheck("03", "02", "1", "fra", "Souriez");
    // Move "01" has only an English text, so in French it gets "".
    store.InsertIntoTxtCheck("01", "02", "1", "eng", "Blink");

    const SelfieSessionSetup setup =
        SelfieSessionSetup::read("fra", kBuiltIn, LoadedConfiguration::fromStore());
    EXPECT_EQ(setup.moveList, (Moves{"03", "01"}));
    EXPECT_EQ(setup.cheksParams, (std::map<std::string, int>{{"03", 2}, {"01", 1}}));
    EXPECT_EQ(setup.msg_service, "Placez votre visage");
    EXPECT_EQ(setup.msg_move, (std::map<std::string, std::string>{{"03", "Souriez"}, {"01", ""}}));
    EXPECT_EQ(setup.matchingApiUrl, "https://m.example/x");
    EXPECT_EQ(setup.nbrAntispoofingChecks, 2);
    EXPECT_EQ(setup.maxAttempt, 4);

    const SelfieSessionSetup english =
        SelfieSessionSetup::read("eng", kBuiltIn, LoadedConfiguration::fromStore());
    EXPECT_EQ(english.msg_service, "Face the camera");
    EXPECT_EQ(english.msg_move.at("01"), "Blink");
}

// Runs sharing a Documents folder: a run presents the moves of the configuration it loaded, with
// their tries and texts, whatever another run stores between its load and its selfie.
TEST_F(SelfieSetupFromStore, TheMovesAreThoseOfTheConfigurationTheRunLoaded) {
    orvIdDataFile& store = orvIdDataFile::shared();
    // The data are replaced in one transaction, so the store holds exactly one configuration after
    // each call, much as another run would leave it.
    const auto storeMove = [&](const std::string& move, const std::string& tries, const std::string& text) {
        ASSERT_TRUE(store.runInTransaction([&] {
            store.deleteData();
            store.InsertIntoSdkSetting("1717000000" + move, "", "", "fra", "", "", "", "", "", "");
            store.InsertIntoService("01", "02", move, "", R"({"security":{"NumberOfChecks":"1"}})");
            store.InsertIntoCheck(move, "02", "01", R"({"numberOfallowedRepetitions":")" + tries + "\"}", "");
            store.InsertIntoTxtService("1", "02", "01", "fra", "Regardez " + move);
            store.InsertIntoTxtCheck(move, "02", "1", "fra", text);
        }));
    };
    storeMove("04", "2", "Tournez la tete a gauche");
    // The configuration is captured here, before the store is overwritten with move "05".
    const LoadedConfiguration loaded = LoadedConfiguration::fromStore();
    storeMove("05", "3", "Tournez la tete a droite");  // another run's, between the load and the selfie

    // read() uses the configuration loaded before the second write, so the session shows move "04"
    // with its 2 tries and French texts.
    const SelfieSessionSetup setup = SelfieSessionSetup::read("fra", kBuiltIn, loaded);
    EXPECT_EQ(setup.moveList, Moves{"04"});
    EXPECT_EQ(setup.cheksParams, (std::map<std::string, int>{{"04", 2}}));
    EXPECT_EQ(setup.msg_move, (std::map<std::string, std::string>{{"04", "Tournez la tete a gauche"}}));
    EXPECT_EQ(setup.msg_service, "Regardez 04");
    // The other run's own load presents its moves.
    EXPECT_EQ(SelfieSessionSetup::read("fra", kBuiltIn, LoadedConfiguration::fromStore()).moveList,
              Moves{"05"});
}
