#pragma once
// Day numbers of the proleptic Gregorian calendar, counted from 1970-01-01, and the calendar
// dates they name. Automation dates and file times both use this calendar, with other epochs.

#include <cstdint>

struct CivilDate {
    std::int64_t year;
    unsigned month; // 1 to 12
    unsigned day;   // 1 to 31
};

constexpr bool IsLeapYear(std::int64_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

constexpr unsigned DaysInMonth(std::int64_t year, unsigned month) {
    constexpr unsigned lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : lengths[month - 1];
}

// Eras of 400 years repeat exactly, so the arithmetic works in March-based years inside an era.
constexpr std::int64_t DayNumberOfDate(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

constexpr CivilDate DateOfDayNumber(std::int64_t dayNumber) {
    dayNumber += 719468;
    const std::int64_t era = (dayNumber >= 0 ? dayNumber : dayNumber - 146096) / 146097;
    const std::int64_t dayOfEra = dayNumber - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const auto day = static_cast<unsigned>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const auto month = static_cast<unsigned>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// 0 = Sunday to 6 = Saturday; 1970-01-01 was a Thursday.
constexpr unsigned WeekdayOfDayNumber(std::int64_t dayNumber) {
    return static_cast<unsigned>(dayNumber >= -4 ? (dayNumber + 4) % 7 : (dayNumber + 5) % 7 + 6);
}

// Automation dates count days from 1899-12-30; file times count from 1601-01-01.
inline constexpr std::int64_t AutomationEpochDayNumber = DayNumberOfDate(1899, 12, 30);
inline constexpr std::int64_t FileTimeEpochDayNumber = DayNumberOfDate(1601, 1, 1);

static_assert(AutomationEpochDayNumber == -25569);
static_assert(FileTimeEpochDayNumber == -134774);
static_assert(WeekdayOfDayNumber(0) == 4);
