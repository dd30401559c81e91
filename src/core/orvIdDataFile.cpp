#include "core/orvIdDataFile.h"

#include <sqlite3.h>

#include <filesystem>

#include "platform/Console.h"
#include "platform/Documents.h"

namespace orvid {

namespace {

constexpr const char* kCreateStatements[] = {
    "CREATE TABLE IF NOT EXISTS SdkSetting(timestamp TEXT,UpgradeType TEXT,shouldIUpgrade TEXT,defaultLanguage "
    "TEXT,get_parameters_url TEXT,last_update TEXT,corners_color TEXT,detected_face_color TEXT,detected_text_color "
    "TEXT,text_color TEXT);",
    "CREATE TABLE IF NOT EXISTS products(idProduct TEXT,api_url TEXT,log_img_url TEXT,log_text_url TEXT,"
    "active_services TEXT,active_language TEXT);",
    "CREATE TABLE IF NOT EXISTS services(idservices TEXT, idProduct TEXT, active_checks TEXT, active_neededFiles "
    "TEXT, serviceConfigs TEXT);",
    "CREATE TABLE IF NOT EXISTS Checks(idChecks TEXT, idService_check TEXT, idProduct_check TEXT, checkConfigs "
    "TEXT, neededFiles TEXT);",
    "CREATE TABLE IF NOT EXISTS textService(idTxtService TEXT,idProduct_txtService TEXT,idService_txtSerivce "
    "TEXT,langTxtService TEXT,txtService TEXT);",
    "CREATE TABLE IF NOT EXISTS textChecks(idTxtCheck TEXT,idProduct_txtChecks TEXT,idCheckNumber TEXT,"
    "langTxtCheck TEXT,txtCheck TEXT);",
};

constexpr const char* kDeleteStatements[] = {
    "DELETE FROM products;", "DELETE FROM services;",   "DELETE FROM Checks;",
    "DELETE FROM textService;", "DELETE FROM textChecks;", "DELETE FROM SdkSetting;",
};

// A value is stored up to its first NUL character, as a C string would be.
std::string upToNul(const std::string& value) { return value.substr(0, value.find('\0')); }

}  // namespace

orvIdDataFile::orvIdDataFile() {
    db_ = openDatabase();
    createTable();
}

orvIdDataFile& orvIdDataFile::shared() {
    static orvIdDataFile* file = new orvIdDataFile();
    return *file;
}

sqlite3* orvIdDataFile::db() const {
    std::lock_guard lock(mutex_);
    return db_;
}

void orvIdDataFile::withConnection(const std::function<void(sqlite3*)>& body) {
    std::lock_guard lock(mutex_);
    body(db_);
}

sqlite3* orvIdDataFile::openDatabase() {
    const std::string directory = platform::documentsDirectory();
    if (directory.empty()) {
        consoleLog("OrvId: no Documents directory, the parameters cannot be stored");
        return nullptr;
    }
    const std::string path = (std::filesystem::path(directory) / dbPath).string();
    sqlite3* handle = nullptr;
    const int result =
        sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr);
    if (result != SQLITE_OK) {
        consoleLog(std::string("OrvId: the parameter database cannot be opened: ") + sqlite3_errstr(result));
        sqlite3_close(handle);  // a failed open may still have allocated a handle
        return nullptr;
    }
    sqlite3_busy_timeout(handle, 5000);
    return handle;
}

void orvIdDataFile::createTable() {
    std::lock_guard lock(mutex_);
    for (const char* statement : kCreateStatements) run(statement);
}

bool orvIdDataFile::run(const char* statement, std::initializer_list<std::string> values) {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* prepared = nullptr;
    bool ok = db_ && sqlite3_prepare_v2(db_, statement, -1, &prepared, nullptr) == SQLITE_OK;
    if (ok) {
        int position = 1;
        for (const std::string& value : values) {
            const std::string stored = upToNul(value);
            ok = ok && sqlite3_bind_text(prepared, position++, stored.c_str(), static_cast<int>(stored.size()),
                                         SQLITE_TRANSIENT) == SQLITE_OK;
        }
        ok = ok && sqlite3_step(prepared) == SQLITE_DONE;
    }
    sqlite3_finalize(prepared);
    if (!ok) transactionFailed_ = true;
    return ok;
}

