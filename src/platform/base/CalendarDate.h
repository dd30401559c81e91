#pragma once
#include <optional>
#include <string>

namespace orvid {

// A day on the proleptic Gregorian calendar, with no time zone: dates on documents are days.
struct CalendarDate {
    int year = 1970;
    int month = 1;
    int day = 1;

    // Exactly eight ASCII digits "ddMMyyyy" naming a real day (year 1..9999); nothing otherwise.
    static std::optional<CalendarDate> parseDayMonthYear(const std::string& text);
    // Builds a date when the three numbers name a real day.
    static std::optional<CalendarDate> make(int year, int month, int day);
    static int daysInMonth(int year, int month);
    // Today in the local time zone of the process, from WallClock.
    static CalendarDate today();

    std::string dotted() const;  // "dd.MM.yyyy"
    auto operator<=>(const CalendarDate&) const = default;
};

}  // namespace orvid
