/*
 * Installs, once per process, a factory that hands the builder a newly made document-analysis
 * screen or selfie screen on each request.
 */
#include "selfie/OrvIdScreens.h"

#include <memory>
#include <mutex>

#include "docscreen/OrvIdDocAnalysisScreen.h"
#include "orvid/OrvIdScreenFactory.h"
#include "selfie/OrvIdFaceRecScreen.h"

namespace orvid {

namespace {

class ScreenFactory : public OrvIdScreenFactory {
public:
    std::shared_ptr<OrvIdDocAnalysisVC> makeDocAnalysisVC() override {
        return std::make_shared<OrvIdDocAnalysisScreen>();
    }
    std::shared_ptr<OrvIdFaceRecVC> makeFaceRecVC() override {
        return std::make_shared<OrvIdFaceRecScreen>();
    }
};

}  // namespace

void OrvIdScreens::install() {
    // The static flag lets only the first call install the factory; later calls from any thread
    // return without replacing it.
    static std::once_flag installed;
    std::call_once(installed, [] { OrvIdScreenFactory::install(std::make_shared<ScreenFactory>()); });
}

}  // namespace orvid
