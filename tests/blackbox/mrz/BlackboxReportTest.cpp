/*
 * Builds a report from four items, pages "td3-a" and "fra-a" each read clean and filmed, where
 * only the filmed TD3 reading fails. It then checks the rates per kind and over all, the threshold
 * check below() and the printed table. The filmed shares are TD3 0/1, FRA 1/1 and 1/2 over all,
 * and the clean shares are all full.
 */
#include "BlackboxReport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace orvid::mrzbb {
namespace {

using nlohmann::json;

// A filmed item gets a clip recipe, which makes degraded() true; its variant has the recipe's
// name.
Item itemOf(const std::string& page, const std::string& kind, bool filmed) {
    Item item;
    item.pageId = page;
    item.variant = filmed ? "720p" : "clean";
    item.expected.kind = kind;
    item.expected.documentType = "03uto";
    if (filmed) {
        item.clip = ClipRecipe();
        item.clip->name = "720p";
        item.clip->size = "1280x720";
    }
    return item;
}

// A reading answer with 3 frames offered and 900 ms to settle; the table should show these as "3
// fr 0.9 s".
json resultOf(bool passed) {
    return json{{"passed", passed},
                {"verdict", passed ? "read" : "not read"},
                {"framesOffered", 3},
                {"settledMs", 900.0},
                {"frames", json::array()}};
}

TEST(BlackboxReport, RatesAreHeldToTheLeastSharesPerKindAndOverAll) {
    const BlackboxReport report({itemOf("td3-a", "TD3", false), itemOf("td3-a", "TD3", true),
                                 itemOf("fra-a", "FRA", false), itemOf("fra-a", "FRA", true)},
                                {resultOf(true), resultOf(false), resultOf(true), resultOf(true)});
    EXPECT_EQ(report.rateOf("TD3", true).passed, 0);
    // An empty kind counts every kind, so the two filmed items give 1 passed of 2.
    EXPECT_EQ(report.rateOf("", true).passed, 1);
    EXPECT_EQ(report.rateOf("", true).total, 2);
    EXPECT_DOUBLE_EQ(report.rateOf("", false).share(), 1.0);

    EXPECT_TRUE(report.below(0, 0).empty());
    EXPECT_TRUE(report.below(1.0, 0).empty());
    // At 0.5 only filmed TD3 (0/1) falls short, because the filmed share over all is 1/2 and not
    // below 0.5; at 0.75 that 1/2 falls short too.
    const auto failing = report.below(1.0, 0.5);
    ASSERT_EQ(failing.size(), 1u);
    EXPECT_EQ(failing.front(), "TD3 degraded 0/1 (0 %)");
    EXPECT_EQ(report.below(1.0, 0.75).size(), 2u);  // TD3 and all together

    std::ostringstream table;
    report.print(table, "heading");
    EXPECT_NE(table.str().find("td3-a"), std::string::npos);
    EXPECT_NE(table.str().find("pass 3 fr 0.9 s"), std::string::npos);
    EXPECT_NE(table.str().find("FAIL not read"), std::string::npos);
}

}  // namespace
}  // namespace orvid::mrzbb
