/*
 * Checks how orvIdParams turns rows written through orvIdDataFile into answers: defaults on empty
 * tables, dash-separated lists split into vectors, which row wins when several match, text
 * ordering of numbered texts, literal matching of quoted arguments and NULL columns read as empty
 * text. Every test writes with the store's insert methods or raw sql, then reads only through the
 * const query singleton. The last test runs three reader threads against a writer that refills the
 * tables in one transaction, and counts any answer that mixes two configurations.
 */
#include <thread>

#include "ParamsTestSupport.h"
#include "core/orvIdParams.h"

using namespace orvid;
using orvid::testing::FreshStore;

namespace {

using ParameterQueries = FreshStore;
using Texts = std::vector<std::string>;

// Short accessors for the two singletons; each test's FreshStore setup gives them empty tables.
orvIdDataFile& file() { return orvIdDataFile::shared(); }
const orvIdParams& params() { return orvIdParams::shared(); }

}  // namespace

TEST_F(ParameterQueries, emptyTablesGiveEmptyAnswers) {
    // An open but empty store reports eleven zeros as its timestamp.
    EXPECT_EQ(params().getCurrentTimeStamp(), "00000000000");
    EXPECT_EQ(params().geParamsApiUrl(), "");
    EXPECT_EQ(params().getServiceConfig("01", "0102mar"), "");
    EXPECT_EQ(params().getCheckConfig("02", "01", "01"), "");
    // The four colour keys are present even with no SdkSetting row, each mapped to empty text.
    EXPECT_EQ(params().getGlobalSdkParams(), (std::map<std::string, std::string>{{"corners_color", ""},
                                                                                 {"detected_face_color", ""},
                                                                                 {"detected_text_color", ""},
                                                                                 {"text_color", ""}}));
    EXPECT_TRUE(params().getActiveServices("01").empty());
    EXPECT_TRUE(params().getActiveLamguages("01").empty());
    EXPECT_TRUE(params().getActiveChecks("01", "0102mar").empty());
    EXPECT_TRUE(params().getProductApiUrls("01").empty());
    // An empty vector, not nullopt: the database is open but no row matches.
    EXPECT_EQ(params().getServiceHmis("01", "0102", "fra"), Texts{});
    EXPECT_EQ(params().getCheckHmis("01", "fra", "11"), Texts{});
}

// Each case stores the same text as active services, languages and active checks, so all three
// getters must split it the same way.
TEST_F(ParameterQueries, storedListsAreSplitAtEveryDash) {
    // Splitting keeps empty pieces and spaces: "a--b" gives three items with an empty middle,
    // "-a-" gives empty first and last items, and "" gives one empty item rather than none.
    const std::pair<std::string, Texts> cases[] = {
        {"0102mar-03fra", {"0102mar", "03fra"}},
        {"a--b", {"a", "", "b"}},
        {"", {""}},
        {"-a-", {"", "a", ""}},
        {" a - b ", {" a ", " b "}},
    };
    for (const auto& [stored, expected] : cases) {
        // Each case starts from empty tables so only its own product and service rows are read.
        file().deleteData();
        file().InsertIntoProduct("01", "", "", "", stored, stored);
        file().InsertIntoService("S", "01", stored, "", "{}");
        EXPECT_EQ(params().getActiveServices("01"), expected) << stored;
        EXPECT_EQ(params().getActiveLamguages("01"), expected) << stored;
        EXPECT_EQ(params().getActiveChecks("01", "S"), expected) << stored;
    }
}

// Two rows per table let the test see which row each getter reads.
TEST_F(ParameterQueries, singleValuesComeFromTheFirstRowColoursAndAddressesFromTheLast) {
    file().InsertIntoSdkSetting("111", "", "", "", "http://first.example/p", "", "#A1", "#A2", "#A3", "#A4");
    file().InsertIntoSdkSetting("222", "", "", "", "http://second.example/p", "", "#B1", "#B2", "#B3", "#B4");
    file().InsertIntoProduct("01", "api1", "img1", "text1", "X", "fra");
    file().InsertIntoProduct("01", "api2", "img2", "text2", "Y", "eng");
    file().InsertIntoService("S", "01", "", "", "{\"first\":1}");
    file().InsertIntoService("S", "01", "", "", "{\"second\":2}");

    // Timestamp, parameter address, active services and service configuration come from the first
    // inserted row, while colours and product addresses come from the second.
    EXPECT_EQ(params().getCurrentTimeStamp(), "111");
    EXPECT_EQ(params().geParamsApiUrl(), "http://first.example/p");
    EXPECT_EQ(params().getGlobalSdkParams().at("corners_color"), "#B1");
    EXPECT_EQ(params().getGlobalSdkParams().at("text_color"), "#B4");
    EXPECT_EQ(params().getActiveServices("01"), Texts{"X"});
    EXPECT_EQ(params().getServiceConfig("01", "S"), "{\"first\":1}");
    EXPECT_EQ(params().getProductApiUrls("01"),
              (std::map<std::string, std::string>{
                  {"api_url", "api2"}, {"log_img_url", "img2"}, {"log_text_url", "text2"}}));
    // With no product "02" the address map lacks its keys rather than holding empty values.
    EXPECT_FALSE(params().getProductApiUrls("02").count("log_text_url"));
}

