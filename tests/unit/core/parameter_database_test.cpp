/*
 * Checks the parameter store's file on disk: it is created with six empty tables on first use,
 * keeps its rows across a simulated restart, stores each insert argument verbatim in its named
 * column, and rolls back a transaction whose statements fail. Each test starts from the FreshStore
 * fixture and reads tables back through its raw sql and rowCount helpers rather than through the
 * store. restartProcess reopens the singletons so a test can see what reached the file. Without a
 * usable documents directory every store call must return quietly, and orvIdParams answers with
 * fixed defaults.
 */
#include <fstream>
#include <thread>

#include "ParamsTestSupport.h"
#include "core/orvIdParams.h"

using namespace orvid;
using orvid::testing::FreshStore;
namespace fs = std::filesystem;

namespace {

using ParameterDatabase = FreshStore;

// All six table names the store creates; each loop over this array asserts the same row count in
// every table.
const char* const kTables[] = {"SdkSetting", "products", "services", "Checks", "textService", "textChecks"};

// Puts exactly one row in each of the six tables, with SdkSetting's first column set to "1" so a
// later timestamp query can show the rows are there.
void insertOneRowEach() {
    auto& file = orvIdDataFile::shared();
    file.InsertIntoSdkSetting("1", "0", "no", "fra", "", "2", "#1", "#2", "#3", "#4");
    file.InsertIntoProduct("01", "a", "b", "c", "0102mar", "fra");
    file.InsertIntoService("0102mar", "01", "11", "", "{}");
    file.InsertIntoCheck("11", "01", "0102mar", "{}", "");
    file.InsertIntoTxtService("1", "01", "0102", "fra", "Recto");
    file.InsertIntoTxtCheck("11", "01", "1", "fra", "Aucun document");
}

}  // namespace

TEST_F(ParameterDatabase, aFirstRunCreatesTheFileWithSixEmptyTables) {
    orvIdDataFile::shared();
    ASSERT_TRUE(fs::exists(databasePath()));
    // The file name is checked only for its shape: 32 characters, all lowercase hexadecimal
    // digits.
    EXPECT_EQ(std::string(orvIdDataFile::dbPath).size(), 32u);
    EXPECT_EQ(std::string(orvIdDataFile::dbPath).find_first_not_of("0123456789abcdef"), std::string::npos);
    for (const char* table : kTables) EXPECT_EQ(rowCount(table), 0u) << table;
}

TEST_F(ParameterDatabase, aLaterRunFindsTheRowsAndDeleteDataEmptiesEveryTable) {
    insertOneRowEach();
    // Reopening proves the rows were written to the file, not only held by the open connection.
    restartProcess();
    for (const char* table : kTables) EXPECT_EQ(rowCount(table), 1u) << table;
    EXPECT_EQ(orvIdParams::shared().getCurrentTimeStamp(), "1");

    orvIdDataFile::shared().deleteData();
    for (const char* table : kTables) EXPECT_EQ(rowCount(table), 0u) << table;
    orvIdDataFile::shared().deleteData();  // on empty tables: nothing happens
    for (const char* table : kTables) EXPECT_EQ(rowCount(table), 0u) << table;
}

TEST_F(ParameterDatabase, insertsAppendAndStoreValuesExactly) {
    auto& file = orvIdDataFile::shared();
    file.InsertIntoProduct("01", "", "", "", "", "");
    // Quotes, semicolons and a DROP TABLE text must land as plain values; the products table still
    // holding three rows afterwards shows none of them ran as SQL.
    file.InsertIntoProduct("01", "it's", "\"quoted\"", "a;b; DROP TABLE products;--", "x", "y");
    // The twelve-byte string holds an embedded NUL; the query below expects only the six bytes
    // before it to be stored.
    file.InsertIntoProduct("02", std::string("before\0after", 12), "", "", "", "");

    EXPECT_EQ(rowCount("products"), 3u);
    // Only the first row has an empty api_url, so exactly one row matches, and typeof shows how
    // the empty argument was stored.
    const auto empty = sql("SELECT typeof(api_url), api_url FROM products WHERE api_url = '';");
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0][0], "text");  // stored as text, not NULL
    const auto special =
        sql("SELECT api_url, log_img_url, log_text_url FROM products WHERE active_services = 'x';");
    ASSERT_EQ(special.size(), 1u);
    EXPECT_EQ(special[0], (std::vector<std::string>{"it's", "\"quoted\"", "a;b; DROP TABLE products;--"}));
    EXPECT_EQ(sql("SELECT api_url, length(api_url) FROM products WHERE idProduct = '02';")[0],
              (std::vector<std::string>{"before", "6"}));
}

