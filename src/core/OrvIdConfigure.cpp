#include "core/OrvIdConfigure.h"

#include "core/OrvIdConf.h"
#include "core/ParametersAnswer.h"
#include "core/SdkSetting.h"
#include "core/TextHelpers.h"
#include "core/orvIdDataFile.h"
#include "core/orvIdParams.h"
#include "platform/Console.h"
#include "platform/DeviceInfo.h"
#include "platform/RecognizerConfig.h"
#include "platform/WallClock.h"

namespace orvid {

namespace {

constexpr int kNotUnderstood = 402;
// The answer was good but could not be written; the label says why (locked, not writable,
// damaged, disk full, no Documents directory).
constexpr int kNotStored = 507;

void copyColours() {
    const auto colours = orvIdParams::shared().getGlobalSdkParams();
    SdkSetting& settings = SdkSetting::shared();
    settings.corners_color.set(colours.at("corners_color"));
    settings.detected_face_color.set(colours.at("detected_face_color"));
    settings.detected_text_color.set(colours.at("detected_text_color"));
    settings.text_color.set(colours.at("text_color"));
}

// Writes a new configuration; the error to report when it could not be.
std::optional<OrvIdError> storeConfiguration(const nlohmann::json& responseData) {
    std::string problem;
    const auto answer = ParametersAnswer::read(responseData, problem);
    if (!answer) {
        consoleLog("OrvId: the new parameters are incomplete: " + problem);
        return OrvIdError(kNotUnderstood);
    }
    if (!answer->store()) {
        const std::string label =
            "the parameters could not be stored: " + orvIdDataFile::shared().lastWriteProblem();
        consoleLog("OrvId: " + label);
        return OrvIdError(kNotStored, {{"status_code", std::to_string(kNotStored)}, {"status_label", label}});
    }
    return std::nullopt;
}

}  // namespace

OrvIdConfigure& OrvIdConfigure::shared() {
    static OrvIdConfigure* configure = new OrvIdConfigure();
    return *configure;
}

void OrvIdConfigure::setup(const std::string& token) {
    if (auto bundle = platform::DeviceInfo::shared().bundleIdentifier()) {
        SdkSetting::shared().application_id.set(*bundle);
        SdkSetting::shared().token.set(token);
    }
    RecognizerConfig::shared().setupRecognizer();
}

void OrvIdConfigure::loadAndConfigure(LoadCompletion completion) {
    OrvIdConf::shared().getConf(
        [completion = std::move(completion)](bool success, std::optional<nlohmann::json> newConfiguration,
                                             std::optional<OrvIdError> error) {
            if (newConfiguration) {
                if (auto storeError = storeConfiguration(*newConfiguration)) {
                    OrvIdConf::shared().setConfigDidLoaded(false);
                    if (completion) completion(false, storeError);
                    return;
                }
                OrvIdConf::shared().setConfigDidLoaded(true);
                copyColours();
            } else if (success) {
                copyColours();
            }
            if (completion) completion(success, error);
        });
}

std::string OrvIdConfigure::generateOrvIdGuide() {
    return std::to_string(toMillis(platform::WallClock::now())) + randomString(10);
}

}  // namespace orvid