TEST_F(ParameterQueries, numberedTextsAreOrderedAsTextAndALaterDuplicateWins) {
    file().InsertIntoTxtService("2", "01", "0102", "fra", "deux");
    file().InsertIntoTxtService("10", "01", "0102", "fra", "dix");
    file().InsertIntoTxtService("1", "01", "0102", "fra", "un");
    file().InsertIntoTxtService("1", "01", "0102", "eng", "one");
    file().InsertIntoTxtService("1", "02", "0102", "fra", "autre produit");
    file().InsertIntoTxtCheck("11", "01", "1", "fra", "ancien");
    file().InsertIntoTxtCheck("11", "01", "1", "fra", "nouveau");
    file().InsertIntoTxtCheck("06", "01", "1", "eng", "expired");

    // Ordered by number as text, "1" < "10" < "2" gives un, dix, deux; the eng row and product
    // 02's row are filtered out by language and product.
    EXPECT_EQ(params().getServiceHmis("01", "0102", "fra"), (Texts{"un", "dix", "deux"}));
    EXPECT_EQ(params().getServiceHmis("01", "0102", "eng"), Texts{"one"});
    // Two rows share check 11, number 1 and language fra; only the later "nouveau" is returned.
    EXPECT_EQ(params().getCheckHmis("01", "fra", "11"), Texts{"nouveau"});
    EXPECT_EQ(params().getCheckHmis("01", "fra", "06"), Texts{});  // stored in another language only
    EXPECT_EQ(params().getCheckHmis("01", "eng", "06"), Texts{"expired"});
}

// InsertIntoCheck takes check, product, service while getCheckConfig takes product, service,
// check; the two rows swap product and service so each lookup can only match one of them.
TEST_F(ParameterQueries, checkConfigurationsAreFoundByProductServiceAndCheck) {
    file().InsertIntoCheck("01", "02", "01", "{\"numberOfallowedRepetitions\":\"1\"}", "");
    file().InsertIntoCheck("01", "01", "02", "{\"swapped\":true}", "");
    EXPECT_EQ(params().getCheckConfig("02", "01", "01"), "{\"numberOfallowedRepetitions\":\"1\"}");
    EXPECT_EQ(params().getCheckConfig("01", "02", "01"), "{\"swapped\":true}");
    // No row for check 03 gives empty text.
    EXPECT_EQ(params().getCheckConfig("02", "01", "03"), "");
}

TEST_F(ParameterQueries, argumentsHoldingQuotesAreMatchedLiterallyNeverAsSql) {
    file().InsertIntoProduct("01", "", "", "", "0102mar", "fra");
    file().InsertIntoProduct("it's", "", "", "", "quoted", "eng");
    file().InsertIntoTxtService("1", "01", "0102", "fra", "Recto");

    // The injected condition would match every row if spliced into SQL; the empty result shows it
    // was compared as one literal value.
    EXPECT_TRUE(params().getActiveServices("01' OR '1'='1").empty());
    EXPECT_EQ(params().getActiveServices("it's"), Texts{"quoted"});
    EXPECT_EQ(params().getServiceHmis("01", "0102", "x' OR 'a'='a"), Texts{});
    // The next lookup still finds "Recto", so the DROP text in this argument never ran.
    EXPECT_EQ(params().getServiceHmis("01", "0102'; DROP TABLE textService; --", "fra"), Texts{});
    EXPECT_EQ(params().getServiceHmis("01", "0102", "fra"), Texts{"Recto"});
}

TEST_F(ParameterQueries, aNullColumnReadsAsEmptyText) {
    // Raw sql puts NULL into columns that the insert methods always fill with text.
    sql("INSERT INTO products(idProduct, active_services) VALUES ('01', NULL);");
    sql("INSERT INTO textService(idTxtService, idProduct_txtService, idService_txtSerivce, langTxtService, "
        "txtService)"
        " VALUES ('1', '01', '0102', 'fra', NULL);");
    // The NULL active_services becomes one empty item, as an empty string does under the split
    // rules.
    EXPECT_EQ(params().getActiveServices("01"), Texts{""});
    EXPECT_EQ(params().getProductApiUrls("01").at("log_text_url"), "");
    EXPECT_EQ(params().getServiceHmis("01", "0102", "fra"), Texts{""});
}

// Queries from several threads while a writer refills the tables: each answer comes from one
// whole configuration, never from a half-written one.
TEST_F(ParameterQueries, queriesDuringRefillsSeeWholeConfigurationsOnly) {
    // Each refill rewrites SdkSetting and three numbered texts with the same tag inside one
    // transaction; a reader seeing it half applied would find fewer than three texts or mixed
    // letters.
    auto refill = [](const std::string& tag) {
        file().runInTransaction([&] {
            file().deleteData();
            file().InsertIntoSdkSetting(tag, "", "", "", "", "", tag, tag, tag, tag);
            for (const char* number : {"1", "2", "3"})
                file().InsertIntoTxtService(number, "01", "0102", "fra", tag + number);
        });
    };
    // Filling once before the readers start means their very first read already has three texts.
    refill("A");
    std::atomic<bool> stop{false};
    std::atomic<int> inconsistent{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            while (!stop) {
                const auto texts = params().getServiceHmis("01", "0102", "fra");
                // A whole answer has three texts whose first is A1 or B1 and whose third carries
                // the same letter; the timestamp is checked on its own, since the two queries may
                // see different refills.
                const bool whole = texts && texts->size() == 3 &&
                                   ((*texts)[0] == "A1" || (*texts)[0] == "B1") &&
                                   (*texts)[2] == (*texts)[0].substr(0, 1) + "3";
                const std::string timestamp = params().getCurrentTimeStamp();
                if (!whole || (timestamp != "A" && timestamp != "B")) ++inconsistent;
            }
        });
    }
    // The 200 refills alternate B, A, B, ... so readers keep meeting both configurations.
    for (int i = 0; i < 200; ++i) refill(i % 2 ? "A" : "B");
    stop = true;
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(inconsistent.load(), 0);
}