// Insert argument order differs from column order: InsertIntoCheck("11", "01", "0102mar", ...)
// puts "01" in idProduct_check and "0102mar" in idService_check.
TEST_F(ParameterDatabase, eachInsertPutsItsArgumentsInTheirNamedColumns) {
    insertOneRowEach();
    EXPECT_EQ(
        sql("SELECT idChecks, idService_check, idProduct_check, checkConfigs, neededFiles FROM Checks;")[0],
        (std::vector<std::string>{"11", "0102mar", "01", "{}", ""}));
    EXPECT_EQ(
        sql("SELECT idservices, idProduct, active_checks, active_neededFiles, serviceConfigs FROM services;")
            [0],
        (std::vector<std::string>{"0102mar", "01", "11", "", "{}"}));
    EXPECT_EQ(
        sql("SELECT idTxtService, idProduct_txtService, idService_txtSerivce, langTxtService, txtService "
            "FROM textService;")[0],
        (std::vector<std::string>{"1", "01", "0102", "fra", "Recto"}));
    EXPECT_EQ(
        sql("SELECT idTxtCheck, idProduct_txtChecks, idCheckNumber, langTxtCheck, txtCheck FROM textChecks;")
            [0],
        (std::vector<std::string>{"11", "01", "1", "fra", "Aucun document"}));
    EXPECT_EQ(sql("SELECT * FROM SdkSetting;")[0],
              (std::vector<std::string>{"1", "0", "no", "fra", "", "2", "#1", "#2", "#3", "#4"}));
}

// A regular file named blocker stands where a directory should be, so the documents path under it
// can never be created and the database cannot open.
TEST_F(ParameterDatabase, withoutAUsableDocumentsDirectoryEverythingReturnsQuietly) {
    fs::create_directories(documents_);
    std::ofstream(documents_ / "blocker") << "a file where a folder should be";
    useDocuments(documents_ / "blocker" / "Documents");
    restartProcess();

    auto& file = orvIdDataFile::shared();
    // With no connection the inserts, deletes and transaction below must neither throw nor crash,
    // and runInTransaction reports false.
    EXPECT_EQ(file.db(), nullptr);
    insertOneRowEach();
    file.deleteData();
    EXPECT_FALSE(file.runInTransaction([&] { file.deleteData(); }));

    const auto& params = orvIdParams::shared();
    // Without a database the timestamp default is ten zeros, unlike the eleven zeros an open but
    // empty store returns.
    EXPECT_EQ(params.getCurrentTimeStamp(), "0000000000");
    EXPECT_EQ(params.geParamsApiUrl(), "");
    // HMI lookups return nullopt here rather than an empty list, which tells "no database" apart
    // from "no matching rows".
    EXPECT_EQ(params.getServiceHmis("01", "0102", "fra"), std::nullopt);
    EXPECT_EQ(params.getCheckHmis("01", "fra", "11"), std::nullopt);
    EXPECT_TRUE(params.getActiveServices("01").empty());
    EXPECT_TRUE(params.getProductApiUrls("01").empty());
    // The global parameters still hold their four colour keys.
    EXPECT_EQ(params.getGlobalSdkParams().size(), 4u);
}

TEST_F(ParameterDatabase, aTransactionWithAFailingStatementLeavesTheTablesAsTheyWere) {
    insertOneRowEach();
    // Another connection removes one table: the refill's insert into it fails.
    sql("DROP TABLE textChecks;");
    auto& file = orvIdDataFile::shared();
    // The delete and the SdkSetting insert succeed, the insert into the dropped table fails, and
    // the whole transaction must be undone.
    const bool stored = file.runInTransaction([&] {
        file.deleteData();
        file.InsertIntoSdkSetting("2", "", "", "", "", "", "", "", "", "");
        file.InsertIntoTxtCheck("11", "01", "1", "fra", "new text");
    });
    EXPECT_FALSE(stored);
    // Timestamp "1" and the products row are the values from before the transaction, proving the
    // earlier delete was rolled back too.
    EXPECT_EQ(orvIdParams::shared().getCurrentTimeStamp(), "1");
    EXPECT_EQ(rowCount("products"), 1u);

    // Once the tables exist again, a transaction where every statement succeeds is kept whole.
    restartProcess();
    // After the restart the tables exist again, every statement succeeds, and both the delete and
    // the new timestamp "3" are kept.
    EXPECT_TRUE(file.runInTransaction([&] {
        file.deleteData();
        file.InsertIntoSdkSetting("3", "", "", "", "", "", "", "", "", "");
    }));
    EXPECT_EQ(orvIdParams::shared().getCurrentTimeStamp(), "3");
    EXPECT_EQ(rowCount("products"), 0u);
}
