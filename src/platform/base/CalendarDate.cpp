/*
 * Validates, parses, formats and reads today's date as plain year, month and day numbers. make
 * checks each date against daysInMonth, and parseDayMonthYear reads fixed digit positions before
 * passing them to make.
 */
#include "platform/base/CalendarDate.h"

#include <cstdio>
#include <ctime>

#include "platform/base/WallClock.h"

namespace orvid {

int CalendarDate::daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    // Gregorian leap rule: a century year is a leap year only when divisible by 400; any other
    // century year keeps 28 days in February.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

std::optional<CalendarDate> CalendarDate::make(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
    if (day < 1 || day > daysInMonth(year, month)) return std::nullopt;
    return CalendarDate{year, month, day};
}

std::optional<CalendarDate> CalendarDate::parseDayMonthYear(const std::string& text) {
    if (text.size() != 8) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    auto number = [&](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
        return value;
    };
    // Digits 0-1 are the day, 2-3 the month and 4-7 the year, so a day of 31 in month 4 is refused
    // by make.
    return make(number(4, 4), number(2, 2), number(0, 2));
}

CalendarDate CalendarDate::today() {
    const std::time_t now = std::chrono::system_clock::to_time_t(platform::WallClock::now());
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0.
    return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string CalendarDate::dotted() const {
    char buffer[16];
    // The buffer holds the ten characters and the terminator for any year make accepts.
    std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", day, month, year);
    return buffer;
}

}  // namespace orvid
