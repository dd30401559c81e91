#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "platform/base/DeviceInfo.h"
#include "platform/base/Documents.h"
#include "platform/net/ServiceSettings.h"

using namespace orvid;
namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the length of a scope and restores it afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) previous_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnvironment() {
        if (previous_) setenv(name_, previous_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> previous_;
};

fs::path freshDirectory(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("orvid-platform-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    return dir;
}

}  // namespace

TEST(DeviceInfo, randomUuidsAreVersionFourUpperCaseAndDistinct) {
    const std::regex uuid("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string value = platform::randomUuid();
        EXPECT_TRUE(std::regex_match(value, uuid)) << value;
        seen.insert(value);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(DeviceInfo, randomDigitsHaveTheRequestedLengthAndCoverEveryDigit) {
    EXPECT_EQ(platform::randomDigits(0), "");
    EXPECT_EQ(platform::randomDigits(-3), "");
    const std::string digits = platform::randomDigits(20000);
    ASSERT_EQ(digits.size(), 20000u);
    int counts[10] = {};
    for (char c : digits) {
        ASSERT_TRUE(c >= '0' && c <= '9') << c;
        ++counts[c - '0'];
    }
    // Each digit expects 2000; a biased or stuck source lands far outside this band.
    for (int count : counts) {
        EXPECT_GT(count, 1700);
        EXPECT_LT(count, 2300);
    }
}

TEST(DeviceInfo, hostValuesAreKeptUntilCleared) {
    auto& info = platform::DeviceInfo::shared();
    info.setBundleIdentifier("com.example.host");
    info.setVendorIdentifier("0F0E0D0C-0B0A-4908-8706-050403020100");
    EXPECT_EQ(info.bundleIdentifier(), "com.example.host");
    EXPECT_EQ(info.vendorIdentifier(), "0F0E0D0C-0B0A-4908-8706-050403020100");
    info.setBundleIdentifier(std::nullopt);
    info.setVendorIdentifier(std::nullopt);
    EXPECT_FALSE(info.bundleIdentifier());
    EXPECT_FALSE(info.vendorIdentifier());
}

TEST(Documents, theEnvironmentChoosesTheDirectoryAndItIsCreated) {
    const fs::path chosen = freshDirectory("documents") / "nested" / "Documents";
    ScopedEnvironment documents("ORVID_DOCUMENTS_DIR", chosen.c_str());
    EXPECT_EQ(platform::documentsDirectory(), chosen.string());
    EXPECT_TRUE(fs::is_directory(chosen));
    fs::remove_all(chosen.parent_path().parent_path());
}

TEST(Documents, fallsBackToTheXdgDataHome) {
    const fs::path dataHome = freshDirectory("xdg");
    ScopedEnvironment documents("ORVID_DOCUMENTS_DIR", nullptr);
    ScopedEnvironment xdg("XDG_DATA_HOME", dataHome.c_str());
    EXPECT_EQ(platform::documentsDirectory(), (dataHome / "orvid").string());
    EXPECT_TRUE(fs::is_directory(dataHome / "orvid"));
    fs::remove_all(dataHome);
}

TEST(Documents, aDirectoryThatCannotBeCreatedGivesNothing) {
    const fs::path base = freshDirectory("blocked");
    fs::create_directories(base);
    std::ofstream(base / "file") << "not a directory";
    const fs::path impossible = base / "file" / "Documents";
    ScopedEnvironment documents("ORVID_DOCUMENTS_DIR", impossible.c_str());
    EXPECT_EQ(platform::documentsDirectory(), "");
    fs::remove_all(base);
}

TEST(ServiceSettings, theParametersAddressComesFromTheHostThenTheEnvironmentThenTheDefault) {
    platform::ServiceSettings::resetForTesting();
    {
        ScopedEnvironment unset("ORVID_PARAMS_URL", nullptr);
        EXPECT_EQ(platform::ServiceSettings::parametersUrl(),
                  platform::ServiceSettings::kDefaultParametersUrl);
    }
    ScopedEnvironment fromEnvironment("ORVID_PARAMS_URL", "http://127.0.0.1:9/get_parameters");
    EXPECT_EQ(platform::ServiceSettings::parametersUrl(), "http://127.0.0.1:9/get_parameters");
    EXPECT_TRUE(platform::ServiceSettings::setParametersUrl("https://host.example/get_parameters"));
    EXPECT_EQ(platform::ServiceSettings::parametersUrl(), "https://host.example/get_parameters");
    EXPECT_FALSE(platform::ServiceSettings::setParametersUrl("file:///etc/passwd"));
    EXPECT_EQ(platform::ServiceSettings::parametersUrl(), "https://host.example/get_parameters");
    platform::ServiceSettings::resetForTesting();
    {
        ScopedEnvironment badEnvironment("ORVID_PARAMS_URL", "file:///tmp/x");
        EXPECT_EQ(platform::ServiceSettings::parametersUrl(),
                  platform::ServiceSettings::kDefaultParametersUrl);
    }
    EXPECT_EQ(platform::ServiceSettings::parametersDeviceId(), "7c3e");
}
