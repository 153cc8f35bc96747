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
// These are the general forms, for any year; the ones below use them outside the common range.
constexpr std::int64_t DayNumberOfDateInEras(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

constexpr CivilDate DateOfDayNumberInEras(std::int64_t dayNumber) {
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

// Days from 0000-03-01 (day number -719468) up to this many take the 32-bit forms below, which
// count centuries and March-based years with multiplications and shifts in place of divisions.
inline constexpr std::int64_t LastQuickMarchDay = 1'000'000'000;

constexpr std::int64_t DayNumberOfDate(std::int64_t year, unsigned month, unsigned day) {
    if (year < 1 || year > 1'000'000 || month < 1 || month > 12 || day < 1 || day > 1'000'000)
        return DayNumberOfDateInEras(year, month, day);
    const bool early = month <= 2;
    const auto marchYear = static_cast<std::uint32_t>(year) - (early ? 1 : 0);
    const std::uint32_t marchMonth = early ? month + 12 : month;
    const std::uint32_t century = marchYear / 100;
    const std::uint32_t yearDays = 1461 * marchYear / 4 - century + century / 4;
    const std::uint32_t monthDays = (979 * marchMonth - 2919) / 32;
    return static_cast<std::int64_t>(yearDays + monthDays + day - 1) - 719468;
}

constexpr CivilDate DateOfDayNumber(std::int64_t dayNumber) {
    const std::int64_t marchDay = dayNumber + 719468;
    if (marchDay < 0 || marchDay > LastQuickMarchDay)
        return DateOfDayNumberInEras(dayNumber);
    const std::uint32_t quarterDays = 4 * static_cast<std::uint32_t>(marchDay) + 3;
    const std::uint32_t century = quarterDays / 146097;
    const std::uint32_t dayOfCentury = quarterDays % 146097 / 4;
    const std::uint64_t yearParts = 2939745ULL * (4 * dayOfCentury + 3);
    const auto yearOfCentury = static_cast<std::uint32_t>(yearParts >> 32);
    const std::uint32_t dayOfYear = static_cast<std::uint32_t>(yearParts) / 2939745 / 4;
    const std::uint32_t monthParts = 2141 * dayOfYear + 197913;
    const std::uint32_t marchMonth = monthParts >> 16;
    const std::uint32_t day = (monthParts & 0xFFFF) / 2141 + 1;
    const bool early = dayOfYear >= 306; // January and February count with the year before
    return {static_cast<std::int64_t>(100 * century + yearOfCentury) + (early ? 1 : 0),
            early ? marchMonth - 12 : marchMonth, day};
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
static_assert(DayNumberOfDate(2000, 2, 29) == DayNumberOfDateInEras(2000, 2, 29));
static_assert(DateOfDayNumber(11016).month == 2 && DateOfDayNumber(11016).day == 29);
static_assert(DateOfDayNumber(-719468).year == 0 && DateOfDayNumber(-719468).month == 3);
