#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "core/GuardedValue.h"

namespace orvid {

// An 8-bit RGBA colour.
struct SdkColor {
    std::uint8_t red = 255;
    std::uint8_t green = 255;
    std::uint8_t blue = 255;
    std::uint8_t alpha = 255;
    bool operator==(const SdkColor&) const = default;
};

// The process-wide values every request carries, and the interface colours. Memory only.
// Every field is read and written whole through get() and set(), from any thread.
class SdkSetting {
public:
    static SdkSetting& shared();

    GuardedValue<std::string> application_id;
    GuardedValue<std::string> device_id;
    GuardedValue<std::string> product_id;
    GuardedValue<std::string> service_id;
    GuardedValue<std::string> sub_service_id;
    GuardedValue<std::string> guid;
    GuardedValue<std::string> token;
    GuardedValue<std::string> OrvIDLibVersion;
    GuardedValue<std::string> OrvIDSDKVersion;
    GuardedValue<std::string> paramServerUrl;
    GuardedValue<std::string> corners_color;
    GuardedValue<std::string> detected_face_color;
    GuardedValue<std::string> detected_text_color;
    GuardedValue<std::string> text_color;
    GuardedValue<SdkColor> toast_text_color;

    // The ten access fields sent with every upload, from the current values.
    std::map<std::string, std::string> getAccessData() const;

    // Tests only: every field back to its value at creation, reading the database and the
    // device information again (as a new process would).
    static void resetForTesting();

private:
    SdkSetting();
    void initialise();
};

}  // namespace orvid
