/*
 * Configures the library for one bundle with an access token, waits on a promise for the
 * asynchronous load to finish, and prints a session guide only when it succeeded; otherwise it
 * exits with 1.
 */
#include <future>
#include <iostream>

#include "orvid/DeviceInfo.h"
#include "orvid/OrvIdConfigure.h"

int main() {
    orvid::platform::DeviceInfo::shared().setBundleIdentifier("com.example.app");
    orvid::OrvIdConfigure::shared().setup("ACCESS-TOKEN");
    std::promise<bool> loaded;  // the completion runs once, on a network thread
    orvid::OrvIdConfigure::shared().loadAndConfigure([&](bool ok, std::optional<orvid::OrvIdError> error) {
        if (!ok) std::cerr << "not configured: " << error->domain << " " << error->code << "\n";
        loaded.set_value(ok);
    });
    if (!loaded.get_future().get()) return 1;
    std::cout << "session " << orvid::OrvIdConfigure::shared().generateOrvIdGuide() << "\n";
}
