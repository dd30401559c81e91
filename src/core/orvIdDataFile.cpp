/*
 * Keeps the single SQLite connection to the parameter database in the Documents directory,
 * together with the six tables the library writes. open resolves the path, moves symbolic links
 * aside, connects without following links, and checks the file's integrity and table columns; a
 * damaged or foreign file is replaced through recover before the tables are created. Writers go
 * through run, which binds values and records the first failure of a running transaction;
 * runInTransaction wraps them in BEGIN IMMEDIATE and COMMIT, and tries once more on a new file
 * after damage. A recursive mutex guards all state, so methods may call one another while already
 * holding it.
 */
#include "core/orvIdDataFile.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/base/Console.h"
#include "platform/base/Documents.h"

namespace orvid {

namespace {

// shapeOf parses these statements, so each must keep the exact prefix and list one "name TYPE" per
// column, separated by commas. Their order is the order tables are created and checked.
constexpr const char* kCreateStatements[] = {
    "CREATE TABLE IF NOT EXISTS SdkSetting(timestamp TEXT,UpgradeType TEXT,shouldIUpgrade "
    "TEXT,defaultLanguage "
    "TEXT,get_parameters_url TEXT,last_update TEXT,corners_color TEXT,detected_face_color "
    "TEXT,detected_text_color "
    "TEXT,text_color TEXT);",
    "CREATE TABLE IF NOT EXISTS products(idProduct TEXT,api_url TEXT,log_img_url TEXT,log_text_url TEXT,"
    "active_services TEXT,active_language TEXT);",
    "CREATE TABLE IF NOT EXISTS services(idservices TEXT, idProduct TEXT, active_checks TEXT, "
    "active_neededFiles "
    "TEXT, serviceConfigs TEXT);",
    "CREATE TABLE IF NOT EXISTS Checks(idChecks TEXT, idService_check TEXT, idProduct_check TEXT, "
    "checkConfigs "
    "TEXT, neededFiles TEXT);",
    "CREATE TABLE IF NOT EXISTS textService(idTxtService TEXT,idProduct_txtService TEXT,idService_txtSerivce "
    "TEXT,langTxtService TEXT,txtService TEXT);",
    "CREATE TABLE IF NOT EXISTS textChecks(idTxtCheck TEXT,idProduct_txtChecks TEXT,idCheckNumber TEXT,"
    "langTxtCheck TEXT,txtCheck TEXT);",
};

// deleteData runs these one by one; outside a transaction, one failing does not stop the rest.
constexpr const char* kDeleteStatements[] = {
    "DELETE FROM products;",    "DELETE FROM services;",   "DELETE FROM Checks;",
    "DELETE FROM textService;", "DELETE FROM textChecks;", "DELETE FROM SdkSetting;",
};

// A table's name and its columns' names, as its create statement gives them.
struct TableShape {
    std::string name;
    std::vector<std::string> columns;
};

// For "...Checks(idChecks TEXT, idService_check TEXT, ...)", the name is the text between the
// prefix and '(', and each column is the first word after '(' or a comma.
TableShape shapeOf(const std::string& createStatement) {
    const std::string prefix = "CREATE TABLE IF NOT EXISTS ";
    const std::size_t open = createStatement.find('('), close = createStatement.rfind(')');
    TableShape shape{createStatement.substr(prefix.size(), open - prefix.size()), {}};
    std::string column;
    bool inName = true;
    // The closing parenthesis is included so that it pushes the last column.
    for (std::size_t i = open + 1; i <= close; ++i) {
        const char c = createStatement[i];
        if (c == ',' || c == ')') {
            shape.columns.push_back(column);
            column.clear();
            inName = true;
        } else if (c == ' ') {
            // In ", idProduct TEXT", the space after the comma keeps inName true because column is
            // still empty. The space after "idProduct" turns it false, so "TEXT" is skipped.
            inName = column.empty();  // a column's name ends at the space before its type
        } else if (inName) {
            column += c;
        }
    }
    return shape;
}

// A value is stored up to its first NUL character, as a C string would be.
std::string upToNul(const std::string& value) { return value.substr(0, value.find('\0')); }

// This is the pause between busy-handler retries; the last pause is shortened so the total wait
// does not exceed kLockWait.
constexpr std::chrono::milliseconds kLockPoll{20};

bool isLockFailure(int resultCode) {
    // Extended result codes carry the primary code in the low byte, so variants such as
    // SQLITE_BUSY_SNAPSHOT also count as lock failures.
    const int primary = resultCode & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// A failed statement's cause, in the user's words.
std::string describeFailure(int resultCode) {
    switch (resultCode & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "the parameter database is locked by another process (waited " +
                   std::to_string(orvIdDataFile::kLockWait.count()) + " s)";
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH: return "the parameter database is not writable";
        case SQLITE_CANTOPEN: return "the parameter database cannot be opened";
        case SQLITE_FULL: return "the disk is full";
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return "the parameter database is damaged";
        case SQLITE_IOERR: return "the parameter database could not be written (input/output error)";
        // For codes not listed above, SQLite's own English text is used.
        default: return std::string("the parameter database failed: ") + sqlite3_errstr(resultCode);
    }
}

// Steps a statement to its end; SQLITE_OK when every step succeeded.
int stepToEnd(sqlite3* db, const char* statement) {
    sqlite3_stmt* prepared = nullptr;
    int result = sqlite3_prepare_v2(db, statement, -1, &prepared, nullptr);
    while (result == SQLITE_OK && (result = sqlite3_step(prepared)) == SQLITE_ROW) result = SQLITE_OK;
    sqlite3_finalize(prepared);
    // DONE is mapped to SQLITE_OK so callers compare against a single success code.
    return result == SQLITE_DONE ? SQLITE_OK : result;
}

}  // namespace

// The mutex is taken because open and its helpers expect it held. A failed open leaves db_ null
// and openProblem_ set.
orvIdDataFile::orvIdDataFile() {
    std::lock_guard lock(mutex_);
    open();
}

orvIdDataFile& orvIdDataFile::shared() {
    // The instance is created once and never deleted, so it and its connection live until the
    // process ends.
    static orvIdDataFile* file = new orvIdDataFile();
    return *file;
}

sqlite3* orvIdDataFile::db() const {
    // The lock covers only this read; recover can close and replace db_ right afterwards.
    std::lock_guard lock(mutex_);
    return db_;
}

void orvIdDataFile::withConnection(const std::function<void(sqlite3*)>& body) {
    std::lock_guard lock(mutex_);
    // Tables are created here if an earlier attempt failed, for example while another process held
    // the lock.
    if (db_ && !tablesCreated_) createTable();
    body(db_);
    // Damage reported through noteResult during body is handled here, still under the lock: the
    // file is moved aside and reopened.
    recoverIfDamaged();
}

void orvIdDataFile::open() {
    // State from any earlier connection is cleared so that resetForTesting starts fresh.
    lockWaitStarted_.reset();
    damageFound_ = SQLITE_OK;
    std::string why;
    const std::string directory = platform::documentsDirectory(&why);
    if (directory.empty()) {
        openProblem_ = "there is no Documents directory to keep the parameter database in: " + why;
        consoleLog("OrvId: " + openProblem_);
        return;
    }
    // The database is opened without following links, which SQLite checks on every part of the
    // path: the folder's own links are the user's choice and are resolved first.
    std::error_code unresolved;
    // If canonical fails, for example because the directory is missing, the directory is used as
    // given.
    const std::filesystem::path folder = std::filesystem::canonical(directory, unresolved);
    path_ = ((unresolved ? std::filesystem::path(directory) : folder) / dbPath).string();
    // Links are moved aside first, because the no-follow open would otherwise fail on them.
    if (!putLinksAside()) return;
    db_ = connect();
    if (!db_) return;
    std::string detail;
    // Only a damage code triggers recovery; SQLITE_BUSY from the check leaves the file in place
    // and the open goes on.
    if (DatabaseRecovery::isDamage(checkIntegrity(detail)) && !recover(detail)) return;
    // Statements on a table of other columns would fail the same way at every run: such a file is
    // put aside as a damaged one is.
    if (const std::string table = tableOfAnotherShape();
        !table.empty() && !recover("its table " + table + " has other columns than the library's"))
        return;
    // Also reached on a sound, empty or new file; missing tables are created here.
    createTable();
}

bool orvIdDataFile::putLinksAside() {
    constexpr int kNames = 4;  // the database and its -journal, -wal and -shm files
    // symbolicLinkAmong is asked again on each pass, so each pass moves the next remaining link,
    // four at most.
    for (int moved = 0; moved < kNames; ++moved) {
        const auto link = DatabaseRecovery::symbolicLinkAmong(path_);
        if (!link) return true;
        std::string problem;
        const auto aside = DatabaseRecovery::moveAside(*link, problem);
        if (!aside) {
            openProblem_ = "the parameter database's name " + *link +
                           " is a symbolic link and could not be moved aside: " + problem;
            consoleLog("OrvId: " + openProblem_);
            return false;
        }
        consoleLog("OrvId: the parameter database's name " + *link +
                   " was a symbolic link; the link was moved to " + *aside +
                   " and the file it names left as it was");
    }
    // Succeeds only when no link remains, including one that appeared during the loop.
    return !DatabaseRecovery::symbolicLinkAmong(path_);
}

sqlite3* orvIdDataFile::connect() {
    sqlite3* handle = nullptr;
    // Never through a link, even one planted after the names were looked at.
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW;
    const int result = sqlite3_open_v2(path_.c_str(), &handle, flags, nullptr);
    if (result != SQLITE_OK) {
        // The extended code tells a link apart from other open failures.
        const bool link = handle && sqlite3_extended_errcode(handle) == SQLITE_CANTOPEN_SYMLINK;
        openProblem_ = std::string("the parameter database cannot be opened: ") +
                       (link ? "its name is a symbolic link" : sqlite3_errstr(result));
        consoleLog("OrvId: " + openProblem_);
        sqlite3_close(handle);  // a failed open may still have allocated a handle
        return nullptr;
    }
    openProblem_.clear();
    // The identity is recorded so that recover can tell whether the file at path_ is still the one
    // opened.
    identity_ = DatabaseRecovery::identityOf(path_);
    // A new connection may face a new file, so its tables must be created again.
    tablesCreated_ = false;
    // The busy handler receives this object; the singleton is never destroyed, so the pointer
    // stays valid.
    sqlite3_busy_handler(handle, &orvIdDataFile::waitForLock, this);
    return handle;
}

int orvIdDataFile::checkIntegrity(std::string& detail) {
    sqlite3_stmt* prepared = nullptr;
    // quick_check(1) reports at most one problem; its first row reads "ok" when the file is sound.
    int result = sqlite3_prepare_v2(db_, "PRAGMA quick_check(1);", -1, &prepared, nullptr);
    if (result == SQLITE_OK) {
        result = sqlite3_step(prepared);
        if (result == SQLITE_ROW) {
            const unsigned char* verdict = sqlite3_column_text(prepared, 0);
            detail = verdict ? reinterpret_cast<const char*>(verdict) : "";
            // Any other verdict counts as corruption, and its text is kept in detail for the
            // console line.
            result = detail == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
        }
    }
    sqlite3_finalize(prepared);
    const bool damageUnnamed = detail.empty() || detail == "ok";
    // When SQLite itself failed with a damage code and gave no verdict, detail takes SQLite's
    // error text instead.
    if (DatabaseRecovery::isDamage(result) && damageUnnamed) detail = sqlite3_errstr(result);
    noteResult(result);
    // noteResult would have recorded the damage for recoverIfDamaged; it is cleared because open
    // acts on the returned code directly.
    damageFound_ = SQLITE_OK;  // handled by the caller
    return result;
}

std::string orvIdDataFile::tableOfAnotherShape() {
    for (const char* statement : kCreateStatements) {
        const TableShape expected = shapeOf(statement);
        sqlite3_stmt* prepared = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT name FROM pragma_table_info(?1) ORDER BY cid;", -1, &prepared,
                               nullptr) != SQLITE_OK) {
            sqlite3_finalize(prepared);
            // A failed prepare reports no foreign table, so the open goes on.
            return {};
        }
        sqlite3_bind_text(prepared, 1, expected.name.c_str(), -1, SQLITE_TRANSIENT);
        std::vector<std::string> columns;
        while (sqlite3_step(prepared) == SQLITE_ROW) {
            const unsigned char* name = sqlite3_column_text(prepared, 0);
            columns.emplace_back(name ? reinterpret_cast<const char*>(name) : "");
        }
        sqlite3_finalize(prepared);
        // ORDER BY cid lists columns in declaration order, as shapeOf does, so an extra, missing
        // or reordered column counts as another shape.
        if (!columns.empty() && columns != expected.columns) return expected.name;
    }
    return {};
}

