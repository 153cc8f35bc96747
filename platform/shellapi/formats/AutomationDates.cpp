/*
 * Converts between automation dates (days as a double), SYSTEMTIME fields and FILETIME ticks, with
 * day numbers counted from 1970-01-01 as the common ground. A conversion shifts the epoch, leaves
 * the calendar to CivilDate.h and handles the time of day separately. SplitAutomationDate does the
 * work for VariantTimeToSystemTime, which only repacks its fields. The outputs are written after
 * the last check, so a failed call leaves them as they were.
 */
#include "platform/shellapi/formats/AutomationDates.h"

#include <cmath>
#include <ctime>
#include <limits>

#include "platform/shellapi/ShellApi.h"
#include "platform/shellapi/filesystem/FileSystemAccess.h"
#include "platform/shellapi/formats/CivilDate.h"

namespace {

constexpr std::int64_t MillisecondsPerDay = 86'400'000;
// A file time tick is 100 nanoseconds.
constexpr std::int64_t TicksPerMillisecond = 10'000;
constexpr std::int64_t TicksPerSecond = 10'000'000;
constexpr std::int64_t TicksPerDay = MillisecondsPerDay * TicksPerMillisecond;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t FileTimeEpochToUnixSeconds = -FileTimeEpochDayNumber * 86'400;

constexpr std::int64_t FirstAutomationDay =
    DayNumberOfDate(FirstAutomationYear, 1, 1) - AutomationEpochDayNumber;
constexpr std::int64_t LastAutomationDay =
    DayNumberOfDate(LastAutomationYear, 12, 31) - AutomationEpochDayNumber;
// These are 0100-01-01 and 9999-12-31. A change to the year limits or the epoch stops the build
// here instead of silently moving the accepted range.
static_assert(FirstAutomationDay == -657434);
static_assert(LastAutomationDay == 2958465);

std::int64_t TicksOf(const FILETIME& time) {
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined. A
    // file time with its top bit set comes out negative, which both callers refuse.
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                     time.dwLowDateTime);
}

// llround for the values met here (finite, not negative, far below 2^53) without the library
// call: the part past the whole number is exact, so comparing it with one half rounds as llround.
std::int64_t RoundHalfAway(double value) {
    const auto whole = static_cast<std::int64_t>(value);
    return value - static_cast<double>(whole) >= 0.5 ? whole + 1 : whole;
}

} // namespace

bool SplitAutomationDate(DATE date, bool wholeSeconds, CivilDateTime* parts) {
    // NaN needs this test of its own: it compares false with everything, so it would pass the
    // range check below.
    if (!std::isfinite(date))
        return false;
    // The whole part counts days from the epoch; the fraction is the time of day, counted forward
    // from that day's midnight also for days before the epoch (-1.25 is 1899-12-29 06:00).
    const double wholeDays = std::trunc(date);
    // The range is checked on the double, before the cast, because casting a value that does not
    // fit the integer is undefined.
    if (wholeDays < static_cast<double>(FirstAutomationDay) ||
        wholeDays > static_cast<double>(LastAutomationDay))
        return false;
    std::int64_t days = static_cast<std::int64_t>(wholeDays);
    const double fraction = std::fabs(date - wholeDays);
    // With whole seconds the fraction is scaled by 86,400 and rounded once, then multiplied back
    // to milliseconds. Rounding to milliseconds first could round the same time up twice.
    const std::int64_t unit = wholeSeconds ? 1000 : 1;
    std::int64_t milliseconds =
        RoundHalfAway(fraction * static_cast<double>(MillisecondsPerDay / unit)) * unit;
    // Rounding can fill the day: 23:59:59.6 in whole seconds gives 86,400,000, which becomes
    // 00:00:00 of the next day. Adding one is right before the epoch too, as the time of day runs
    // forward there. On the last day of 9999 there is no next day to move to.
    if (milliseconds >= MillisecondsPerDay) {
        milliseconds -= MillisecondsPerDay;
        ++days;
        if (days > LastAutomationDay)
            return false;
    }
    const std::int64_t dayNumber = days + AutomationEpochDayNumber;
    const CivilDate civil = DateOfDayNumber(dayNumber);
    parts->year = static_cast<int>(civil.year);
    parts->month = civil.month;
    parts->day = civil.day;
    // Less than a day of milliseconds: 32-bit division is cheaper.
    const auto dayMilliseconds = static_cast<std::uint32_t>(milliseconds);
    const std::uint32_t seconds = dayMilliseconds / 1000;
    parts->hour = seconds / 3600;
    parts->minute = seconds / 60 % 60;
    parts->second = seconds % 60;
    parts->millisecond = dayMilliseconds % 1000;
    parts->weekday = WeekdayOfDayNumber(dayNumber);
    return true;
}

