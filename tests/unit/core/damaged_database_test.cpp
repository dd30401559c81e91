// The parameter database when the file is damaged or another process holds its lock: a damaged
// file is moved aside and a new one serves; a lock is waited for a bounded time, then reported.
#include <fstream>
#include <future>
#include <regex>
#include <thread>

#include "ParamsTestSupport.h"
#include "core/OrvIdConfigure.h"
#include "core/orvIdParams.h"
#include "support/FileBytes.h"

using namespace orvid;
using namespace std::chrono_literals;
using orvid::testing::FreshStore;
using orvid::testing::ParametersService;
using orvid::testing::randomBytes;
using orvid::testing::readBytes;
using orvid::testing::sampleAnswer;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Writes `bytes` at `offset` in place (the file keeps its inode), optionally cutting it there.
void overwrite(const fs::path& path, std::size_t offset, const std::string& bytes) {
    // Opening for both reading and writing without trunc keeps the file's other bytes and its
    // inode; the write replaces bytes from the offset on.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Another connection holding a write transaction until released.
class HeldLock {
public:
    // An exclusive transaction on a second connection; the tests expect both reads and writes from
    // the store to meet "locked" while it lasts.
    explicit HeldLock(const fs::path& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db_);
    }
    ~HeldLock() { release(); }
    // A null handle makes this safe to call twice: once explicitly, possibly from another thread,
    // and again from the destructor.
    void release() {
        if (!db_) return;
        sqlite3_exec(db_, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

// Replaces the whole store in one transaction, so the result tells whether the write committed.
// The timestamp is what getCurrentTimeStamp reads back.
bool storeTimestamp(const std::string& timestamp) {
    auto& file = orvIdDataFile::shared();
    return file.runInTransaction([&] {
        file.deleteData();
        file.InsertIntoSdkSetting(timestamp, "", "", "", "", "", "", "", "", "");
        file.InsertIntoProduct("01", "", "", "", "0102mar", "fra");
    });
}

class DamagedDatabase : public FreshStore {
protected:
    // The files beside the database that hold a damaged one.
    std::vector<fs::path> asideFiles() const {
        std::vector<fs::path> found;
        // Matches the database name followed by ".corrupt-", eight digits, "T", six digits and an
        // optional "-N" counter, the shape asideName produces.
        const std::regex name(std::string(orvIdDataFile::dbPath) + R"(\.corrupt-\d{8}T\d{6}(-\d+)?)");
        for (const auto& entry : fs::directory_iterator(documents_))
            if (std::regex_match(entry.path().filename().string(), name)) found.push_back(entry.path());
        return found;
    }

    // A database as a configured installation leaves it: several pages, one per table.
    void storeSomething() {
        ASSERT_TRUE(storeTimestamp("1"));
        // More than four 4096-byte pages, so the cases that overwrite the page at offset 3 * 4096
        // or cut the file in half hit stored content.
        ASSERT_GT(fs::file_size(databasePath()), 4u * 4096u);
    }
};

using LockedDatabase = DamagedDatabase;

}  // namespace

TEST_F(DamagedDatabase, aDamagedFileIsMovedAsideKeptWholeAndANewDatabaseServes) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
    };
    const Case cases[] = {
        {"random bytes",
         [](const fs::path& path) {
             // 20000 seeded random bytes replace the whole file, header included.
             std::ofstream(path, std::ios::binary | std::ios::trunc) << randomBytes(20000, 1);
         }},
        {"a page in the middle overwritten",
         [](const fs::path& path) { overwrite(path, 3 * 4096, randomBytes(4096, 2)); }},
        {"truncated to half", [](const fs::path& path) { fs::resize_file(path, fs::file_size(path) / 2); }},
        {"truncated inside its header", [](const fs::path& path) { fs::resize_file(path, 50); }},
        {"header overwritten", [](const fs::path& path) { overwrite(path, 0, randomBytes(100, 3)); }},
        // Sound as a file, but every statement on the table would fail at every run.
        {"a table of other columns",
         [](const fs::path& path) {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(db,
                                    "DROP TABLE products; CREATE TABLE products(idProduct TEXT, other TEXT);"
                                    "INSERT INTO products VALUES('01', 'x');",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(db);
         }},
    };
    for (const Case& damaged : cases) {
        SCOPED_TRACE(damaged.name);
        // The cases share one folder, so aside files from the previous case are removed first; the
        // single-file count below then belongs to this case.
        for (const auto& aside : asideFiles()) fs::remove(aside);
        restartProcess();
        storeSomething();
        // Closing the store first means the damage is done to a file no connection has open.
        orvIdDataFile::resetForTesting();  // the process ends; the file is damaged before the next one
        damaged.damage(databasePath());
        // The damaged bytes are taken before the restart, so the aside copy can be compared with
        // them byte for byte.
        const std::string damagedBytes = readBytes(databasePath());

        ::testing::internal::CaptureStderr();
        // The damage is found while the restarted store opens, and stderr is captured around just
        // that step.
        restartProcess();
        const std::string console = ::testing::internal::GetCapturedStderr();

        const auto aside = asideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readBytes(aside[0]), damagedBytes);
        // Exactly one console line, which must say "damaged" and name the aside path.
        EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << console;
        EXPECT_NE(console.find("damaged"), std::string::npos) << console;
        EXPECT_NE(console.find(aside[0].string()), std::string::npos) << console;

        EXPECT_EQ(orvIdDataFile::shared().readProblem(), std::nullopt);
        // A new empty store reads as eleven zeros, which differs from the ten zeros a read under a
        // held lock gives below.
        EXPECT_EQ(orvIdParams::shared().getCurrentTimeStamp(), "00000000000");  // empty, readable
        EXPECT_TRUE(storeTimestamp("2"));
        EXPECT_EQ(orvIdParams::shared().getCurrentTimeStamp(), "2");
        EXPECT_EQ(asideFiles().size(), 1u);
    }
}

