/*
 * Exercises the process-wide settings singletons under the FreshStore fixture. It covers where the
 * parameters server address comes from, the access data built from the settings, the device
 * identifier, setup with a token, and the session's document and language values with their voice
 * codes. SdkSetting::resetForTesting rebuilds the shared settings, so each test changes a stored
 * value, environment variable or device fact first and resets afterwards. The settings then read
 * that change when they are built again.
 */
#include <regex>

#include "ParamsTestSupport.h"
#include "core/OrvIdConfigure.h"
#include "core/OrvIdConstants.h"
#include "platform/text/RecognizerConfig.h"

using namespace orvid;
using orvid::testing::FreshStore;

namespace {
using Settings = FreshStore;

// Only the fifth argument, the address, carries a value; every other setting is left empty.
void storeParametersAddress(const std::string& url) {
    orvIdDataFile::shared().InsertIntoSdkSetting("1", "", "", "", url, "", "", "", "", "");
}
}  // namespace

TEST_F(Settings, aStoredParametersAddressReplacesTheBuiltInOneOnlyWhenLongAndSafe) {
    // Expected to be accepted are https, or plain http to 127.0.0.1. Short text, other schemes,
    // http to another host and non-addresses are expected to fall back to the built-in address.
    const std::pair<std::string, bool> cases[] = {
        {"", false},
        {"http:", false},  // 5 characters
        {"https://params.example/get_parameters", true},
        {"http://10.0.0.1/get_parameters", false},    // plain http to another machine
        {"http://127.0.0.1:9/get_parameters", true},  // the sandbox on this machine
        {"file:///etc/passwd", false},
        {"ftp://params.example/get_parameters", false},
        {"not an address at all", false},
    };
    // Each case clears stored data, stores the address and rebuilds the settings, so the address
    // is read as the settings are built. Without the reset, the first case's value would be seen
    // every time.
    for (const auto& [stored, used] : cases) {
        orvIdDataFile::shared().deleteData();
        storeParametersAddress(stored);
        SdkSetting::resetForTesting();
        const std::string expected = used ? stored : platform::ServiceSettings::kDefaultParametersUrl;
        EXPECT_EQ(SdkSetting::shared().paramServerUrl.get(), expected) << stored;
    }
}

// The environment variable replaces the built-in address. Once the host also sets one, the host's
// address wins even though the variable is still set.
TEST_F(Settings, theBuiltInAddressCanBeReplacedByTheHostOrTheEnvironment) {
    setenv("ORVID_PARAMS_URL", "http://127.0.0.1:8080/get_parameters", 1);
    SdkSetting::resetForTesting();
    EXPECT_EQ(SdkSetting::shared().paramServerUrl.get(), "http://127.0.0.1:8080/get_parameters");
    ASSERT_TRUE(platform::ServiceSettings::setParametersUrl("https://host.example/get_parameters"));
    SdkSetting::resetForTesting();
    EXPECT_EQ(SdkSetting::shared().paramServerUrl.get(), "https://host.example/get_parameters");
    // Removed so that later tests in the same process do not read it.
    unsetenv("ORVID_PARAMS_URL");
}

// Expects exactly ten keys before any setup, two of them with fixed values. device_id must be an
// uppercase 8-4-4-4-12 hexadecimal identifier, and the seven keys listed below must be empty.
TEST_F(Settings, accessDataBeforeAnySetUp) {
    const auto access = SdkSetting::shared().getAccessData();
    EXPECT_EQ(access.size(), 10u);
    EXPECT_EQ(access.at("institution_id"), "033");
    EXPECT_EQ(access.at("OrvIDLibVersion"), "1001");
    EXPECT_TRUE(
        std::regex_match(access.at("device_id"), std::regex("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$")));
    for (const char* key :
         {"channel_id", "application_id", "product_id", "service_id", "sub_service_id", "token", "guid"})
        EXPECT_EQ(access.at(key), "") << key;
    EXPECT_EQ(SdkSetting::shared().OrvIDSDKVersion.get(), "1748");
    EXPECT_EQ(SdkSetting::shared().toast_text_color.get(), (SdkColor{255, 255, 255, 255}));
}

