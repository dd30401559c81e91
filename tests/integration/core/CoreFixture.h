#pragma once
// A fresh "process" per test: a temporary Documents directory with its own database, every
// singleton reset, and a sandbox service on a free loopback port that the library is aimed at.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "SandboxServer.h"
#include "orvid/OrvIdError.h"
#include "support/TemporaryFolder.h"

namespace orvid::testing {

struct LoadOutcome {
    bool completed = false;
    bool success = false;
    std::optional<OrvIdError> error;
    bool onCallerThread = false;
};

class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs loadAndConfigure and waits for its completion.
    LoadOutcome load(std::chrono::seconds timeout = std::chrono::seconds(20));
    // Steers the sandbox's parameters answer.
    void answerParameters(const nlohmann::json& behaviour);

    // Every row of the six tables, as read from the database file itself.
    std::map<std::string, std::vector<std::string>> storedRows() const;
    std::map<std::string, std::size_t> rowCounts() const;
    // The row counts a refill from this parameters answer must give.
    static std::map<std::string, std::size_t> expectedCounts(const nlohmann::json& answer);

    std::string databasePath() const;

    // Made with the fixture, removed after TearDown has stopped everything that writes there.
    TemporaryFolder folder_{"orvid-core"};
    const std::filesystem::path documents_ = folder_.path();
    sandbox::SandboxServer sandbox_;
};

}  // namespace orvid::testing
