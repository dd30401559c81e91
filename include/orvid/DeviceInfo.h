#pragma once
#include <mutex>
#include <optional>
#include <string>

namespace orvid::platform {

// What the platform tells about the host and the device. The host sets them; tests reset them.
class DeviceInfo {
public:
    static DeviceInfo& shared();

    // The host application's bundle identifier; nothing until the host sets one.
    std::optional<std::string> bundleIdentifier() const;
    void setBundleIdentifier(std::optional<std::string> identifier);

    // The vendor identifier of the device (upper-case UUID text); nothing until the host sets one.
    std::optional<std::string> vendorIdentifier() const;
    void setVendorIdentifier(std::optional<std::string> identifier);

private:
    DeviceInfo() = default;
    mutable std::mutex mutex_;
    std::optional<std::string> bundle_;
    std::optional<std::string> vendor_;
};

}  // namespace orvid::platform