bool orvIdDataFile::recover(const std::string& detail) {
    // The handle is closed before the file is renamed.
    close();
    const auto current = DatabaseRecovery::identityOf(path_);
    // Another process may have moved the damaged file aside already: its new file is kept.
    if (current && current == identity_) {
        std::string problem;
        const auto aside = DatabaseRecovery::moveAside(path_, problem);
        if (!aside) {
            openProblem_ =
                "the parameter database is damaged (" + detail + ") and could not be moved aside: " + problem;
            consoleLog("OrvId: " + openProblem_);
            return false;
        }
        consoleLog("OrvId: the parameter database " + path_ + " was damaged (" + detail +
                   "); it was moved to " + *aside + " and a new one was created");
    }
    db_ = connect();
    if (db_) createTable();
    return db_ != nullptr;
}

void orvIdDataFile::recoverIfDamaged() {
    // The code is copied and cleared before recovering, so the same damage is not handled twice.
    const int damage = damageFound_;
    damageFound_ = SQLITE_OK;
    if (damage != SQLITE_OK && db_) recover(sqlite3_errstr(damage));
}

void orvIdDataFile::noteResult(int resultCode) {
    std::lock_guard lock(mutex_);
    // A success or any other non-lock result ends the wait, so the next busy call starts a fresh
    // kLockWait. A run of lock failures keeps the old start, which is why later statements fail at
    // once.
    if (!isLockFailure(resultCode)) lockWaitStarted_.reset();
    if (DatabaseRecovery::isDamage(resultCode)) damageFound_ = resultCode;
}

