/*
 * Gives the parameter store tests a FreshStore fixture and a ParametersService fake. SetUp points
 * the Documents directory at a per-test temporary folder through an environment variable, clears
 * device identifiers, service settings and the parameters URL variable, and then resets the
 * singletons. restartProcess must follow useDocuments for a new directory to take effect. sql
 * reads the database file over its own SQLite connection, and sampleAnswer builds a full answer
 * for the service to return.
 */
#pragma once
// Shared set-up of the parameter store tests: a fresh Documents directory per test, every
// process-wide object as in a new process, and a loopback parameters service.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "core/OrvIdConf.h"
#include "core/OrvIdSession.h"
#include "core/SdkSetting.h"
#include "core/orvIdDataFile.h"
#include "platform/base/DeviceInfo.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ServiceSettings.h"

namespace orvid::testing {

namespace fs = std::filesystem;

// Everything a new process would find, with the Documents directory in a temporary folder.
class FreshStore : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name joins the process id and a counter shared by all tests in the process,
        // so no two tests, even in parallel processes, share a directory.
        static std::atomic<int> counter{0};
        documents_ = fs::temp_directory_path() /
                     ("orvid-core-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        // Anything left under the same name by an earlier run is removed before the singletons see
        // it.
        fs::remove_all(documents_);
        useDocuments(documents_);
        platform::DeviceInfo::shared().setBundleIdentifier(std::nullopt);
        platform::DeviceInfo::shared().setVendorIdentifier(std::nullopt);
        platform::ServiceSettings::resetForTesting();
        // No test starts with a parameters URL left in the environment by an earlier one.
        unsetenv("ORVID_PARAMS_URL");
        // The reset comes last so the singletons are rebuilt against the new directory and the
        // cleared settings.
        restartProcess();
    }
    void TearDown() override {
        // The folder is removed only after http::waitForAll returns.
        http::waitForAll();
        fs::remove_all(documents_);
    }

    // Points the Documents directory elsewhere (takes effect at the next restartProcess).
    static void useDocuments(const fs::path& directory) {
        // The last argument 1 overwrites a value already set.
        setenv("ORVID_DOCUMENTS_DIR", directory.c_str(), 1);
    }

    // The singletons as a new process on the same Documents directory would create them.
    static void restartProcess() {
        orvIdDataFile::resetForTesting();
        SdkSetting::resetForTesting();
        OrvIdConf::resetForTesting();
        OrvIdSession::resetForTesting();
    }

    // The database file lies at dbPath below this test's Documents folder.
    fs::path databasePath() const { return documents_ / orvIdDataFile::dbPath; }

    // Runs SQL on a second connection to the database file, for checks the library's own
    // queries cannot make; returns the rows as texts ("NULL" for a NULL column).
    std::vector<std::vector<std::string>> sql(const std::string& statement) const {
        std::vector<std::vector<std::string>> rows;
        sqlite3* db = nullptr;
        // EXPECT rather than ASSERT keeps the function running, so it still finalizes, closes and
        // returns the rows found so far, possibly none.
        EXPECT_EQ(sqlite3_open(databasePath().c_str(), &db), SQLITE_OK);
        // Lets this second connection wait up to five seconds for a lock held elsewhere instead of
        // failing at once.
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* prepared = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, statement.c_str(), -1, &prepared, nullptr), SQLITE_OK)
            << statement << ": " << sqlite3_errmsg(db);
        // prepared stays null when preparation failed, and then no rows are returned.
        while (prepared && sqlite3_step(prepared) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(prepared); ++i) {
                const unsigned char* text = sqlite3_column_text(prepared, i);
                // sqlite3_column_text gives null for a NULL column, which becomes "NULL"; numbers
                // come back in their text form.
                row.push_back(text ? reinterpret_cast<const char*>(text) : "NULL");
            }
            rows.push_back(row);
        }
        sqlite3_finalize(prepared);
        sqlite3_close(db);
        return rows;
    }

    std::size_t rowCount(const std::string& table) const {
        // COUNT(*) gives one row of one column; at throws when the query returned no rows, for
        // example when the table does not exist.
        return static_cast<std::size_t>(std::stoul(sql("SELECT COUNT(*) FROM " + table + ";").at(0).at(0)));
    }

    fs::path documents_;
};