// Neither a readable database nor a zero-length file counts as damaged; a zero-length file serves
// as a new database.
TEST_F(DamagedDatabase, aSoundOrEmptyFileIsNeverMovedAside) {
    storeSomething();
    restartProcess();
    EXPECT_EQ(orvIdParams::shared().getCurrentTimeStamp(), "1");

    fs::resize_file(databasePath(), 0);  // an empty file is a new database
    restartProcess();
    EXPECT_TRUE(storeTimestamp("3"));
    EXPECT_EQ(orvIdParams::shared().getCurrentTimeStamp(), "3");
    EXPECT_TRUE(asideFiles().empty());
}

TEST_F(DamagedDatabase, aFileDamagedWhileTheProcessRunsIsReplacedByTheNextWrite) {
    storeSomething();
    // Overwriting the first 8192 bytes, header included, with the connection still open: the next
    // write must notice it without a restart.
    overwrite(databasePath(), 0, randomBytes(8192, 4));
    const std::string damagedBytes = readBytes(databasePath());

    EXPECT_TRUE(storeTimestamp("5"));
    EXPECT_EQ(orvIdParams::shared().getCurrentTimeStamp(), "5");
    const auto aside = asideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readBytes(aside[0]), damagedBytes);
}

// Two damaged files moved aside in the same second must not overwrite one another.
TEST_F(DamagedDatabase, aSecondDamagedFileInTheSameSecondGetsANameOfItsOwn) {
    const std::string path = (documents_ / "another.db").string();
    const auto when = std::chrono::system_clock::now();
    // With no counter the name ends at the six time digits; counter 2 appends "-2" to the same
    // name.
    const std::string first = DatabaseRecovery::asideName(path, when);
    EXPECT_TRUE(std::regex_match(first, std::regex(".*\\.corrupt-\\d{8}T\\d{6}")));
    EXPECT_EQ(DatabaseRecovery::asideName(path, when, 2), first + "-2");

    std::string problem;
    std::vector<std::string> moved;
    // Each pass recreates the file and its journal, so the second move happens within the same
    // second as the first and needs a name of its own.
    for (const char* content : {"first", "second"}) {
        std::ofstream(path, std::ios::binary) << content;
        std::ofstream(path + "-journal", std::ios::binary) << content << " journal";
        const auto aside = DatabaseRecovery::moveAside(path, problem);
        ASSERT_TRUE(aside) << problem;
        moved.push_back(*aside);
    }
    ASSERT_NE(moved[0], moved[1]);
    EXPECT_EQ(readBytes(moved[0]), "first");
    EXPECT_EQ(readBytes(moved[1]), "second");
    // The journal is renamed with its database under the same aside name plus "-journal", and
    // neither old name remains.
    EXPECT_EQ(readBytes(moved[1] + "-journal"), "second journal");  // the journal goes with its file
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(path + "-journal"));
}

