// `orvid configure` and `orvid read` as a user meets a damaged or locked parameter database: a real
// process, a real database file, its own sandbox service.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/TemporaryFolder.h"

namespace {

using nlohmann::json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The name under which the database file sits in the Documents folder; aside copies add a suffix
// to this name.
constexpr const char* kDatabaseName = "3f9d2c71a04be85e6c1f7a2d9b30e4c8";
// The library's lock wait, and room for starting the program and its sandbox on a busy machine
// (over 10 s was seen there); still well under the 42-46 s that waiting per statement took.
constexpr auto kLockWait = 5s;
// Added to kLockWait, this gives a 30 s limit on how long a run may take.
constexpr auto kStartMargin = 25s;

using orvid::testing::ChildOutcome;
using orvid::testing::randomBytes;
using orvid::testing::readBytes;

// Runs `orvid ARGS` with its Documents directory in `documents`.
ChildOutcome orvid(const std::vector<std::string>& args, const fs::path& documents) {
    std::vector<std::string> argv = {std::string(ORVID_BINARY_DIR) + "/bin/orvid"};
    argv.insert(argv.end(), args.begin(), args.end());
    // ORVID_PARAMS_URL is removed so the test's environment cannot steer which address the child
    // asks.
    return orvid::testing::runChild(
        argv,
        orvid::testing::ChildOptions().set("ORVID_DOCUMENTS_DIR", documents).remove("ORVID_PARAMS_URL"));
}

// Counts newline characters, so a final line with no trailing newline is not counted.
long lineCount(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// A second process's write transaction, held by this test process until it ends.
class HeldLock {
public:
    // BEGIN EXCLUSIVE takes the lock immediately instead of at the first write, so the child finds
    // the database locked for as long as this object lives.
    explicit HeldLock(const fs::path& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db_);
    }
    // Commits the empty transaction and closes the connection; return codes are not checked on
    // this path.
    ~HeldLock() {
        sqlite3_exec(db_, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }

private:
    sqlite3* db_ = nullptr;
};

class DatabaseFaultsCommand : public ::testing::Test {
protected:
    // Every test starts from a database already stored by a successful sandbox configure.
    void SetUp() override {
        ASSERT_FALSE(documents.empty());
        const ChildOutcome first = orvid({"configure", "--sandbox", "--json"}, documents);
        ASSERT_EQ(first.exitStatus, 0) << first.err;
    }

    fs::path database() const { return documents / kDatabaseName; }

    // Matches the database name followed by .corrupt-, eight digits, T, six digits, and an
    // optional -N suffix.
    std::vector<fs::path> asideFiles() const {
        std::vector<fs::path> found;
        const std::regex name(std::string(kDatabaseName) + R"(\.corrupt-\d{8}T\d{6}(-\d+)?)");
        for (const auto& entry : fs::directory_iterator(documents))
            if (std::regex_match(entry.path().filename().string(), name)) found.push_back(entry.path());
        return found;
    }

    const orvid::testing::TemporaryFolder folder{"orvid-database-faults"};
    const fs::path documents = folder.path();
};

TEST_F(DatabaseFaultsCommand, ConfigureMovesADamagedDatabaseAsideSaysWhereAndConfiguresAgain) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
    };
    const Case cases[] = {
        {"random bytes",
         [](const fs::path& path) {
             // Truncates the file and fills it with 30000 random bytes, so no valid database
             // header is left.
             std::ofstream(path, std::ios::binary | std::ios::trunc) << randomBytes(30000, 7);
         }},
        {"a page in the middle overwritten",
         [](const fs::path& path) {
             std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
             // Rounds half the file size down to a multiple of 4096. For example, a 100000-byte
             // file gives 50000 / 4096 = 12 pages, so the overwrite starts at offset 49152.
             file.seekp(static_cast<std::streamoff>(fs::file_size(path) / 2 / 4096 * 4096));
             file << randomBytes(4096, 8);
         }},
        {"truncated", [](const fs::path& path) { fs::resize_file(path, fs::file_size(path) / 3); }},
    };
    for (const Case& damaged : cases) {
        SCOPED_TRACE(damaged.name);
        // Clears aside files left by earlier cases, so the single file expected below belongs to
        // this case; each case damages the database the previous case reconfigured.
        for (const auto& aside : asideFiles()) fs::remove(aside);
        damaged.damage(database());
        // Kept so the aside copy can be compared with it byte for byte.
        const std::string damagedBytes = readBytes(database());

        const ChildOutcome run = orvid({"configure", "--sandbox", "--json"}, documents);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_TRUE(json::parse(run.out)["configured"].get<bool>());
        EXPECT_EQ(json::parse(run.out)["documents"].size(), 14u);

        const auto aside = asideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readBytes(aside[0]), damagedBytes);
        // The sandbox's own line, then the one saying where the damaged file went.
        const std::string said = "was damaged";
        ASSERT_NE(run.err.find(said), std::string::npos) << run.err;
        // Exactly two lines, so nothing else was written to stderr.
        EXPECT_EQ(lineCount(run.err), 2) << run.err;
        EXPECT_NE(run.err.find("moved to " + aside[0].string()), std::string::npos) << run.err;
    }
}

TEST_F(DatabaseFaultsCommand, ConfigureOnALockedDatabaseSaysLockedWithCode507WithinTheWait) {
    // Captured so the test can show that the failed run changed nothing.
    const std::string before = readBytes(database());
    HeldLock lock(database());
    const ChildOutcome run = orvid({"configure", "--sandbox"}, documents);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("code 507"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("locked"), std::string::npos) << run.err;
    // Must finish within 30 s, which shows the child gave up after the library's lock wait rather
    // than waiting on each statement.
    EXPECT_LT(run.took, kLockWait + kStartMargin);
    // A locked database is not treated as damaged, so nothing is moved aside.
    EXPECT_TRUE(asideFiles().empty());
    EXPECT_EQ(readBytes(database()), before);
}

TEST_F(DatabaseFaultsCommand, ReadOnALockedDatabaseSaysSoInOneLineWithinTheWait) {
    const std::string picture = std::string(ORVID_SOURCE_DIR) + "/tests/data/faces/005_03.jpg";
    HeldLock lock(database());
    const ChildOutcome run = orvid({"read", "--type", "0102mar", picture}, documents);
    EXPECT_EQ(run.exitStatus, 1);
    // The whole report is a single line.
    EXPECT_EQ(lineCount(run.err), 1) << run.err;
    EXPECT_NE(run.err.find("orvid read: the stored configuration cannot be read"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("locked"), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_LT(run.took, kLockWait + kStartMargin);
}

}  // namespace
