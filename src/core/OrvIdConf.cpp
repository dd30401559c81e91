/*
 * Runs the parameters request. getConf posts the stored timestamp and the identity fields as a
 * form body. handleReply sorts the answer into a transport failure, an unreadable answer, a
 * service refusal, an up-to-date answer or a checked new configuration, and calls the completion
 * once. The status of each parsed answer and the configuration in force live in the shared
 * instance under statusMutex_, while the loaded flag and the time-out are atomics.
 */
#include "core/OrvIdConf.h"

#include "core/BoundedJson.h"
#include "core/ParametersAnswer.h"
#include "core/SdkSetting.h"
#include "core/orvIdParams.h"
#include "platform/base/Console.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ServiceSettings.h"

namespace orvid {

namespace {

using nlohmann::json;

constexpr int kRequestFailed = 500;
constexpr int kServiceRefused = 400;

const std::string* textMember(const json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return nullptr;
    return found->get_ptr<const std::string*>();
}

}  // namespace

OrvIdConf& OrvIdConf::shared() {
    // Created on the heap and never destroyed, so a reply arriving during process exit still finds
    // the instance its callback captured.
    static OrvIdConf* conf = new OrvIdConf();
    return *conf;
}

std::string OrvIdConf::getPostString(const std::vector<std::pair<std::string, std::string>>& params) {
    std::string body;
    for (const auto& [key, value] : params) {
        // An ampersand goes only between pairs, so two pairs give key1=value1&key2=value2
        // (encoded) and no pairs give an empty body.
        if (!body.empty()) body += '&';
        body += http::formEncode(key) + "=" + http::formEncode(value);
    }
    return body;
}

void OrvIdConf::getConf(Completion completion) {
    getConf(orvIdParams::shared().getLoadedConfiguration(), std::move(completion));
}

void OrvIdConf::getConf(const LoadedConfiguration& stored, Completion completion) {
    SdkSetting& settings = SdkSetting::shared();
    const std::vector<std::pair<std::string, std::string>> params{
        {"token", settings.token.get()},
        {"timestamp", stored.timestamp},
        {"application_id", settings.application_id.get()},
        {"OrvIDlibVersion", "3001"},
        {"OrvIDCoreVersion", "173454"},
        {"OrvIDSDKVersion", settings.OrvIDSDKVersion.get()},
        {"device_id", platform::ServiceSettings::parametersDeviceId()},
    };
    http::post(
        settings.paramServerUrl.get(), getPostString(params), {},
        [this, stored, completion = std::move(completion)](http::Response response) {
            handleReply(stored, response.transportError, response.body, response.deadline, completion);
        },
        std::chrono::seconds(timeoutSeconds_.load()));
}

void OrvIdConf::handleReply(const LoadedConfiguration& stored, const std::string& transportError,
                            const std::string& body, std::chrono::steady_clock::time_point deadline,
                            const Completion& completion) {
    // Every failure clears the loaded flag before the completion learns of it.
    auto fail = [&](int code, std::map<std::string, std::string> info = {}) {
        configDidLoaded_.store(false);
        completion(false, std::nullopt, OrvIdError(code, std::move(info)));
    };
    auto requestFailed = [&](const std::string& reason) {
        consoleLog("Halvorinex params server error!");
        consoleLog(reason);
        fail(kRequestFailed);
    };
    if (!transportError.empty()) return requestFailed(transportError);
    JsonRefusal refusal = JsonRefusal::none;
    const json answer = parseBoundedJson(body, JsonBounds::serviceAnswer(deadline), &refusal);
    // An answer that could not be read before its deadline counts as a failed request (500), not
    // as a malformed one.
    if (refusal == JsonRefusal::late)
        return requestFailed("the answer could not be read within the time-out");
    if (answer.is_discarded() || !answer.is_object()) return fail(kNotUnderstood);

    const std::string* code = textMember(answer, "status_code");
    const std::string* label = textMember(answer, "status_label");
    if (!code || !label) {
        consoleLog("OrvId: the parameters answer carries no status");
        return fail(kNotUnderstood);
    }
    // The status is recorded before the code is judged, so a refusal's status stays readable
    // through status_code and status_label.
    setStatus(*code, *label);
    // Any code but "000" is a refusal, reported as 400 with the service's own code and label.
    if (*code != "000") return fail(kServiceRefused, {{"status_code", *code}, {"status_label", *label}});

    auto responseData = answer.find("response_data");
    if (responseData == answer.end() || !responseData->is_object()) {
        consoleLog("OrvId: the parameters answer carries no response_data object");
        return fail(kNotUnderstood);
    }
    auto timestamp = responseData->find("timestamp");
    const auto newTimestamp =
        timestamp == responseData->end() ? std::nullopt : ParametersAnswer::integerText(*timestamp);
    if (!newTimestamp) {
        consoleLog("OrvId: the parameters answer carries no usable timestamp");
        return fail(kNotUnderstood);
    }
    // With nothing stored, an answer repeating the empty store's timestamp is no answer that the
    // configuration is up to date: it must carry a whole configuration, as a new one does.
    if (stored.stored && *newTimestamp == stored.timestamp) {
        // Nothing needs storing, so the flag is set here and no configuration is handed over.
        configDidLoaded_.store(true);
        completion(true, std::nullopt, std::nullopt);
        return;
    }
    // A new configuration is checked whole before anyone may store it.
    std::string problem;
    // This is only the check: the receiver reads the answer again to store it.
    if (!ParametersAnswer::read(*responseData, problem)) {
        consoleLog("OrvId: the new parameters are incomplete: " + problem);
        return fail(kNotUnderstood);
    }
    // The flag is set by whoever stores the new configuration, once it is stored.
    completion(true, *responseData, std::nullopt);
}

void OrvIdConf::setStatus(std::string code, std::string label) {
    std::lock_guard lock(statusMutex_);
    status_code_ = std::move(code);
    status_label_ = std::move(label);
}

std::shared_ptr<const LoadedConfiguration> OrvIdConf::loadedConfiguration() const {
    std::lock_guard lock(statusMutex_);
    return loaded_;
}

void OrvIdConf::setLoadedConfiguration(std::shared_ptr<const LoadedConfiguration> loaded) {
    std::lock_guard lock(statusMutex_);
    loaded_ = std::move(loaded);
}

std::string OrvIdConf::status_code() const {
    std::lock_guard lock(statusMutex_);
    return status_code_;
}

std::string OrvIdConf::status_label() const {
    std::lock_guard lock(statusMutex_);
    return status_label_;
}

void OrvIdConf::resetForTesting() {
    shared().configDidLoaded_.store(false);
    // Back to the 60-second default, with no status and no loaded configuration.
    shared().timeoutSeconds_.store(60);
    shared().setStatus("", "");
    shared().setLoadedConfiguration(nullptr);
}

}  // namespace orvid