int SystemTimeToVariantTime(const SYSTEMTIME* systemTime, DATE* variantTime) {
    if (!systemTime || !variantTime)
        return FALSE;
    const SYSTEMTIME& time = *systemTime;
    // The month is tested before DaysInMonth, which uses it as an array index. The day is checked
    // against the real month, so 1900-02-29 fails. The weekday in the input is not read.
    if (time.wYear < FirstAutomationYear || time.wYear > LastAutomationYear || time.wMonth < 1 ||
        time.wMonth > 12 || time.wDay < 1 || time.wDay > DaysInMonth(time.wYear, time.wMonth) ||
        time.wHour > 23 || time.wMinute > 59 || time.wSecond > 59 || time.wMilliseconds > 999)
        return FALSE;
    const std::int64_t days =
        DayNumberOfDate(time.wYear, time.wMonth, time.wDay) - AutomationEpochDayNumber;
    const std::int64_t milliseconds =
        ((time.wHour * 60 + time.wMinute) * 60 + time.wSecond) * 1000 + time.wMilliseconds;
    // The fraction moves away from zero on both sides of the epoch: 1899-12-29 06:00 is day -1
    // with fraction 0.25, stored as -1.25, the form SplitAutomationDate reads back.
    const double fraction =
        static_cast<double>(milliseconds) / static_cast<double>(MillisecondsPerDay);
    *variantTime =
        days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
    return TRUE;
}

int VariantTimeToSystemTime(DATE variantTime, SYSTEMTIME* systemTime) {
    CivilDateTime parts;
    // The null test comes first and the fields are read only after a successful split, as `parts`
    // starts uninitialised. SYSTEMTIME keeps the weekday between month and day, hence the order
    // below.
    if (!systemTime || !SplitAutomationDate(variantTime, false, &parts))
        return FALSE;
    *systemTime = {static_cast<WORD>(parts.year),    static_cast<WORD>(parts.month),
                   static_cast<WORD>(parts.weekday), static_cast<WORD>(parts.day),
                   static_cast<WORD>(parts.hour),    static_cast<WORD>(parts.minute),
                   static_cast<WORD>(parts.second),  static_cast<WORD>(parts.millisecond)};
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime) {
    if (!fileTime || !systemTime)
        return FALSE;
    const std::int64_t ticks = TicksOf(*fileTime);
    if (ticks < 0)
        return FALSE;
    const std::int64_t dayNumber = ticks / TicksPerDay + FileTimeEpochDayNumber;
    // Ticks below a millisecond are cut off, not rounded, so the time never carries into the next
    // day. The largest accepted tick count falls in the year 30828, which still fits a WORD.
    const std::int64_t milliseconds = ticks % TicksPerDay / TicksPerMillisecond;
    const CivilDate civil = DateOfDayNumber(dayNumber);
    *systemTime = {static_cast<WORD>(civil.year),
                   static_cast<WORD>(civil.month),
                   static_cast<WORD>(WeekdayOfDayNumber(dayNumber)),
                   static_cast<WORD>(civil.day),
                   static_cast<WORD>(milliseconds / 3'600'000),
                   static_cast<WORD>(milliseconds / 60'000 % 60),
                   static_cast<WORD>(milliseconds / 1000 % 60),
                   static_cast<WORD>(milliseconds % 1000)};
    return TRUE;
}

// The offset is the one in force at that instant (daylight saving time included), not today's.
BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localTime) {
    if (!fileTime || !localTime)
        return FALSE;
    const std::int64_t ticks = TicksOf(*fileTime);
    if (ticks < 0)
        return FALSE;
    // The whole seconds serve only to look up the offset; it is then added to the original ticks,
    // so the fraction of a second survives.
    const std::time_t unixSeconds =
        static_cast<std::time_t>(ticks / TicksPerSecond - FileTimeEpochToUnixSeconds);
    std::tm local{};
    if (!localtime_r(&unixSeconds, &local))
        return FALSE;
    const std::int64_t offset = static_cast<std::int64_t>(local.tm_gmtoff) * TicksPerSecond;
    // Both limits are tested before the addition: a zone west of UTC could take a time in the
    // first hours of 1601 below zero, and one east of it could overflow at the upper end.
    if ((offset < 0 && ticks < -offset) ||
        (offset > 0 && ticks > std::numeric_limits<std::int64_t>::max() - offset))
        return FALSE;
    *localTime = FileTimeOfTicks(ticks + offset);
    return TRUE;
}