// Returning 0 tells SQLite to stop retrying and fail with SQLITE_BUSY; returning 1 makes it try
// again.
int orvIdDataFile::waitForLock(void* self, int) {
    // Runs inside a statement, on the thread that holds the database mutex.
    auto& file = *static_cast<orvIdDataFile*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (!file.lockWaitStarted_) file.lockWaitStarted_ = now;
    const auto waited = now - *file.lockWaitStarted_;
    if (waited >= kLockWait) return 0;
    // With 4.99 s already waited, it sleeps 10 ms rather than 20; the next call sees 5 s and
    // returns 0.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kLockPoll, kLockWait - waited));
    return 1;
}

void orvIdDataFile::createTable() {
    std::lock_guard lock(mutex_);
    bool created = true;
    // run is evaluated first, so every statement runs even after a failure; tablesCreated_ becomes
    // true only when all succeed.
    for (const char* statement : kCreateStatements) created = run(statement) && created;
    tablesCreated_ = created;
}

int orvIdDataFile::exec(const char* statement) {
    // Used for statements without values: BEGIN, COMMIT and ROLLBACK.
    const int result = sqlite3_exec(db_, statement, nullptr, nullptr, nullptr);
    noteResult(result);
    return result;
}

bool orvIdDataFile::run(const char* statement, std::initializer_list<std::string> values) {
    std::lock_guard lock(mutex_);
    // After a failure SQLite may have rolled the transaction back already: a statement run then
    // would commit on its own.
    if (inTransaction_ && transactionResult_ != SQLITE_OK) return false;
    if (!db_) {
        // Only the first cause is kept; a missing connection is recorded as misuse only when
        // nothing failed before it.
        if (transactionResult_ == SQLITE_OK) transactionResult_ = SQLITE_MISUSE;
        return false;
    }
    sqlite3_stmt* prepared = nullptr;
    int result = sqlite3_prepare_v2(db_, statement, -1, &prepared, nullptr);
    int position = 1;
    for (auto value = values.begin(); result == SQLITE_OK && value != values.end(); ++value) {
        // "ab\0c" is stored as "ab"; the explicit size then matches the truncated text.
        const std::string stored = upToNul(*value);
        // Parameters are numbered from 1. SQLITE_TRANSIENT makes SQLite copy the text, because
        // stored dies at the end of the iteration.
        result = sqlite3_bind_text(prepared, position++, stored.c_str(), static_cast<int>(stored.size()),
                                   SQLITE_TRANSIENT);
    }
    // Writer statements return no rows, so SQLITE_DONE is the only success.
    if (result == SQLITE_OK) result = sqlite3_step(prepared);
    sqlite3_finalize(prepared);
    noteResult(result);
    if (result == SQLITE_DONE) return true;
    // The failure is recorded even outside a transaction; attemptTransaction resets it before each
    // attempt.
    if (transactionResult_ == SQLITE_OK) transactionResult_ = result;
    return false;
}