// A link planted in the database's place, or in its journal's, would make the library write into
// the file it names: the link is moved aside as a foreign file is, and that file is never touched.
TEST_F(DamagedDatabase, aSymbolicLinkAmongTheDatabaseNamesIsMovedAsideAndWhatItNamesIsLeftAsItWas) {
    // The foreign database lives outside documents_, so clearing documents_ never removes it and
    // the folder listing below sees only the store's own names.
    const fs::path elsewhere = documents_.string() + "-elsewhere";
    const fs::path foreign = elsewhere / "theirs.db";
    struct Case {
        const char* name;
        const char* suffix;  // the linked name: the database's own, or a journal's
        bool dangling;       // the link names a file that does not exist
    };
    const Case cases[] = {
        {"the database is a link to another database", "", false},
        {"the database is a dangling link", "", true},
        {"its journal is a link to another database", "-journal", false},
        {"its write-ahead log is a link to another database", "-wal", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store is closed before its folder is deleted, so no connection stays on a removed
        // file.
        orvIdDataFile::resetForTesting();
        fs::remove_all(documents_);
        fs::remove_all(elsewhere);
        fs::create_directories(elsewhere);
        restartProcess();
        storeSomething();
        orvIdDataFile::resetForTesting();
        // In the dangling case no foreign file is made, so the link names nothing.
        if (!c.dangling) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(foreign.c_str(), &db), SQLITE_OK);
            sqlite3_exec(db, "CREATE TABLE theirs(x); INSERT INTO theirs VALUES('kept');", nullptr, nullptr,
                         nullptr);
            sqlite3_close(db);
        }
        const std::string foreignBytes = c.dangling ? "" : readBytes(foreign);
        const fs::path link = databasePath().string() + c.suffix;
        const bool databaseLinked = std::string(c.suffix).empty();
        // When the database name itself becomes the link, the real file is removed first; journal
        // and log links sit beside the kept database.
        if (databaseLinked) fs::remove(databasePath());
        fs::create_symlink(foreign, link);

        ::testing::internal::CaptureStderr();
        restartProcess();
        const std::string console = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << console;
        EXPECT_NE(console.find("symbolic link"), std::string::npos) << console;

        // The link itself was renamed; nothing else in the folder is a link.
        std::vector<fs::path> links;
        for (const auto& entry : fs::directory_iterator(documents_))
            if (entry.is_symlink()) links.push_back(entry.path());
        ASSERT_EQ(links.size(), 1u);
        // rfind with start 0 is a prefix test: the renamed link's name must start with the linked
        // name plus ".corrupt-".
        EXPECT_EQ(links[0].filename().string().rfind(link.filename().string() + ".corrupt-", 0), 0u)
            << links[0];
        // The renamed link still names the same target: it was moved, not rewritten or followed.
        EXPECT_EQ(fs::read_symlink(links[0]), foreign);
        EXPECT_NE(console.find(links[0].string()), std::string::npos) << console;

        // A new database in the link's place, or the stored one kept beside a moved journal link.
        EXPECT_EQ(orvIdParams::shared().getCurrentTimeStamp(), databaseLinked ? "00000000000" : "1");
        EXPECT_TRUE(storeTimestamp("2"));
        EXPECT_EQ(orvIdParams::shared().getCurrentTimeStamp(), "2");
        // symlink_status does not follow links, so this passes only if a real file now stands at
        // the database name.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(databasePath())));
        if (c.dangling) EXPECT_FALSE(fs::exists(foreign));
        else EXPECT_TRUE(readBytes(foreign) == foreignBytes) << "the linked database was written";
    }
    fs::remove_all(elsewhere);
}

