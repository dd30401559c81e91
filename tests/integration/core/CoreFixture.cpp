/*
 * Gives each core test a fresh state and the means to inspect it. SetUp waits for any HTTP work
 * still running, points ORVID_DOCUMENTS_DIR at the fixture's temporary folder, starts the sandbox,
 * resets the singletons and aims the parameters URL at the sandbox; TearDown waits again before
 * stopping the sandbox. load turns the asynchronous loadAndConfigure callback into a LoadOutcome
 * the test can wait for. storedRows reads the six tables straight from the database file,
 * rowCounts counts them, and expectedCounts derives from a parameters answer the counts a refill
 * should leave, so tests compare the two.
 */
#include "CoreFixture.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <future>
#include <memory>
#include <thread>

#include "core/OrvIdConf.h"
#include "core/OrvIdSession.h"
#include "core/SdkSetting.h"
#include "core/orvIdDataFile.h"
#include "orvid/OrvIdConfigure.h"
#include "platform/base/DeviceInfo.h"
#include "platform/base/Documents.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ServiceSettings.h"

namespace orvid::testing {

namespace {

// The tables storedRows reads, in this order; each one must exist in the file, or the read adds a
// test failure.
const char* const kTables[] = {"SdkSetting", "products", "services", "Checks", "textService", "textChecks"};

// Counts the values found exactly `depth` object levels down. Anything that is not an object
// before depth reaches zero counts nothing. Example: {"0102": {"eng": {"7": t, "8": t}}} at depth
// 3 gives 2, and at depth 4 gives 0, because the texts are strings.
std::size_t leafCount(const nlohmann::json& tree, int depth) {
    if (depth == 0) return 1;
    std::size_t count = 0;
    // Arrays and scalars are not descended into, so an array at a level above the last one adds
    // nothing.
    if (tree.is_object())
        for (const auto& item : tree) count += leafCount(item, depth - 1);
    return count;
}

}  // namespace

void CoreFixture::SetUp() {
    // No request of the previous test is left in flight when the shared state below is reset.
    http::waitForAll();
    ASSERT_FALSE(documents_.empty());
    // The last argument 1 overwrites a value left by an earlier test or by the environment.
    setenv("ORVID_DOCUMENTS_DIR", documents_.c_str(), 1);

    std::string error;
    ASSERT_TRUE(sandbox_.start(&error)) << error;

    orvIdDataFile::resetForTesting();
    platform::ServiceSettings::resetForTesting();
    ASSERT_TRUE(platform::ServiceSettings::setParametersUrl(sandbox_.url("/get_parameters")));
    // The application_id the configuration tests expect in each parameters request.
    platform::DeviceInfo::shared().setBundleIdentifier("com.example.host");
    platform::DeviceInfo::shared().setVendorIdentifier(std::nullopt);
    SdkSetting::resetForTesting();
    OrvIdSession::resetForTesting();
    OrvIdConf::resetForTesting();
    // Shorter than load's default 20 s wait, so a request that hangs ends with an error before
    // load gives up on it.
    OrvIdConf::shared().setRequestTimeout(std::chrono::seconds(15));
}

void CoreFixture::TearDown() {
    // Outstanding requests finish before the sandbox's port closes under them.
    http::waitForAll();
    sandbox_.stop();
}

LoadOutcome CoreFixture::load(std::chrono::seconds timeout) {
    // The promise is shared with the callback, so it stays alive when load has already returned on
    // a timeout and the callback runs later.
    auto promise = std::make_shared<std::promise<LoadOutcome>>();
    auto future = promise->get_future();
    const auto caller = std::this_thread::get_id();
    OrvIdConfigure::shared().loadAndConfigure(
        [promise, caller](bool success, std::optional<OrvIdError> error) {
            promise->set_value({true, success, std::move(error), std::this_thread::get_id() == caller});
        });
    // On a timeout the outcome is the default one, with completed false.
    if (future.wait_for(timeout) != std::future_status::ready) return {};
    return future.get();
}

void CoreFixture::answerParameters(const nlohmann::json& behaviour) {
    std::string error;
    // The behaviour goes under "get_parameters", so only that endpoint's answer is steered.
    ASSERT_TRUE(sandbox_.applyControl({{"get_parameters", behaviour}}, error)) << error;
}

std::string CoreFixture::databasePath() const { return (documents_ / orvIdDataFile::dbPath).string(); }

std::map<std::string, std::vector<std::string>> CoreFixture::storedRows() const {
    std::map<std::string, std::vector<std::string>> rows;
    sqlite3* db = nullptr;
    // Opened read-only, so reading the rows never changes the file. The handle is closed even when
    // the open fails, since one may still have been allocated.
    if (sqlite3_open_v2(databasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << databasePath();
        return rows;
    }
    for (const char* table : kTables) {
        // The entry is made first, so every table appears in the result, empty when it has no rows
        // or cannot be read.
        auto& tableRows = rows[table];
        sqlite3_stmt* statement = nullptr;
        const std::string query = std::string("SELECT * FROM ") + table + ";";
        if (sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                std::string row;
                for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                    const auto* text = sqlite3_column_text(statement, column);
                    // A row is its column texts, each followed by "|"; NULL is written "<null>",
                    // so (1, NULL) becomes "1|<null>|" and differs from (1, "").
                    row += (text ? reinterpret_cast<const char*>(text) : "<null>") + std::string("|");
                }
                tableRows.push_back(row);
            }
        } else {
            ADD_FAILURE() << "no table " << table;
        }
        // Finalizing a statement that failed to prepare is a no-op.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

std::map<std::string, std::size_t> CoreFixture::rowCounts() const {
    std::map<std::string, std::size_t> counts;
    for (const auto& [table, rows] : storedRows()) counts[table] = rows.size();
    return counts;
}

// SdkSetting always holds one row. Only products listed in active_products count: one products row
// each, one services row per active service plus that service's active_checks, and the hmi texts
// three levels down. Example: one active product with services A (2 checks) and B (1 check) gives
// products 1, services 2, Checks 3.
std::map<std::string, std::size_t> CoreFixture::expectedCounts(const nlohmann::json& answer) {
    const auto& data = answer["response_data"];
    std::map<std::string, std::size_t> counts = {{"SdkSetting", 1}, {"products", 0},    {"services", 0},
                                                 {"Checks", 0},     {"textService", 0}, {"textChecks", 0}};
    for (const auto& productId : data["channel_params"]["active_products"]) {
        const auto& product = data["products_params"][productId.get<std::string>()];
        ++counts["products"];
        for (const auto& serviceId : product["active_services"]) {
            ++counts["services"];
            counts["Checks"] +=
                product["services_params"][serviceId.get<std::string>()]["active_checks"].size();
        }
        counts["textChecks"] += leafCount(product["checks_hmi"], 3);
        counts["textService"] += leafCount(product["services_hmi"], 3);
    }
    return counts;
}

}  // namespace orvid::testing