// A parameters service on the loopback interface that answers with whatever the test sets and
// records the requests it receives.
class ParametersService {
public:
    ParametersService() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        server_.Post("/get_parameters", [this](const httplib::Request& request, httplib::Response& response) {
            // The delay runs before the lock is taken, so a slow answer does not block answer() or
            // requests() from the test thread.
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_.load()));
            std::lock_guard lock(mutex_);
            // Each request is kept whole, in the order it arrived.
            requests_.push_back(request);
            response.status = status_;
            response.set_content(body_, "application/json");
        });
        // The constructor returns only once the accept loop is running.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ParametersService() {
        server_.stop();
        thread_.join();
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/get_parameters"; }

    // The body and status hold for every later request until changed; before any call the answer
    // is "{}" with status 200.
    void answer(std::string body, int status = 200) {
        std::lock_guard lock(mutex_);
        body_ = std::move(body);
        status_ = status;
    }
    // Sends the compact dump of the JSON with status 200.
    void answer(const nlohmann::json& body) { answer(body.dump()); }

    std::vector<httplib::Request> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    // Delays every answer (for time-out tests).
    void delayAnswers(std::chrono::milliseconds delay) { delayMs_.store(delay.count()); }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<httplib::Request> requests_;
    // Kept as atomic milliseconds because the handler reads it outside mutex.
    std::atomic<long long> delayMs_{0};
    std::string body_ = "{}";
    int status_ = 200;
};

// A complete parameters answer: two products, document checks and texts, selfie moves.
inline nlohmann::json sampleAnswer(long long timestamp = 1717000000123LL) {
    // Product 01 lists a service 9999xx that is not among its active_services, and a third product
    // appears under products_params without being among active_products.
    nlohmann::json answer = nlohmann::json::parse(R"({
  "status_code": "000",
  "status_label": "OK",
  "response_data": {
    "timestamp": 0,
    "global_params": { "UpgradeType": "0", "shouldIUpgrade": "no" },
    "channel_params": {
      "active_products": ["01", "02"],
      "defaultLanguage": "fra",
      "get_parameters_url": "",
      "last_update": 1717000000,
      "main_color": { "corners_color": "#CD5C5C", "detected_face_color": "#00FF00",
                      "detected_text_color": "#0000FF", "text_color": "#FFFFFF" }
    },
    "products_params": {
      "01": {
        "api_url": "http://127.0.0.1:1/api", "log_img_url": "http://127.0.0.1:1/log_img",
        "log_text_url": "http://127.0.0.1:1/log_text",
        "active_services": ["0102mar", "03fra"],
        "active_languages": ["fra", "eng", "ara"],
        "services_params": {
          "0102mar": {
            "active_checks": ["11", "13", "01", "04", "06"],
            "active_neededFiles": [],
            "serviceConfigs": { "maxProcessedDocs": "3" },
            "checks_params": {
              "11": { "checkConfigs": {}, "neededFiles": [] }, "13": { "checkConfigs": {}, "neededFiles": [] },
              "01": { "checkConfigs": {}, "neededFiles": [] }, "04": { "checkConfigs": {}, "neededFiles": [] },
              "06": { "checkConfigs": {}, "neededFiles": ["recto", "verso"] } } },
          "03fra": { "active_checks": ["11"], "active_neededFiles": ["page"], "serviceConfigs": {},
                     "checks_params": { "11": { "checkConfigs": {"delay": 8}, "neededFiles": [] } } },
          "9999xx": { "active_checks": [], "active_neededFiles": [], "serviceConfigs": {}, "checks_params": {} }
        },
        "checks_hmi": {
          "11": { "fra": { "1": "Aucun document détecté" }, "eng": { "1": "No document detected" } },
          "06": { "fra": { "1": "Document expiré" } }
        },
        "services_hmi": {
          "0102": { "fra": { "1": "Présentez le recto", "2": "Présentez le verso", "10": "Merci" } },
          "03":   { "fra": { "1": "Présentez la page photo" } }
        }
      },
      "02": {
        "api_url": "", "log_img_url": "", "log_text_url": "",
        "active_services": ["01"], "active_languages": ["fra", "eng"],
        "services_params": {
          "01": {
            "active_checks": ["01", "03"], "active_neededFiles": [],
            "serviceConfigs": { "matching_multiple_api_url": "http://127.0.0.1:1/compare_multi_doc_vs_selfie",
                                "security": { "NumberOfChecks": "1", "numberOfToleratedCheks": "3" } },
            "checks_params": { "01": { "checkConfigs": { "numberOfallowedRepetitions": "1" }, "neededFiles": [] },
                               "03": { "checkConfigs": { "numberOfallowedRepetitions": "1" }, "neededFiles": [] } } }
        },
        "checks_hmi": { "01": { "fra": { "1": "Clignez des yeux" } }, "03": { "fra": { "1": "Souriez" } } },
        "services_hmi": { "01": { "fra": { "1": "Placez votre visage dans l'ovale" } } }
      },
      "03": { "api_url": "unused product" }
    }
  }
})");
    // The placeholder 0 is replaced so each test can give the answer its own timestamp.
    answer["response_data"]["timestamp"] = timestamp;
    return answer;
}

}  // namespace orvid::testing
