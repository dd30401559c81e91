/*
 * Reads the parameter database through the shared orvIdDataFile connection. query prepares one
 * statement, binds texts in order, hands rows to a callback and reports whether the statement ran
 * to its end; the helpers above it take the first cell, split dash-joined lists or order numbered
 * texts. Each orvIdParams getter is one statement turned into strings, lists or maps, and answers
 * an empty value when nothing is stored. getLoadedConfiguration gathers several reads in one
 * statement and packs the selfie service's checks and texts as JSON arrays, which faceChecksOf
 * unpacks into the shapes the single getters give.
 */
#include "core/orvIdParams.h"

#include <sqlite3.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "core/orvIdDataFile.h"

namespace orvid {

namespace {

// A NULL column reads as the empty text.
std::string column(sqlite3_stmt* statement, int index) {
    // sqlite3_column_bytes supplies the length, so text with embedded NUL bytes is kept whole. It
    // is called after sqlite3_column_text so that the length is that of the text form.
    const unsigned char* text = sqlite3_column_text(statement, index);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(statement, index)));
}

// Runs one statement with its arguments bound in order, handing each row to `onRow` (until
// `onRow` returns false). False when the statement could not be prepared or run to its end (a
// locked or damaged database).
bool query(const char* sql, std::initializer_list<std::string> arguments,
           const std::function<bool(sqlite3_stmt*)>& onRow) {
    // Stays false when there is no connection, so callers get the same answer as for a failed
    // statement.
    bool readable = false;
    orvIdDataFile& file = orvIdDataFile::shared();
    file.withConnection([&](sqlite3* db) {
        if (!db) return;
        sqlite3_stmt* statement = nullptr;
        const int preparation = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        if (preparation != SQLITE_OK) {
            // Finalizing the null statement a failed preparation leaves is a no-op in SQLite, and
            // the failing code still reaches noteResult.
            sqlite3_finalize(statement);
            file.noteResult(preparation);
            return;
        }
        // Statement parameters number from 1, so the first argument binds to ?1 or the first ?.
        // SQLITE_TRANSIENT makes SQLite copy each text, because the argument strings belong to the
        // caller.
        int position = 1;
        for (const std::string& argument : arguments)
            sqlite3_bind_text(statement, position++, argument.data(), static_cast<int>(argument.size()),
                              SQLITE_TRANSIENT);
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW)
            if (!onRow(statement)) break;
        sqlite3_finalize(statement);
        // noteResult receives the last step's code. That is SQLITE_DONE, SQLITE_ROW when onRow
        // stopped early, or the error that ended the loop.
        file.noteResult(step);
        // Stopping early counts as readable, since firstText stops after one row of a statement
        // that worked.
        readable = step == SQLITE_DONE || step == SQLITE_ROW;
    });
    return readable;
}

// The first row's first column, if there is a row.
std::optional<std::string> firstText(bool& prepared, const char* sql,
                                     std::initializer_list<std::string> arguments) {
    std::optional<std::string> value;
    prepared = query(sql, arguments, [&](sqlite3_stmt* statement) {
        value = column(statement, 0);
        // Returning false stops after the first row. A query with no rows leaves value empty while
        // prepared may still be true.
        return false;
    });
    return value;
}

// Splits at each dash and keeps empty pieces: "a-b" gives [a, b], "a--b" gives [a, "", b], and the
// empty text gives one empty item, not none.
std::vector<std::string> splitAtDashes(const std::string& stored) {
    std::vector<std::string> items;
    std::size_t start = 0;
    for (std::size_t dash; (dash = stored.find('-', start)) != std::string::npos; start = dash + 1)
        items.push_back(stored.substr(start, dash - start));
    items.push_back(stored.substr(start));
    return items;
}

// Whether the statement ran is ignored. An unreadable database and a missing row both give an
// empty list, while a stored empty text gives one empty item.
std::vector<std::string> firstList(const char* sql, std::initializer_list<std::string> arguments) {
    bool prepared = false;
    const auto stored = firstText(prepared, sql, arguments);
    return stored ? splitAtDashes(*stored) : std::vector<std::string>{};
}

// Texts keyed by their number; a later row with the same number replaces the text. The map
// orders numbers as byte strings, so "10" comes after "1" and before "2".
std::optional<std::vector<std::string>> numberedTexts(const char* sql,
                                                      std::initializer_list<std::string> arguments) {
    std::map<std::string, std::string> byNumber;
    const bool prepared = query(sql, arguments, [&](sqlite3_stmt* statement) {
        byNumber[column(statement, 0)] = column(statement, 1);
        return true;
    });
    // A readable statement with no matching rows gives an empty list rather than nullopt, so
    // callers can tell "no texts" from "cannot read".
    if (!prepared) return std::nullopt;
    std::vector<std::string> texts;
    for (auto& [number, text] : byNumber) texts.push_back(std::move(text));
    return texts;
}