bool orvIdDataFile::runInTransaction(const std::function<void()>& body) {
    std::lock_guard lock(mutex_);
    if (!db_) return false;
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    transactionFailed_ = false;
    body();
    if (!transactionFailed_ && sqlite3_exec(db_, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
    return false;
}

void orvIdDataFile::InsertIntoSdkSetting(const std::string& timestamp, const std::string& UpgradeType,
                                         const std::string& shouldIUpgrade, const std::string& defaultLanguage,
                                         const std::string& get_parameters_url, const std::string& last_update,
                                         const std::string& corners_color, const std::string& detected_face_color,
                                         const std::string& detected_text_color, const std::string& text_color) {
    run("INSERT INTO SdkSetting(timestamp ,UpgradeType ,shouldIUpgrade ,defaultLanguage ,get_parameters_url "
        ",last_update ,corners_color ,detected_face_color ,detected_text_color ,text_color ) VALUES (?, ?, ?, ?, "
        "?, ?, ?, ?, ?,? );",
        {timestamp, UpgradeType, shouldIUpgrade, defaultLanguage, get_parameters_url, last_update, corners_color,
         detected_face_color, detected_text_color, text_color});
}

void orvIdDataFile::InsertIntoProduct(const std::string& idProduct, const std::string& api_url,
                                      const std::string& log_img_url, const std::string& log_text_url,
                                      const std::string& active_services, const std::string& active_language) {
    run("INSERT INTO products(idProduct ,api_url ,log_img_url ,log_text_url,active_services,active_language) "
        "VALUES (?, ?, ?, ?, ?, ?);",
        {idProduct, api_url, log_img_url, log_text_url, active_services, active_language});
}

void orvIdDataFile::InsertIntoService(const std::string& idservices, const std::string& idproduct,
                                      const std::string& active_checks, const std::string& active_neededFiles,
                                      const std::string& serviceConfigs) {
    run("INSERT INTO services(idservices ,idProduct ,active_checks ,active_neededFiles ,serviceConfigs) VALUES "
        "(?, ?, ?, ?, ?);",
        {idservices, idproduct, active_checks, active_neededFiles, serviceConfigs});
}

void orvIdDataFile::InsertIntoCheck(const std::string& idChecks, const std::string& idProduct_check,
                                    const std::string& idService_check, const std::string& checkConfigs,
                                    const std::string& neededFiles) {
    run("INSERT INTO Checks(idChecks ,idProduct_check ,idService_check ,checkConfigs ,neededFiles) VALUES (?, ?, "
        "?, ?, ?);",
        {idChecks, idProduct_check, idService_check, checkConfigs, neededFiles});
}

void orvIdDataFile::InsertIntoTxtService(const std::string& idTxtService, const std::string& idProduct_txtService,
                                         const std::string& idService_txtSerivce, const std::string& langTxtService,
                                         const std::string& txtService) {
    run("INSERT INTO textService(idTxtService ,idProduct_txtService ,idService_txtSerivce ,langTxtService "
        ",txtService ) VALUES (?, ?, ?, ?, ?);",
        {idTxtService, idProduct_txtService, idService_txtSerivce, langTxtService, txtService});
}

void orvIdDataFile::InsertIntoTxtCheck(const std::string& idTxtCheck, const std::string& idProduct_txtChecks,
                                       const std::string& txtChecksNumber, const std::string& langTxtCheck,
                                       const std::string& txtCheck) {
    run("INSERT INTO textChecks(idTxtCheck ,idProduct_txtChecks ,idCheckNumber ,langTxtCheck ,txtCheck ) VALUES "
        "(?, ?, ?, ?, ?);",
        {idTxtCheck, idProduct_txtChecks, txtChecksNumber, langTxtCheck, txtCheck});
}

void orvIdDataFile::deleteData() {
    std::lock_guard lock(mutex_);
    for (const char* statement : kDeleteStatements) run(statement);
}

void orvIdDataFile::close() {
    std::lock_guard lock(mutex_);
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

void orvIdDataFile::resetForTesting() {
    orvIdDataFile& file = shared();
    std::lock_guard lock(file.mutex_);
    file.close();
    file.db_ = file.openDatabase();
    file.createTable();
}

}  // namespace orvid