// A link in the folder's path is not treated as a link at the database name: nothing is moved
// aside and writes succeed.
TEST_F(DamagedDatabase, aDocumentsFolderReachedThroughALinkServesAsItself) {
    const fs::path linkedFolder = documents_.string() + "-link";
    fs::create_directories(documents_);
    fs::create_symlink(documents_, linkedFolder);
    useDocuments(linkedFolder);
    restartProcess();
    EXPECT_TRUE(storeTimestamp("7"));
    EXPECT_EQ(orvIdParams::shared().getCurrentTimeStamp(), "7");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(databasePath())));
    EXPECT_TRUE(asideFiles().empty());
    fs::remove(linkedFolder);
}

// One failed write waits about kLockWait, with 100 ms allowed early and 3 s late, then reports a
// problem that says "locked".
TEST_F(LockedDatabase, aHeldLockIsWaitedForThenReportedAndLaterStatementsFailAtOnce) {
    storeSomething();
    HeldLock lock(databasePath());

    auto started = Clock::now();
    EXPECT_FALSE(storeTimestamp("2"));
    const auto waited = Clock::now() - started;
    EXPECT_GE(waited, orvIdDataFile::kLockWait - 100ms);
    EXPECT_LT(waited, orvIdDataFile::kLockWait + 3s);
    EXPECT_NE(orvIdDataFile::shared().lastWriteProblem().find("locked"), std::string::npos)
        << orvIdDataFile::shared().lastWriteProblem();

    // The lock is still held: reads and writes fail without waiting again.
    started = Clock::now();
    const auto problem = orvIdDataFile::shared().readProblem();
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("locked"), std::string::npos) << *problem;
    // A read under the lock gives ten zeros, not the stored "1" and not an empty store's eleven
    // zeros.
    EXPECT_EQ(orvIdParams::shared().getCurrentTimeStamp(), "0000000000");
    EXPECT_FALSE(storeTimestamp("3"));
    EXPECT_LT(Clock::now() - started, 1s);
    EXPECT_TRUE(asideFiles().empty());

    lock.release();
    // After release the problem clears and the stored "1" is read again, so the locked file was
    // kept in place.
    EXPECT_EQ(orvIdDataFile::shared().readProblem(), std::nullopt);
    EXPECT_EQ(orvIdParams::shared().getCurrentTimeStamp(), "1");
    EXPECT_TRUE(storeTimestamp("4"));
    EXPECT_EQ(orvIdParams::shared().getCurrentTimeStamp(), "4");
}

TEST_F(LockedDatabase, aLockReleasedWithinTheWaitLetsTheWriteThrough) {
    storeSomething();
    auto lock = std::make_unique<HeldLock>(databasePath());
    // The lock is released at 300 ms, well within kLockWait, while the write below is waiting.
    std::thread releaser([&] {
        std::this_thread::sleep_for(300ms);
        lock->release();
    });
    const auto started = Clock::now();
    EXPECT_TRUE(storeTimestamp("2"));
    // At least 250 ms shows the write waited for the release instead of failing at once.
    EXPECT_GE(Clock::now() - started, 250ms);
    releaser.join();
    EXPECT_EQ(orvIdParams::shared().getCurrentTimeStamp(), "2");
}

TEST_F(LockedDatabase, aProcessStartingOnALockedFileWaitsOnceAndDoesNotMoveItAside) {
    storeSomething();
    HeldLock lock(databasePath());
    const auto started = Clock::now();
    // Both the open's check and the first settings read meet the lock, yet the total stays under
    // one kLockWait plus 3 s, so the wait happens once.
    restartProcess();  // the open's check and the settings' first read
    const auto problem = orvIdDataFile::shared().readProblem();
    EXPECT_LT(Clock::now() - started, orvIdDataFile::kLockWait + 3s);
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("locked"), std::string::npos) << *problem;
    // A locked file is not damaged, so nothing is moved aside.
    EXPECT_TRUE(asideFiles().empty());

    lock.release();
    EXPECT_EQ(orvIdParams::shared().getCurrentTimeStamp(), "1");
}