// The rows a JSON aggregate of the statement gathered, each an array of texts (a NULL column is
// the empty text); none when the column holds no such list.
std::vector<std::vector<std::string>> aggregatedRows(sqlite3_stmt* statement, int index) {
    std::vector<std::vector<std::string>> rows;
    // Parsing without exceptions yields a discarded value for text that is not JSON, and is_array
    // rejects it. The empty text of a NULL column ends here too.
    const nlohmann::json list = nlohmann::json::parse(column(statement, index), nullptr, false);
    if (!list.is_array()) return rows;
    for (const auto& row : list) {
        if (!row.is_array()) continue;
        std::vector<std::string> texts;
        // Numbers, nulls and other non-string values become empty texts, so each row keeps its
        // width and the size checks in faceChecksOf still hold.
        for (const auto& value : row) texts.push_back(value.is_string() ? value.get<std::string>() : "");
        rows.push_back(std::move(texts));
    }
    return rows;
}

// The selfie service's checks from the statement's columns `first` on: its active checks, its
// checks' configurations, its texts and its checks' texts, taken as getActiveChecks, getCheckConfig,
// getServiceHmis and getCheckHmis take them (a check's first configuration; of texts sharing a
// number, the last).
LoadedConfiguration::FaceChecks faceChecksOf(sqlite3_stmt* statement, int first) {
    LoadedConfiguration::FaceChecks checks;
    // Only a NULL column leaves the list empty. A stored empty text splits into one empty item, as
    // getActiveChecks would give.
    if (sqlite3_column_type(statement, first) != SQLITE_NULL)
        checks.active = splitAtDashes(column(statement, first));
    for (auto& row : aggregatedRows(statement, first + 1))
        if (row.size() == 2) checks.configs.emplace(std::move(row[0]), std::move(row[1]));
    // Keyed by language, then check, then number, so duplicate numbers collapse to the last text
    // and numbers sort as numberedTexts sorts them.
    std::map<std::string, std::map<std::string, std::string>> serviceTexts;
    for (auto& row : aggregatedRows(statement, first + 2))
        if (row.size() == 3) serviceTexts[row[0]][row[1]] = std::move(row[2]);
    std::map<std::string, std::map<std::string, std::map<std::string, std::string>>> checkTexts;
    for (auto& row : aggregatedRows(statement, first + 3))
        if (row.size() == 4) checkTexts[row[0]][row[1]][row[2]] = std::move(row[3]);
    // Numbers order as byte strings, as numberedTexts orders them.
    for (auto& [lang, byNumber] : serviceTexts)
        for (auto& [number, text] : byNumber) checks.serviceTexts[lang].push_back(std::move(text));
    for (auto& [lang, byCheck] : checkTexts)
        for (auto& [check, byNumber] : byCheck)
            for (auto& [number, text] : byNumber) checks.checkTexts[lang][check].push_back(std::move(text));
    return checks;
}

}  // namespace

orvIdParams& orvIdParams::shared() {
    // Initialised once even when first calls run concurrently, and never deleted, so it outlives
    // the destruction of other statics.
    static orvIdParams* params = new orvIdParams();
    return *params;
}

std::string orvIdParams::getCurrentTimeStamp() const {
    bool prepared = false;
    const auto stored = firstText(prepared, "SELECT timestamp FROM SdkSetting;", {});
    // Ten zeros when the database cannot be read, eleven when it holds no SdkSetting row. A row
    // with a NULL timestamp gives the empty text.
    if (!prepared) return "0000000000";
    return stored.value_or("00000000000");
}

LoadedConfiguration orvIdParams::getLoadedConfiguration() const {
    LoadedConfiguration loaded;
    loaded.timestamp = "00000000000";
    // A SELECT with no FROM yields exactly one row, and each subquery takes its first row or NULL.
    // ?1 is the document product, ?2 the face product and ?3 the face service; columns 5 to 8 are
    // the active checks and the three JSON aggregates that faceChecksOf reads.
    const bool readable = query(
        "SELECT EXISTS(SELECT 1 FROM SdkSetting), (SELECT timestamp FROM SdkSetting), "
        "EXISTS(SELECT 1 FROM products WHERE idProduct = ?1), "
        "(SELECT log_text_url FROM products WHERE idProduct = ?1), "
        "(SELECT serviceConfigs FROM services WHERE idProduct = ?2 AND idservices = ?3), "
        "(SELECT active_checks FROM services WHERE idProduct = ?2 AND idservices = ?3), "
        "(SELECT json_group_array(json_array(idChecks, checkConfigs)) FROM Checks "
        "WHERE idProduct_check = ?2 AND idService_check = ?3), "
        "(SELECT json_group_array(json_array(langTxtService, idTxtService, txtService)) FROM textService "
        "WHERE idProduct_txtService = ?2 AND idService_txtSerivce = ?3), "
        "(SELECT json_group_array(json_array(langTxtCheck, idTxtCheck, idCheckNumber, txtCheck)) "
        "FROM textChecks WHERE idProduct_txtChecks = ?2);",
        {LoadedConfiguration::kDocumentProduct, LoadedConfiguration::kFaceProduct,
         LoadedConfiguration::kFaceService},
        [&](sqlite3_stmt* statement) {
            // The timestamp is copied only when an SdkSetting row exists; otherwise the
            // eleven-zero default stays, as in getCurrentTimeStamp.
            loaded.stored = sqlite3_column_int(statement, 0) != 0;
            if (loaded.stored) loaded.timestamp = column(statement, 1);
            // documentLogUrl is assigned only when the product row exists; otherwise it keeps its
            // default.
            if (sqlite3_column_int(statement, 2)) loaded.documentLogUrl = column(statement, 3);
            loaded.faceServiceConfig = column(statement, 4);
            loaded.faceChecks = faceChecksOf(statement, 5);
            return false;
        });
    // An unreadable database replaces the default with ten zeros, so both failures read as they do
    // in getCurrentTimeStamp.
    if (!readable) loaded.timestamp = "0000000000";
    return loaded;
}