bool orvIdDataFile::runInTransaction(const std::function<void()>& body) {
    std::lock_guard lock(mutex_);
    if (attemptTransaction(body)) return true;
    // Only damage justifies a second attempt; a lock or a full disk returns false with
    // lastWriteProblem_ already set by describeFailure.
    if (!DatabaseRecovery::isDamage(transactionResult_)) return false;
    // Cleared so a later recoverIfDamaged, as in withConnection, does not move the new file aside
    // again.
    damageFound_ = SQLITE_OK;
    if (!recover(sqlite3_errstr(transactionResult_))) {
        // recover has put its reason in openProblem_.
        lastWriteProblem_ = openProblem_;
        return false;
    }
    // body runs again from the start, writing everything into the new, empty database.
    return attemptTransaction(body);
}

bool orvIdDataFile::attemptTransaction(const std::function<void()>& body) {
    lastWriteProblem_.clear();
    transactionResult_ = SQLITE_OK;
    if (!db_) {
        lastWriteProblem_ = openProblem_.empty() ? "the parameter database is not open" : openProblem_;
        return false;
    }
    // Tables are retried here, because inserts into a missing table would fail.
    if (!tablesCreated_) createTable();
    // IMMEDIATE takes the write lock up front, so a held lock fails here after the busy wait,
    // before body runs.
    transactionResult_ = exec("BEGIN IMMEDIATE;");
    if (transactionResult_ != SQLITE_OK) {
        lastWriteProblem_ = describeFailure(transactionResult_);
        return false;
    }
    // While set, run does nothing after the transaction's first failure.
    inTransaction_ = true;
    body();
    inTransaction_ = false;
    // Nothing is committed unless the transaction is still the one begun above.
    if (transactionResult_ == SQLITE_OK && (!db_ || sqlite3_get_autocommit(db_)))
        transactionResult_ = SQLITE_ABORT;
    if (transactionResult_ == SQLITE_OK) {
        transactionResult_ = exec("COMMIT;");
        if (transactionResult_ == SQLITE_OK) return true;
    }
    // A rollback is issued only while a transaction is still open; after SQLite's own rollback,
    // autocommit is back on.
    if (db_ && !sqlite3_get_autocommit(db_)) exec("ROLLBACK;");
    // Reports the first failure, or SQLITE_ABORT when the transaction ended on its own.
    lastWriteProblem_ = describeFailure(transactionResult_);
    return false;
}

