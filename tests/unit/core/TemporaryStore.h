#pragma once
// A parameter database in a fresh temporary Documents directory, with the process-wide settings
// as a new process would find them, and helpers to store the products a test needs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/OrvIdConf.h"
#include "core/OrvIdSession.h"
#include "core/SdkSetting.h"
#include "core/orvIdDataFile.h"
#include "platform/net/HttpClient.h"

namespace orvid::store {

class TemporaryStore : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        documents_ = std::filesystem::temp_directory_path() /
                     ("orvid-results-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(documents_);
        setenv("ORVID_DOCUMENTS_DIR", documents_.c_str(), 1);
        orvIdDataFile::resetForTesting();
        SdkSetting::resetForTesting();
        OrvIdConf::resetForTesting();
        OrvIdSession::resetForTesting();
    }
    void TearDown() override {
        http::waitForAll();
        std::filesystem::remove_all(documents_);
    }

    // A product row: its active services and languages joined with "-", as the store keeps lists.
    static void storeProduct(const std::string& product, const std::string& services,
                             const std::string& languages, const std::string& logTextUrl = "") {
        orvIdDataFile::shared().InsertIntoProduct(product, "", "", logTextUrl, services, languages);
    }

    std::filesystem::path documents_;
};

}  // namespace orvid::store
