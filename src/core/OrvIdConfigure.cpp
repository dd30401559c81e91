/*
 * Ties the parameters request to storage. setup records the application id and token.
 * loadAndConfigure reads the stored configuration and asks OrvIdConf for a newer one, storing it
 * when one comes. It then records which configuration is in force, sets the loaded flag and copies
 * the SDK colours into the settings. The completion hears the outcome only after all of that is
 * done.
 */
#include "core/OrvIdConfigure.h"

#include "core/LoadedConfiguration.h"
#include "core/OrvIdConf.h"
#include "core/ParametersAnswer.h"
#include "core/SdkSetting.h"
#include "core/TextHelpers.h"
#include "core/orvIdDataFile.h"
#include "core/orvIdParams.h"
#include "platform/base/Console.h"
#include "platform/base/DeviceInfo.h"
#include "platform/base/WallClock.h"
#include "platform/text/RecognizerConfig.h"

namespace orvid {

namespace {

// The answer was good but could not be written; the label says why (locked, not writable,
// damaged, disk full, no Documents directory).
constexpr int kNotStored = 507;

void copyColours() {
    const auto colours = orvIdParams::shared().getGlobalSdkParams();
    SdkSetting& settings = SdkSetting::shared();
    // Each colour is looked up with at, so the global parameters are expected to hold all four
    // keys.
    settings.corners_color.set(colours.at("corners_color"));
    settings.detected_face_color.set(colours.at("detected_face_color"));
    settings.detected_text_color.set(colours.at("detected_text_color"));
    settings.text_color.set(colours.at("text_color"));
}

// Writes a new configuration; the configuration as stored, or nothing with the error to report.
std::optional<LoadedConfiguration> storeConfiguration(const nlohmann::json& responseData,
                                                      std::optional<OrvIdError>& error) {
    std::string problem;
    // Read again although OrvIdConf already checked it; a failure here is reported with the same
    // 402.
    const auto answer = ParametersAnswer::read(responseData, problem);
    if (!answer) {
        consoleLog("OrvId: the new parameters are incomplete: " + problem);
        error = OrvIdError(OrvIdConf::kNotUnderstood);
        return std::nullopt;
    }
    auto stored = answer->store();
    if (!stored) {
        const std::string label =
            "the parameters could not be stored: " + orvIdDataFile::shared().lastWriteProblem();
        consoleLog("OrvId: " + label);
        error =
            OrvIdError(kNotStored, {{"status_code", std::to_string(kNotStored)}, {"status_label", label}});
    }
    return stored;
}

}  // namespace

OrvIdConfigure& OrvIdConfigure::shared() {
    static OrvIdConfigure* configure = new OrvIdConfigure();
    return *configure;
}

void OrvIdConfigure::setup(const std::string& token) {
    // Without a bundle identifier neither the application id nor the token is set; the recognizer
    // is set up either way.
    if (auto bundle = platform::DeviceInfo::shared().bundleIdentifier()) {
        SdkSetting::shared().application_id.set(*bundle);
        SdkSetting::shared().token.set(token);
    }
    RecognizerConfig::shared().setupRecognizer();
}

void OrvIdConfigure::loadAndConfigure(LoadCompletion completion) {
    // Read with the timestamp the request sends: the configuration in force when the service
    // answers that it has nothing newer, whatever another process stores meanwhile.
    auto before = std::make_shared<const LoadedConfiguration>(LoadedConfiguration::fromStore());
    // The callback keeps before alive through its shared pointer until the reply comes, on a
    // network thread.
    OrvIdConf::shared().getConf(*before, [before, completion = std::move(completion)](
                                             bool success, std::optional<nlohmann::json> newConfiguration,
                                             std::optional<OrvIdError> error) {
        OrvIdConf& conf = OrvIdConf::shared();
        if (newConfiguration) {
            std::optional<OrvIdError> storeError;
            auto stored = storeConfiguration(*newConfiguration, storeError);
            if (!stored) {
                conf.setConfigDidLoaded(false);
                if (completion) completion(false, storeError);
                return;
            }
            // The token the request was sent with stays with the configuration, so uploads made
            // under this load keep it even if setup changes the token later.
            stored->token = before->token;
            conf.setLoadedConfiguration(std::make_shared<const LoadedConfiguration>(std::move(*stored)));
            conf.setConfigDidLoaded(true);
            copyColours();
        } else if (success) {
            // Up to date: what was read before the request stays in force, and OrvIdConf has
            // already set the loaded flag.
            conf.setLoadedConfiguration(before);
            copyColours();
        }
        // A failure without a new configuration leaves the configuration in force and the colours
        // as they were.
        if (completion) completion(success, error);
    });
}

// The millisecond wall-clock time in decimal, followed by the text randomString gives for 10.
std::string OrvIdConfigure::generateOrvIdGuide() {
    return std::to_string(toMillis(platform::WallClock::now())) + randomString(10);
}

}  // namespace orvid
