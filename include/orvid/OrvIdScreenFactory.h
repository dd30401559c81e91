#pragma once
#include <memory>

#include "orvid/OrvIdDocAnalysisVC.h"
#include "orvid/OrvIdFaceRecVC.h"

namespace orvid {

// Makes the two capture screens. The screens' library installs its factory before the first use
// of OrvIdBuilder::shared(), which then creates one screen of each kind for the process.
class OrvIdScreenFactory {
public:
    virtual ~OrvIdScreenFactory() = default;
    virtual std::shared_ptr<OrvIdDocAnalysisVC> makeDocAnalysisVC() = 0;
    virtual std::shared_ptr<OrvIdFaceRecVC> makeFaceRecVC() = 0;

    // Replaces the factory the builder will use when it is created; nullptr removes it.
    static void install(std::shared_ptr<OrvIdScreenFactory> factory);
    // The installed factory, or nullptr.
    static std::shared_ptr<OrvIdScreenFactory> installed();
};

}  // namespace orvid
