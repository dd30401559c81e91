#pragma once
#include <functional>
#include <mutex>
#include <string>

struct sqlite3;

namespace orvid {

// Owner of the one parameter database connection, its six tables and their writers. The
// connection lives in the Documents directory and is used from several threads: every writer,
// every query (through withConnection) and every transaction holds the one database mutex.
// Writers report nothing; a missing connection or a failed statement changes nothing.
class orvIdDataFile {
public:
    static constexpr const char* dbPath = "3f9d2c71a04be85e6c1f7a2d9b30e4c8";

    static orvIdDataFile& shared();

    // The connection, or nullptr when the database could not be opened. Use it only inside
    // withConnection.
    sqlite3* db() const;

    // Runs the function with the connection (possibly nullptr) while holding the database mutex.
    void withConnection(const std::function<void(sqlite3*)>& body);

    // Runs the writers called by `body` as one transaction under the database mutex: other
    // threads see all of them or none. False (and everything rolled back) when there is no
    // connection or any statement failed.
    bool runInTransaction(const std::function<void()>& body);

    void InsertIntoSdkSetting(const std::string& timestamp, const std::string& UpgradeType,
                              const std::string& shouldIUpgrade, const std::string& defaultLanguage,
                              const std::string& get_parameters_url, const std::string& last_update,
                              const std::string& corners_color, const std::string& detected_face_color,
                              const std::string& detected_text_color, const std::string& text_color);
    void InsertIntoProduct(const std::string& idProduct, const std::string& api_url, const std::string& log_img_url,
                           const std::string& log_text_url, const std::string& active_services,
                           const std::string& active_language);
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
    sqlite3* openDatabase();
    void createTable();
    void close();
    // Prepares, binds, steps and finalizes one statement; false when any step failed.
    bool run(const char* statement, std::initializer_list<std::string> values = {});

    mutable std::recursive_mutex mutex_;
    sqlite3* db_ = nullptr;
    bool transactionFailed_ = false;
};

}  // namespace orvid
