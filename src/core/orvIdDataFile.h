#pragma once
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "core/DatabaseRecovery.h"

struct sqlite3;

namespace orvid {

// Owner of the one parameter database connection, its six tables and their writers. The
// connection lives in the Documents directory and is used from several threads: every writer,
// every query (through withConnection) and every transaction holds the one database mutex.
// Writers report nothing; a missing connection or a failed statement changes nothing.
//
// A file that is not a sound database (found at the open, by a transaction or by a query) is
// moved aside as NAME.corrupt-YYYYMMDDTHHMMSS and a new, empty database takes its place; one
// console line says so and where the old file went. A symbolic link in the database's place, or
// in its journal's, is moved aside the same way at the open and never followed.
class orvIdDataFile {
public:
    static constexpr const char* dbPath = "3f9d2c71a04be85e6c1f7a2d9b30e4c8";

    // How long a statement waits for a lock another connection holds before it fails as locked.
    // Once one statement has waited this long, the next ones fail at once until one gets
    // through, so a call running many statements against a held lock waits this long in all.
    static constexpr std::chrono::seconds kLockWait{5};

    static orvIdDataFile& shared();

    // The connection, or nullptr when the database could not be opened. Use it only inside
    // withConnection.
    sqlite3* db() const;

    // Runs the function with the connection (possibly nullptr) while holding the database mutex.
    void withConnection(const std::function<void(sqlite3*)>& body);

    // Runs the writers called by `body` as one transaction under the database mutex: other
    // threads see all of them or none. False (and everything rolled back) when there is no
    // connection or any statement failed. When the file turns out damaged it is moved aside and
    // `body` runs once more on the new database.
    bool runInTransaction(const std::function<void()>& body);

    // Why the last transaction failed, in words for the user ("the parameter database is locked
    // by another process ..."); empty after one that succeeded.
    std::string lastWriteProblem() const;

    // Why the stored parameters cannot be read now (no Documents directory, locked, cannot be
    // opened); nothing when they can, including when none are stored.
    std::optional<std::string> readProblem();

    // Tells the store how a query's statement ended; call it inside withConnection. A statement
    // that got through ends the current lock wait; a damaged file is moved aside afterwards.
    void noteResult(int resultCode);

    void InsertIntoSdkSetting(const std::string& timestamp, const std::string& UpgradeType,
                              const std::string& shouldIUpgrade, const std::string& defaultLanguage,
                              const std::string& get_parameters_url, const std::string& last_update,
                              const std::string& corners_color, const std::string& detected_face_color,
                              const std::string& detected_text_color, const std::string& text_color);
    void InsertIntoProduct(const std::string& idProduct, const std::string& api_url,
                           const std::string& log_img_url, const std::string& log_text_url,
                           const std::string& active_services, const std::string& active_language);
    void InsertIntoService(const std::string& idservices, const std::string& idproduct,
                           const std::string& active_checks, const std::string& active_neededFiles,
                           const std::string& serviceConfigs);
    void InsertIntoCheck(const std::string& idChecks, const std::string& idProduct_check,
                         const std::string& idService_check, const std::string& checkConfigs,
                         const std::string& neededFiles);
    void InsertIntoTxtService(const std::string& idTxtService, const std::string& idProduct_txtService,
                              const std::string& idService_txtSerivce, const std::string& langTxtService,
                              const std::string& txtService);
    void InsertIntoTxtCheck(const std::string& idTxtCheck, const std::string& idProduct_txtChecks,
                            const std::string& txtChecksNumber, const std::string& langTxtCheck,
                            const std::string& txtCheck);
    // Empties the six tables.
    void deleteData();

    // Tests only: closes the connection and opens the database again in the Documents
    // directory in force now.
    static void resetForTesting();

private:
    orvIdDataFile();
    void open();
    // The store never reads or writes through a symbolic link: a link among the database's names
    // is renamed aside as a foreign file is, and the file it names is left as it was. False when
    // one could not be moved.
    bool putLinksAside();
    sqlite3* connect();
    // The result of a quick integrity check: SQLITE_OK, SQLITE_BUSY or a damage code; `detail`
    // names the damage.
    int checkIntegrity(std::string& detail);
    // The first of the library's tables that the file holds with other columns (a file another
    // program, or another version, wrote), or "" when every one it holds is the library's.
    std::string tableOfAnotherShape();
    // Moves the damaged file aside and opens a new one; false when there is no usable connection.
    bool recover(const std::string& detail);
    void recoverIfDamaged();
    void createTable();
    void close();
    bool attemptTransaction(const std::function<void()>& body);
    int exec(const char* statement);
    // Prepares, binds, steps and finalizes one statement; false when any step failed.
    bool run(const char* statement, std::initializer_list<std::string> values = {});
    static int waitForLock(void* self, int attempts);

    mutable std::recursive_mutex mutex_;
    sqlite3* db_ = nullptr;
    std::string path_;
    std::optional<DatabaseRecovery::FileIdentity> identity_;
    // Why there is no connection.
    std::string openProblem_;
    bool tablesCreated_ = false;
    // The result code of damage a statement met, handled once the statement is done.
    int damageFound_ = 0;
    // When the current wait for another connection's lock began.
    std::optional<std::chrono::steady_clock::time_point> lockWaitStarted_;
    // The first failure of the running transaction; the writers after it do nothing.
    int transactionResult_ = 0;
    bool inTransaction_ = false;
    std::string lastWriteProblem_;
};

}  // namespace orvid