std::string orvIdParams::geParamsApiUrl() const {
    bool prepared = false;
    return firstText(prepared, "SELECT get_parameters_url FROM SdkSetting;", {}).value_or("");
}

std::map<std::string, std::string> orvIdParams::getGlobalSdkParams() const {
    std::map<std::string, std::string> colours{
        {"corners_color", ""}, {"detected_face_color", ""}, {"detected_text_color", ""}, {"text_color", ""}};
    // Readability is ignored: when the statement fails or finds no row, the four keys keep the
    // empty text. Because onRow returns true, every row is visited and the last row's values
    // remain.
    query("SELECT corners_color,detected_face_color,detected_text_color,text_color FROM SdkSetting;", {},
          [&](sqlite3_stmt* statement) {
              colours["corners_color"] = column(statement, 0);
              colours["detected_face_color"] = column(statement, 1);
              colours["detected_text_color"] = column(statement, 2);
              colours["text_color"] = column(statement, 3);
              return true;
          });
    return colours;
}

std::vector<std::string> orvIdParams::getActiveServices(const std::string& idProduct) const {
    return firstList("SELECT active_services FROM products WHERE idProduct = ?;", {idProduct});
}

std::string orvIdParams::getServiceConfig(const std::string& idProduct, const std::string& idService) const {
    bool prepared = false;
    return firstText(prepared, "SELECT serviceConfigs FROM services WHERE idProduct = ? AND idservices = ?;",
                     {idProduct, idService})
        .value_or("");
}

std::string orvIdParams::getCheckConfig(const std::string& idProduct, const std::string& idService,
                                        const std::string& idCheck) const {
    bool prepared = false;
    return firstText(prepared,
                     "SELECT checkConfigs FROM Checks WHERE idProduct_check = ? AND idService_check = ? AND "
                     "idChecks = ?;",
                     {idProduct, idService, idCheck})
        .value_or("");
}

std::vector<std::string> orvIdParams::getActiveLamguages(const std::string& idProduct) const {
    return firstList("SELECT active_language FROM products WHERE idProduct = ?;", {idProduct});
}

std::vector<std::string> orvIdParams::getActiveChecks(const std::string& idProduct,
                                                      const std::string& idService) const {
    return firstList("SELECT active_checks FROM services WHERE idProduct = ? AND idservices = ?;",
                     {idProduct, idService});
}

std::optional<std::vector<std::string>> orvIdParams::getServiceHmis(
    const std::string& idProduct, const std::string& idSerivce, const std::string& lang_txtService) const {
    return numberedTexts(
        "SELECT idTxtService,txtService FROM textService WHERE idProduct_txtService = ? AND "
        "idService_txtSerivce = "
        "? AND langTxtService = ?;",
        {idProduct, idSerivce, lang_txtService});
}

std::map<std::string, std::string> orvIdParams::getProductApiUrls(const std::string& idProduct) const {
    std::map<std::string, std::string> addresses;
    // Keys are added only inside onRow, so a product without a row gives an empty map. Every row
    // is visited and the last one wins.
    query("SELECT api_url,log_img_url,log_text_url FROM products  WHERE idProduct = ?;", {idProduct},
          [&](sqlite3_stmt* statement) {
              addresses["api_url"] = column(statement, 0);
              addresses["log_img_url"] = column(statement, 1);
              addresses["log_text_url"] = column(statement, 2);
              return true;
          });
    return addresses;
}

std::optional<std::vector<std::string>> orvIdParams::getCheckHmis(const std::string& idProduct,
                                                                  const std::string& lang_txtCheck,
                                                                  const std::string& idcheck) const {
    // The bound order follows the placeholders (product, check, language), not the parameter
    // order, which puts the language before the check.
    return numberedTexts(
        "SELECT idCheckNumber,txtCheck FROM textChecks WHERE idProduct_txtChecks = ? AND idTxtCheck = ? AND "
        "langTxtCheck = ?;",
        {idProduct, idcheck, lang_txtCheck});
}

}  // namespace orvid
