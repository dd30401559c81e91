/*
 * Checks the text helpers and the calendar date: diacritic folding that leaves every other
 * character alone, counting of user-perceived characters, canonical comparison, strict parsing of
 * eight-digit day-month-year text, and a today() that reads whatever clock source is injected.
 */
#include <gtest/gtest.h>

#include "platform/base/CalendarDate.h"
#include "platform/base/Unicode.h"
#include "platform/base/WallClock.h"

using orvid::CalendarDate;
namespace unicode = orvid::unicode;

TEST(Unicode, FoldsDiacriticsOnly) {
    EXPECT_EQ(unicode::foldDiacritics("Né à Fès"), "Ne a Fes");
    EXPECT_EQ(unicode::foldDiacritics("éèàçô ÉÇ"), "eeaco EC");
    // Letters without accents, digits and punctuation such as '<' pass through unchanged.
    EXPECT_EQ(unicode::foldDiacritics("P<FRA12.3 ab"), "P<FRA12.3 ab");
    EXPECT_EQ(unicode::foldDiacritics("e\xCC\x81"), "e");  // decomposed accent
    EXPECT_EQ(unicode::foldDiacritics("\xD8\xA7\xD9\x84\xD8\xB1\xD8\xA8\xD8\xA7\xD8\xB7"),
              "\xD8\xA7\xD9\x84\xD8\xB1\xD8\xA8\xD8\xA7\xD8\xB7");  // Arabic letters stay
}

TEST(Unicode, CountsUserPerceivedCharactersAndComparesCanonically) {
    EXPECT_EQ(unicode::graphemeCount(""), 0u);
    EXPECT_EQ(unicode::graphemeCount("abc"), 3u);
    EXPECT_EQ(unicode::graphemeCount("e\xCC\x81t\xC3\xA9"), 3u);                // e+accent, t, é
    EXPECT_EQ(unicode::graphemeCount("\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"), 1u);  // a flag
    EXPECT_TRUE(unicode::canonicallyEqual("\xC3\xA9", "e\xCC\x81"));
    // Canonical equivalence does not fold case.
    EXPECT_FALSE(unicode::canonicallyEqual("e", "E"));
    // Malformed UTF-8 must not throw; what it splits into is not checked.
    EXPECT_NO_THROW(unicode::graphemes("\xFF\xFE bad"));
}

TEST(CalendarDate, ParsesOnlyRealDaysOfEightDigits) {
    struct Case {
        const char* text;
        const char* dotted;  // nullptr: refused
    };
    // 2021 and 1900 are not leap years but 2000 is, so only 29022000 gives a 29 February; day 00,
    // month 13, year 0000, seven digits, a letter and a leading full-width digit are all refused.
    const Case cases[] = {
        {"01022020", "01.02.2020"},
        {"29022020", "29.02.2020"},
        {"29022021", nullptr},
        {"31022020", nullptr},
        {"", nullptr},
        {"1022020", nullptr},
        {"0102202a", nullptr},
        {"00012020", nullptr},
        {"01132020", nullptr},
        {"01010000", nullptr},
        {"29021900", nullptr},
        {"29022000", "29.02.2000"},
        {"31129999", "31.12.9999"},
        {"０1022020", nullptr},
    };
    for (const auto& c : cases) {
        auto date = CalendarDate::parseDayMonthYear(c.text);
        if (c.dotted) {
            // ASSERT leaves the test at once, so dotted() is never called on an empty result.
            ASSERT_TRUE(date) << c.text;
            EXPECT_EQ(date->dotted(), c.dotted);
        } else {
            EXPECT_FALSE(date) << c.text;
        }
    }
}

TEST(CalendarDate, TodayFollowsTheInjectedClock) {
    std::tm noon{};
    noon.tm_year = 2031 - 1900;
    // tm_mon counts from 0, so 6 is July, and mktime reads these fields as local time.
    noon.tm_mon = 6;
    noon.tm_mday = 14;
    noon.tm_hour = 12;
    const auto fixed = std::chrono::system_clock::from_time_t(mktime(&noon));
    orvid::platform::WallClock::setSource([fixed] { return fixed; });
    EXPECT_EQ(CalendarDate::today(), (CalendarDate{2031, 7, 14}));
    // nullptr puts back the real clock, which is checked only loosely, through the year.
    orvid::platform::WallClock::setSource(nullptr);
    EXPECT_GE(CalendarDate::today().year, 2024);
}
