/*
 * Holds process-wide device identity and makes random identifiers. The shared DeviceInfo guards
 * its bundle and vendor identifiers with one mutex, so any thread may read or set them. randomUuid
 * and randomDigits both take their bytes from fillRandom, which prefers getrandom and falls back
 * to std::random_device.
 */
#include "platform/base/DeviceInfo.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <vector>

namespace orvid::platform {

namespace {

// Fills the buffer from the kernel's random source; std::random_device backs it up where
// getrandom is unavailable.
void fillRandom(std::uint8_t* data, std::size_t size) {
    std::size_t filled = 0;
    while (filled < size) {
        // A short read resumes at the first unfilled byte. EINTR is retried, and any other failure
        // or a zero return ends the loop.
        const ssize_t got = getrandom(data + filled, size - filled, 0);
        if (got > 0) {
            filled += static_cast<std::size_t>(got);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    if (filled < size) {
        std::random_device device;
        for (; filled < size; ++filled) data[filled] = static_cast<std::uint8_t>(device());
    }
}

}  // namespace

DeviceInfo& DeviceInfo::shared() {
    // Allocated once and never deleted, so the instance stays usable while other statics are
    // destroyed.
    static DeviceInfo* info = new DeviceInfo();
    return *info;
}

std::optional<std::string> DeviceInfo::bundleIdentifier() const {
    std::lock_guard lock(mutex_);
    return bundle_;
}

void DeviceInfo::setBundleIdentifier(std::optional<std::string> identifier) {
    std::lock_guard lock(mutex_);
    bundle_ = std::move(identifier);
}

std::optional<std::string> DeviceInfo::vendorIdentifier() const {
    std::lock_guard lock(mutex_);
    return vendor_;
}

void DeviceInfo::setVendorIdentifier(std::optional<std::string> identifier) {
    std::lock_guard lock(mutex_);
    vendor_ = std::move(identifier);
}

std::string randomUuid() {
    std::uint8_t bytes[16];
    fillRandom(bytes, sizeof bytes);
    // Byte 6 gets the version nibble 4 and byte 8 the variant bits 10. The dashes before bytes 4,
    // 6, 8 and 10 give the 8-4-4-4-12 layout of 32 hex digits plus 4 dashes, 36 characters.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static const char* hex = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += hex[bytes[i] >> 4];
        text += hex[bytes[i] & 0x0F];
    }
    return text;
}

std::string randomDigits(int count) {
    std::string digits;
    if (count <= 0) return digits;
    digits.reserve(static_cast<std::size_t>(count));
    std::vector<std::uint8_t> pool;
    while (static_cast<int>(digits.size()) < count) {
        // Each round asks for the digits still missing plus 8 spare bytes to cover rejected ones;
        // for example, byte 137 gives '7'.
        pool.resize(static_cast<std::size_t>(count - static_cast<int>(digits.size())) + 8);
        fillRandom(pool.data(), pool.size());
        for (std::uint8_t byte : pool) {
            // 250 is the largest multiple of 10 below 256: rejecting the rest keeps digits uniform.
            if (byte >= 250) continue;
            digits += static_cast<char>('0' + byte % 10);
            if (static_cast<int>(digits.size()) == count) break;
        }
    }
    return digits;
}

}  // namespace orvid::platform
