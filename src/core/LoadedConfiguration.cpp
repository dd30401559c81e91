/*
 * Builds the configuration a run sends with: either the store's configuration with the current
 * token, or the one OrvIdConf kept from its last successful load.
 */
#include "core/LoadedConfiguration.h"

#include "core/OrvIdConf.h"
#include "core/SdkSetting.h"
#include "core/orvIdParams.h"

namespace orvid {

LoadedConfiguration LoadedConfiguration::fromStore() {
    LoadedConfiguration loaded = orvIdParams::shared().getLoadedConfiguration();
    loaded.token = SdkSetting::shared().token.get();
    return loaded;
}

std::shared_ptr<const LoadedConfiguration> LoadedConfiguration::forSession() {
    if (auto loaded = OrvIdConf::shared().loadedConfiguration()) return loaded;
    return std::make_shared<const LoadedConfiguration>(fromStore());
}

}  // namespace orvid