std::string orvIdDataFile::lastWriteProblem() const {
    std::lock_guard lock(mutex_);
    return lastWriteProblem_;
}

std::optional<std::string> orvIdDataFile::readProblem() {
    std::lock_guard lock(mutex_);
    if (db_ && !tablesCreated_) createTable();
    if (!db_) return openProblem_.empty() ? "the parameter database is not open" : openProblem_;
    // Counting the SdkSetting rows reads the file, so locks and damage show up even when no rows
    // are stored.
    int result = stepToEnd(db_, "SELECT count(*) FROM SdkSetting;");
    noteResult(result);
    if (DatabaseRecovery::isDamage(result)) {
        damageFound_ = SQLITE_OK;
        // There is one recovery and one retry of the count; a failed recovery reports why there is
        // no connection.
        if (!recover(sqlite3_errstr(result))) return openProblem_;
        result = stepToEnd(db_, "SELECT count(*) FROM SdkSetting;");
        noteResult(result);
    }
    if (result == SQLITE_OK) return std::nullopt;
    return describeFailure(result);
}

void orvIdDataFile::InsertIntoSdkSetting(
    const std::string& timestamp, const std::string& UpgradeType, const std::string& shouldIUpgrade,
    const std::string& defaultLanguage, const std::string& get_parameters_url, const std::string& last_update,
    const std::string& corners_color, const std::string& detected_face_color,
    const std::string& detected_text_color, const std::string& text_color) {
    // The result is not returned; inside runInTransaction, a failure reaches transactionResult_
    // and fails the whole transaction.
    run("INSERT INTO SdkSetting(timestamp ,UpgradeType ,shouldIUpgrade ,defaultLanguage ,get_parameters_url "
        ",last_update ,corners_color ,detected_face_color ,detected_text_color ,text_color ) VALUES (?, ?, "
        "?, ?, "
        "?, ?, ?, ?, ?,? );",
        {timestamp, UpgradeType, shouldIUpgrade, defaultLanguage, get_parameters_url, last_update,
         corners_color, detected_face_color, detected_text_color, text_color});
}

