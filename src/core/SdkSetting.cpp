#include "core/SdkSetting.h"

#include "core/orvIdParams.h"
#include "platform/base/Console.h"
#include "platform/base/DeviceInfo.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ReceivedAddress.h"
#include "platform/net/ServiceSettings.h"

namespace orvid {

namespace {

// A stored address replaces the built-in one when it is longer than five characters and safe for
// a received address (https, or http to a loopback host): the token travels to it, and a
// database written before that rule may still hold a plain-http one.
std::string parametersAddress() {
    const std::string stored = orvIdParams::shared().geParamsApiUrl();
    if (stored.size() <= 5) return platform::ServiceSettings::parametersUrl();
    if (platform::ReceivedAddress::isSafe(stored)) return stored;
    if (http::isAllowedUrl(stored))
        consoleLog("OrvId: the stored parameters address (host \"" +
                   platform::ReceivedAddress::hostOf(stored) +
                   "\") is plain http to another machine; the built-in address is used");
    return platform::ServiceSettings::parametersUrl();
}

}  // namespace

SdkSetting::SdkSetting() { initialise(); }

SdkSetting& SdkSetting::shared() {
    static SdkSetting* settings = new SdkSetting();
    return *settings;
}

void SdkSetting::initialise() {
    application_id.set("");
    device_id.set(platform::DeviceInfo::shared().vendorIdentifier().value_or(platform::randomUuid()));
    product_id.set("");
    service_id.set("");
    sub_service_id.set("");
    guid.set("");
    token.set("");
    OrvIDLibVersion.set("1001");
    OrvIDSDKVersion.set("1748");
    paramServerUrl.set(parametersAddress());
    corners_color.set("");
    detected_face_color.set("");
    detected_text_color.set("");
    text_color.set("");
    toast_text_color.set(SdkColor{});
}

std::map<std::string, std::string> SdkSetting::getAccessData() const {
    const std::string product = product_id.get();
    return {
        {"institution_id", "033"},
        {"channel_id", product},
        {"application_id", application_id.get()},
        {"device_id", device_id.get()},
        {"product_id", product},
        {"service_id", service_id.get()},
        {"sub_service_id", sub_service_id.get()},
        {"token", token.get()},
        {"OrvIDLibVersion", OrvIDLibVersion.get()},
        {"guid", guid.get()},
    };
}

void SdkSetting::resetForTesting() { shared().initialise(); }

}  // namespace orvid