// Without a vendor identifier, each rebuild draws a new random id. Once a vendor identifier is
// set, it becomes the device_id verbatim.
TEST_F(Settings, theDeviceIdentifierIsTheVendorsOrOneRandomUuidPerProcess) {
    const std::string random = SdkSetting::shared().device_id.get();
    EXPECT_EQ(SdkSetting::shared().getAccessData().at("device_id"), random);
    SdkSetting::resetForTesting();
    EXPECT_NE(SdkSetting::shared().device_id.get(), random);

    platform::DeviceInfo::shared().setVendorIdentifier("0F0E0D0C-0B0A-4908-8706-050403020100");
    SdkSetting::resetForTesting();
    EXPECT_EQ(SdkSetting::shared().getAccessData().at("device_id"), "0F0E0D0C-0B0A-4908-8706-050403020100");
}

// Writes in the order the two screens make them: the second product_id and guid replace the first,
// while service_id, written once, is kept. channel_id is never set, yet it is expected to read 02
// like the last product_id.
TEST_F(Settings, accessDataFollowTheScreenSetUpLast) {
    SdkSetting& settings = SdkSetting::shared();
    // The document screen, then the selfie screen, as each writes its fields.
    settings.product_id.set("01");
    settings.service_id.set("0102mar");
    settings.guid.set("171700000012300000000001");
    settings.product_id.set("02");
    settings.guid.set("171700000012300000000002");
    const auto access = settings.getAccessData();
    EXPECT_EQ(access.at("product_id"), "02");
    EXPECT_EQ(access.at("channel_id"), "02");
    EXPECT_EQ(access.at("service_id"), "0102mar");
    EXPECT_EQ(access.at("guid"), "171700000012300000000002");
}

// With no bundle identifier, setup leaves token and application_id empty but still configures the
// recognizer. Once one is set, each setup replaces the token, so second wins, and application_id
// reports the bundle identifier.
TEST_F(Settings, setupStoresTheTokenOnlyWithABundleIdentifierAndAlwaysSetsUpTheRecognizer) {
    OrvIdConfigure::shared().setup("secret");
    EXPECT_EQ(SdkSetting::shared().token.get(), "");
    EXPECT_EQ(SdkSetting::shared().application_id.get(), "");
    EXPECT_TRUE(RecognizerConfig::shared().isConfigured());

    platform::DeviceInfo::shared().setBundleIdentifier("com.example.host");
    OrvIdConfigure::shared().setup("secret");
    OrvIdConfigure::shared().setup("second");
    EXPECT_EQ(SdkSetting::shared().token.get(), "second");
    EXPECT_EQ(SdkSetting::shared().getAccessData().at("application_id"), "com.example.host");
}

// voiceFor maps only the exact codes fra, ara and eng. Any other code, including uppercase FRA and
// the empty string, gives fr-FR.
TEST_F(Settings, sessionStartsEmptyInEnglishAndVoicesFallBackToFrench) {
    EXPECT_EQ(OrvIdSession::shared().SelectedDcouments.get(), "");
    EXPECT_EQ(OrvIdSession::shared().appLanguage.get(), "eng");
    OrvIdSession::shared().SelectedDcouments.set("0102mar");
    OrvIdSession::shared().appLanguage.set("fra");
    EXPECT_EQ(OrvIdSession::shared().SelectedDcouments.get(), "0102mar");
    EXPECT_EQ(OrvIdSession::shared().appLanguage.get(), "fra");

    EXPECT_EQ(OrvIdConstants::voiceLang.size(), 3u);
    const std::pair<const char*, const char*> voices[] = {{"fra", "fr-FR"}, {"ara", "ar-AR"},
                                                          {"eng", "en-EN"}, {"deu", "fr-FR"},
                                                          {"", "fr-FR"},    {"FRA", "fr-FR"}};
    for (const auto& [language, voice] : voices)
        EXPECT_EQ(OrvIdConstants::voiceFor(language), voice) << language;
}