void orvIdDataFile::InsertIntoProduct(const std::string& idProduct, const std::string& api_url,
                                      const std::string& log_img_url, const std::string& log_text_url,
                                      const std::string& active_services,
                                      const std::string& active_language) {
    run("INSERT INTO products(idProduct ,api_url ,log_img_url ,log_text_url,active_services,active_language) "
        "VALUES (?, ?, ?, ?, ?, ?);",
        {idProduct, api_url, log_img_url, log_text_url, active_services, active_language});
}

void orvIdDataFile::InsertIntoService(const std::string& idservices, const std::string& idproduct,
                                      const std::string& active_checks, const std::string& active_neededFiles,
                                      const std::string& serviceConfigs) {
    run("INSERT INTO services(idservices ,idProduct ,active_checks ,active_neededFiles ,serviceConfigs) "
        "VALUES "
        "(?, ?, ?, ?, ?);",
        {idservices, idproduct, active_checks, active_neededFiles, serviceConfigs});
}

void orvIdDataFile::InsertIntoCheck(const std::string& idChecks, const std::string& idProduct_check,
                                    const std::string& idService_check, const std::string& checkConfigs,
                                    const std::string& neededFiles) {
    // Values bind in the order of the column list, so idProduct_check is the second argument here.
    run("INSERT INTO Checks(idChecks ,idProduct_check ,idService_check ,checkConfigs ,neededFiles) VALUES "
        "(?, ?, "
        "?, ?, ?);",
        {idChecks, idProduct_check, idService_check, checkConfigs, neededFiles});
}

void orvIdDataFile::InsertIntoTxtService(const std::string& idTxtService,
                                         const std::string& idProduct_txtService,
                                         const std::string& idService_txtSerivce,
                                         const std::string& langTxtService, const std::string& txtService) {
    run("INSERT INTO textService(idTxtService ,idProduct_txtService ,idService_txtSerivce ,langTxtService "
        ",txtService ) VALUES (?, ?, ?, ?, ?);",
        {idTxtService, idProduct_txtService, idService_txtSerivce, langTxtService, txtService});
}

void orvIdDataFile::InsertIntoTxtCheck(const std::string& idTxtCheck, const std::string& idProduct_txtChecks,
                                       const std::string& txtChecksNumber, const std::string& langTxtCheck,
                                       const std::string& txtCheck) {
    run("INSERT INTO textChecks(idTxtCheck ,idProduct_txtChecks ,idCheckNumber ,langTxtCheck ,txtCheck ) "
        "VALUES "
        "(?, ?, ?, ?, ?);",
        {idTxtCheck, idProduct_txtChecks, txtChecksNumber, langTxtCheck, txtCheck});
}

void orvIdDataFile::deleteData() {
    std::lock_guard lock(mutex_);
    // Outside a transaction every statement runs even after a failure; inside one, run does
    // nothing after the first failure.
    for (const char* statement : kDeleteStatements) run(statement);
}

void orvIdDataFile::close() {
    std::lock_guard lock(mutex_);
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    // The next connection must create its tables again.
    tablesCreated_ = false;
}

void orvIdDataFile::resetForTesting() {
    orvIdDataFile& file = shared();
    // The lock is held across close and open, so other threads never see the connection half
    // reset.
    std::lock_guard lock(file.mutex_);
    file.close();
    // With path_ cleared, open computes it again from the Documents directory in force now.
    file.path_.clear();
    file.openProblem_.clear();
    file.open();
}

}  // namespace orvid