// The loading of a configuration: the flag follows the store, and a 507 names its cause.
class StoringTheConfiguration : public DamagedDatabase {
protected:
    // The parameters requests go to the local service; SdkSetting is reset after the address is
    // set.
    void SetUp() override {
        DamagedDatabase::SetUp();
        platform::ServiceSettings::setParametersUrl(service.url());
        SdkSetting::resetForTesting();
    }

    // Turns the callback into a blocking call: waits up to 30 s for the result, then for every
    // transfer, so nothing is still running when the test reads the store.
    std::pair<bool, std::optional<OrvIdError>> load() {
        std::promise<std::pair<bool, std::optional<OrvIdError>>> promise;
        auto future = promise.get_future();
        OrvIdConfigure::shared().loadAndConfigure([&](bool success, std::optional<OrvIdError> error) {
            promise.set_value({success, std::move(error)});
        });
        EXPECT_EQ(future.wait_for(30s), std::future_status::ready);
        http::waitForAll();
        return future.get();
    }

    ParametersService service;
};

// getConf hands over the configuration before the flag is set; only loadAndConfigure sets it,
// after storing.
TEST_F(StoringTheConfiguration, aNewConfigurationHandedOverHasNotSetTheFlagYet) {
    service.answer(sampleAnswer(11));
    std::promise<bool> flagAtHandOver;
    OrvIdConf::shared().getConf(
        [&](bool success, std::optional<nlohmann::json> configuration, std::optional<OrvIdError>) {
            EXPECT_TRUE(success);
            EXPECT_TRUE(configuration);
            flagAtHandOver.set_value(OrvIdConf::shared().configDidLoaded());
        });
    auto future = flagAtHandOver.get_future();
    ASSERT_EQ(future.wait_for(20s), std::future_status::ready);
    http::waitForAll();
    EXPECT_FALSE(future.get());

    EXPECT_TRUE(load().first);
    EXPECT_TRUE(OrvIdConf::shared().configDidLoaded());
}

// A second load under a held lock fails with 507 whose label says "locked", leaves the flag false
// and keeps timestamp 11 from the first load.
TEST_F(StoringTheConfiguration, aLockedDatabaseFailsWith507SayingLockedAndKeepsTheStoredParameters) {
    service.answer(sampleAnswer(11));
    ASSERT_TRUE(load().first);
    service.answer(sampleAnswer(12));

    HeldLock lock(databasePath());
    const auto started = Clock::now();
    const auto [success, error] = load();
    EXPECT_LT(Clock::now() - started, orvIdDataFile::kLockWait + 5s);
    EXPECT_FALSE(success);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 507);
    EXPECT_EQ(error->userInfo.at("status_code"), "507");
    EXPECT_NE(error->userInfo.at("status_label").find("locked"), std::string::npos)
        << error->userInfo.at("status_label");
    EXPECT_FALSE(OrvIdConf::shared().configDidLoaded());

    lock.release();
    EXPECT_EQ(orvIdParams::shared().getCurrentTimeStamp(), "11");
}

TEST_F(StoringTheConfiguration, aDamagedDatabaseIsReplacedAndTheConfigurationStored) {
    service.answer(sampleAnswer(11));
    ASSERT_TRUE(load().first);
    // The store is closed before the file is overwritten, and the restart then finds it damaged.
    orvIdDataFile::resetForTesting();
    std::ofstream(databasePath(), std::ios::binary | std::ios::trunc) << randomBytes(9000, 5);
    restartProcess();
    // The restart resets the process-wide settings, so the service address and SdkSetting are set
    // again.
    platform::ServiceSettings::setParametersUrl(service.url());
    SdkSetting::resetForTesting();

    EXPECT_TRUE(load().first);
    EXPECT_TRUE(OrvIdConf::shared().configDidLoaded());
    EXPECT_EQ(orvIdParams::shared().getCurrentTimeStamp(), "11");
    // The request went out with the empty store's eleven-zero timestamp, so the configuration is
    // fetched in full instead of being compared with the lost one.
    EXPECT_EQ(service.requests().back().params.find("timestamp")->second, "00000000000");
    EXPECT_EQ(asideFiles().size(), 1u);
}
