#include "orvid/OrvIdBuilder.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "core/OrvIdBuilderReset.h"
#include "core/OrvIdConf.h"
#include "core/orvIdParams.h"
#include "orvid/OrvIdScreenFactory.h"
#include "platform/base/Console.h"

namespace orvid {

namespace {

constexpr const char* kDocumentProduct = "01";
constexpr const char* kFaceProduct = "02";
constexpr const char* kFaceService = "01";

const std::map<int, std::string>& refusalLabels() {
    static const std::map<int, std::string> labels = {
        {903, "service id not valid or document type not supported in this service"},
        {402, "Language is not supported"},
        {201, "no document photo founded"},
        {403, "OrvId is not configured"},
    };
    return labels;
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

namespace {
std::mutex instanceMutex;
OrvIdBuilder* instance = nullptr;  // lives until the process ends, like its screens
}  // namespace

OrvIdBuilder& OrvIdBuilder::shared() {
    std::lock_guard lock(instanceMutex);
    if (!instance) instance = new OrvIdBuilder();
    return *instance;
}

OrvIdBuilder::OrvIdBuilder() { makeScreensOnce(); }

// The screens come from the factory installed when the builder is created or, if none was
// installed then, at the first request after one is: a host may use the builder before it links
// the screens' library in. Once made they are kept, and what the host assigns instead holds.
void OrvIdBuilder::makeScreensOnce() {
    if (screensMade_) return;
    const auto factory = OrvIdScreenFactory::installed();
    if (!factory) return;
    orvIdDA = factory->makeDocAnalysisVC();
    orvIdFR = factory->makeFaceRecVC();
    screensMade_ = true;
}

void OrvIdBuilderReset::toNewProcess() {
    std::lock_guard lock(instanceMutex);
    // Replaced in place, so references taken earlier stay valid.
    if (instance) *instance = OrvIdBuilder();
}

void OrvIdBuilder::refuse(int code) const {
    const auto receiver = delegate.lock();
    if (!receiver) return;
    receiver->didBuildWithError(OrvIdError(
        code, {{"status_code", std::to_string(code)}, {"status_label", refusalLabels().at(code)}}));
}

std::shared_ptr<OrvIdDocAnalysisVC> OrvIdBuilder::getDocAnalysisInstance(const std::string& with,
                                                                         const std::string& lang,
                                                                         const std::string& guide) {
    const auto services = orvIdParams::shared().getActiveServices(kDocumentProduct);
    const auto languages = orvIdParams::shared().getActiveLamguages(kDocumentProduct);
    if (!contains(services, with)) {
        refuse(903);
        return nullptr;
    }
    if (!contains(languages, lang)) {
        refuse(402);
        return nullptr;
    }
    if (!OrvIdConf::shared().configDidLoaded()) {
        refuse(403);
        return nullptr;
    }
    makeScreensOnce();
    if (orvIdDA) orvIdDA->setParams(with, lang, guide);
    else consoleLog("OrvIdBuilder: no document screen to hand out (no screen factory installed)");
    return orvIdDA;
}

std::shared_ptr<OrvIdFaceRecVC> OrvIdBuilder::getFaceRecInstance(const FacePhotoMap& with,
                                                                 const std::string& lang,
                                                                 const std::string& guide) {
    const auto services = orvIdParams::shared().getActiveServices(kFaceProduct);
    const auto languages = orvIdParams::shared().getActiveLamguages(kFaceProduct);
    if (!contains(services, kFaceService)) {
        refuse(903);
        return nullptr;
    }
    if (!contains(languages, lang)) {
        refuse(402);
        return nullptr;
    }
    // Only the number of lists counts: a list may be empty.
    if (with.empty()) {
        refuse(201);
        return nullptr;
    }
    if (!OrvIdConf::shared().configDidLoaded()) {
        refuse(403);
        return nullptr;
    }
    makeScreensOnce();
    if (orvIdFR) orvIdFR->setParams(with, lang, guide);
    else consoleLog("OrvIdBuilder: no selfie screen to hand out (no screen factory installed)");
    return orvIdFR;
}

}  // namespace orvid
