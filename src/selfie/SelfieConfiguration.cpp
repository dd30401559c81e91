#include "selfie/SelfieConfiguration.h"

#include "core/orvIdParams.h"

namespace orvid {

SelfieConfiguration SelfieConfiguration::fromParameterStore(const std::string& lang) {
    const orvIdParams& store = orvIdParams::shared();
    SelfieConfiguration configuration;
    configuration.activeChecks = store.getActiveChecks(productId, serviceId);
    for (const std::string& check : configuration.activeChecks) {
        configuration.checkConfigs[check] = store.getCheckConfig(productId, serviceId, check);
        configuration.checkTexts[check] = store.getCheckHmis(productId, lang, check);
    }
    configuration.serviceConfig = store.getServiceConfig(productId, serviceId);
    configuration.serviceTexts = store.getServiceHmis(productId, serviceId, lang);
    return configuration;
}

}  // namespace orvid
