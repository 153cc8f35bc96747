/*
 * Checks the conversions between split system times, file times, Unix times and automation dates
 * (a double counting days from 1899-12-30), the counted strings that carry automation text, and
 * the date text made for a locale. Expected values are literals where a rule is to be pinned down,
 * and otherwise come from Qt's calendar and locale formatter or from a second, plainer
 * calculation. Date text follows the process-wide default QLocale, so a test sets that before it
 * asks for text. The fixture puts the C locale back afterwards and checks that each test has freed
 * the strings it allocated.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <vector>

#include "platform/shellapi/ShellApi.h"
#include "platform/shellapi/filesystem/FileSystemAccess.h"
#include "platform/shellapi/formats/CivilDate.h"
#include "platform/shellapi/formats/DateTimePattern.h"
#include "platform/shellapi/formats/FormatSupport.h"
#include "tests/support/TestEnvironment.h"

namespace {

// The third member, the day of the week, is left 0 rather than worked out. Nothing is checked, so
// impossible dates such as month 13 can be built for the tests of refusal.
SYSTEMTIME Time(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                int millisecond = 0) {
    return {static_cast<WORD>(year),   static_cast<WORD>(month),      0,
            static_cast<WORD>(day),    static_cast<WORD>(hour),       static_cast<WORD>(minute),
            static_cast<WORD>(second), static_cast<WORD>(millisecond)};
}

// The day of the week is left out on purpose: Time() sets it to 0, while a converted time carries
// the real one.
bool SameTime(const SYSTEMTIME& left, const SYSTEMTIME& right) {
    return left.wYear == right.wYear && left.wMonth == right.wMonth && left.wDay == right.wDay &&
           left.wHour == right.wHour && left.wMinute == right.wMinute &&
           left.wSecond == right.wSecond && left.wMilliseconds == right.wMilliseconds;
}

// The buffer holds even nonsense values: seven 16-bit fields of at most five digits and six
// separators make 41 characters. The day of the week is not shown, so tests that care compare it
// separately.
std::string Show(const SYSTEMTIME& time) {
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", time.wYear, time.wMonth,
                  time.wDay, time.wHour, time.wMinute, time.wSecond, time.wMilliseconds);
    return text;
}

// The length is passed along, so the copy does not depend on a terminator. QString's units are
// UTF-16 already and need no conversion.
std::u16string WideOf(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<size_t>(text.size()));
}

// Converts to UTF-8, the form in which QString::toStdString() gives the expected texts.
std::string Narrow(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

// The format the date text follows: the locale's short one with four-digit years.
QString ShortFormatOf(const QLocale& locale) {
    // Expected texts built from this rest on WithFourDigitYears themselves, so the widening has
    // its own tests with literal patterns further down.
    return WithFourDigitYears(locale.dateTimeFormat(QLocale::ShortFormat));
}

class DateTest : public ReleasedResourcesTest {
protected:
    void SetUp() override {
        ReleasedResourcesTest::SetUp();
        // The count is taken relative to the start, since strings held elsewhere in the process
        // would make a comparison with zero fail.
        stringsAtStart = LiveAutomationStrings();
    }
    void TearDown() override {
        // The default locale belongs to the whole process and would otherwise carry over into the
        // next test.
        QLocale::setDefault(QLocale::c());
        EXPECT_EQ(LiveAutomationStrings(), stringsAtStart) << "automation strings leaked";
        ReleasedResourcesTest::TearDown();
    }

private:
    // Number of live automation strings when the test began; TearDown expects the same number
    // again.
    long stringsAtStart = 0;
};

TEST_F(DateTest, AutomationDatesCountDaysFromTheEpoch) {
    // The sign belongs to the whole days, while the fraction counts forward from that day's
    // midnight. So 06:00 on 1899-12-29 is day -1 with fraction 0.25, written -1.25, and not -0.75.
    // February 28 and March 1 of 1900 are the neighbours 60 and 61, as 1900 has no leap day. In
    // the last row, 14:03:09.5 is 50589.5 seconds.
    const struct {
        SYSTEMTIME time;
        DATE date;
    } cases[] = {
        {Time(1899, 12, 30), 0.0},
        {Time(1899, 12, 31), 1.0},
        {Time(1899, 12, 29), -1.0},
        {Time(1899, 12, 30, 6), 0.25},
        {Time(1899, 12, 29, 6), -1.25},
        {Time(1899, 12, 28, 18), -2.75},
        {Time(1900, 1, 1), 2.0},
        {Time(1900, 2, 28), 60.0},
        {Time(1900, 3, 1), 61.0},
        {Time(2000, 1, 1, 12), 36526.5},
        {Time(2000, 2, 29), 36585.0},
        {Time(1600, 2, 29), -109512.0},
        {Time(100, 1, 1), -657434.0},
        {Time(100, 1, 1, 12), -657434.5},
        {Time(9999, 12, 31), 2958465.0},
        {Time(9999, 12, 31, 23, 59, 59), 2958465.0 + 86399.0 / 86400.0},
        {Time(2023, 1, 5, 14, 3, 9, 500), 44931.0 + (50589.5) / 86400.0},
    };
    for (const auto& entry : cases) {
        // The start value lies far outside the calendar, so a call that reports success without
        // writing a date fails the comparison.
        DATE date = -1e9;
        ASSERT_TRUE(SystemTimeToVariantTime(&entry.time, &date)) << Show(entry.time);
        // A tolerance of 1e-9 day is about 0.09 ms, less than the smallest unit a system time
        // holds.
        EXPECT_NEAR(date, entry.date, 1e-9) << Show(entry.time);
        SYSTEMTIME back{};
        // The way back starts from the table's date and not from the one just computed, so each
        // direction is tested by itself.
        ASSERT_TRUE(VariantTimeToSystemTime(entry.date, &back)) << Show(entry.time);
        EXPECT_TRUE(SameTime(back, entry.time)) << Show(back) << " for " << Show(entry.time);
    }
}

TEST_F(DateTest, TheFractionCountsForwardAlsoBeforeTheEpoch) {
    SYSTEMTIME time{};
    // The whole part of -0.25 is day 0, so this is the same instant as +0.25.
    ASSERT_TRUE(VariantTimeToSystemTime(-0.25, &time));
    EXPECT_EQ(Show(time), "1899-12-30 06:00:00.000");
    ASSERT_TRUE(VariantTimeToSystemTime(-1.75, &time));
    EXPECT_EQ(Show(time), "1899-12-29 18:00:00.000");
    // A fraction that rounds to the next midnight is that next day.
    ASSERT_TRUE(VariantTimeToSystemTime(-1.9999999999, &time));
    // The whole part is day -1, 1899-12-29, and the fraction is within 0.01 ms of a full day.
    // Rounding carries it forward to the 30th, not back to the 28th.
    EXPECT_EQ(Show(time), "1899-12-30 00:00:00.000");
    ASSERT_TRUE(VariantTimeToSystemTime(0.9999999999, &time));
    EXPECT_EQ(Show(time), "1899-12-31 00:00:00.000");
    // The weekday has to be that of the day reached by rounding, not of the day before the carry.
    EXPECT_EQ(time.wDayOfWeek, 0); // a Sunday
    ASSERT_TRUE(VariantTimeToSystemTime(44931.0, &time));
    EXPECT_EQ(time.wDayOfWeek, 4); // 2023-01-05, a Thursday
}

TEST_F(DateTest, YearsOutsideOneHundredToNineThousandAreInvalid) {
    // The value 12.0 is a marker: a refused conversion must leave the caller's date as it was.
    DATE date = 12.0;
    // The first two times lie just outside the calendar, one second before year 100 and at the
    // start of year 10000. February 29 is refused in 1700 and 1900, which are divisible by 100 but
    // not by 400; the table above accepts it in 1600 and 2000.
    for (const SYSTEMTIME& time :
         {Time(99, 12, 31, 23, 59, 59), Time(10000, 1, 1), Time(0, 1, 1), Time(2023, 0, 1),
          Time(2023, 13, 1), Time(2023, 1, 0), Time(2023, 1, 32), Time(2023, 2, 29),
          Time(1900, 2, 29), Time(1700, 2, 29), Time(2023, 4, 31), Time(2023, 1, 1, 24),
          Time(2023, 1, 1, 0, 60), Time(2023, 1, 1, 0, 0, 60), Time(2023, 1, 1, 0, 0, 0, 1000)}) {
        EXPECT_EQ(SystemTimeToVariantTime(&time, &date), 0) << Show(time);
        EXPECT_EQ(date, 12.0);
    }
    SYSTEMTIME time = Time(2000, 1, 1);
    // NaN compares false with everything, so a range check has to ask whether the date is inside;
    // asking whether it is below or above would let NaN through. Doubles of this size lie about
    // 4.7e-10 apart, so 2958465.9999999999 is read as 2958466.0.
    for (const DATE invalid :
         {-657435.0, -657435.5, 2958466.0, 2958465.9999999999, 1e300,
          std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(VariantTimeToSystemTime(invalid, &time), 0) << invalid;
        // The output keeps the year it had before the call, so a refusal writes nothing here
        // either.
        EXPECT_EQ(time.wYear, 2000);
    }
    // A null input or output is answered with 0, like an invalid date.
    EXPECT_EQ(SystemTimeToVariantTime(nullptr, &date), 0);
    EXPECT_EQ(VariantTimeToSystemTime(0.0, nullptr), 0);
}

// Every few days of the whole range, at changing times, converts there and back exactly: the
// caller counts a date as valid only when it does.
TEST_F(DateTest, EveryDateComesBackTheSame) {
    DATE date = 0;
    SYSTEMTIME time = Time(100, 1, 1);
    int checked = 0;
    // Whole days are exact in a double, so the steps do not drift. The range is 3,615,899 days, a
    // multiple of 7, so the loop ends exactly on the last valid day after 516,558 rounds.
    for (DATE day = -657434; day <= 2958465; day += 7, ++checked) {
        SYSTEMTIME split{};
        ASSERT_TRUE(VariantTimeToSystemTime(day, &split)) << day;
        // The time of day changes with the counter while the date stays as converted. 7 shares no
        // factor with 60 and 37 none with 1000, so all seconds and milliseconds come up.
        split.wHour = static_cast<WORD>(checked % 24);
        split.wMinute = static_cast<WORD>(checked % 60);
        split.wSecond = static_cast<WORD>((checked * 7) % 60);
        split.wMilliseconds = static_cast<WORD>((checked * 37) % 1000);
        ASSERT_TRUE(SystemTimeToVariantTime(&split, &date)) << Show(split);
        ASSERT_TRUE(VariantTimeToSystemTime(date, &time));
        // An exact match is possible because even at the far end neighbouring doubles are about
        // 0.04 ms apart, so rounding to the millisecond recovers the value.
        ASSERT_TRUE(SameTime(time, split)) << Show(time) << " for " << Show(split);
    }
    // Shows that the loop really covered the range and did not end early.
    EXPECT_GT(checked, 500000);
}

// The quick 32-bit calendar forms give the era forms' answers for every day they take, on both
// sides of where they hand over, and round trip.
TEST_F(DateTest, QuickCalendarFormsMatchTheEraForms) {
    const auto same = [](const CivilDate& left, const CivilDate& right) {
        return left.year == right.year && left.month == right.month && left.day == right.day;
    };
    std::vector<std::int64_t> dayNumbers;
    // Every day from 0000-01-01 to 10000-01-01, then every 13th to past the last file time.
    for (std::int64_t day = -719528 - 400; day <= 2'932'897; ++day)
        dayNumbers.push_back(day);
    for (std::int64_t day = 2'932'897; day <= 10'600'000; day += 13)
        dayNumbers.push_back(day);
    // -719468 is 0000-03-01, the day from which March-based years are counted; subtracting it from
    // a March-based number gives a day number from 1970. The 800 days on either side of each edge
    // cover more than two years.
    for (const std::int64_t edge : {std::int64_t{-719468}, LastQuickMarchDay - 719468})
        for (std::int64_t day = edge - 800; day <= edge + 800; ++day)
            dayNumbers.push_back(day);
    // These numbers do not fit in 32 bits, apart from the second, which lies one day before a
    // whole number of 400-year eras of 146,097 days. They show that the quick form passes on what
    // it cannot hold.
    for (const std::int64_t far : {std::int64_t{-1'000'000'000'000}, std::int64_t{-146097 * 7 - 1},
                                   std::int64_t{5'000'000'000}, std::int64_t{1'000'000'000'000}})
        dayNumbers.push_back(far);
    for (const std::int64_t day : dayNumbers) {
        // DateOfDayNumber may take the quick form or hand over; DateOfDayNumberInEras is the
        // yardstick for both cases.
        const CivilDate quick = DateOfDayNumber(day);
        const CivilDate general = DateOfDayNumberInEras(day);
        ASSERT_TRUE(same(quick, general))
            << day << ": " << quick.year << "-" << quick.month << "-" << quick.day << " vs "
            << general.year << "-" << general.month << "-" << general.day;
        // The way back is checked against the day itself, so two forms that were wrong in the same
        // way would still be noticed.
        ASSERT_EQ(DayNumberOfDate(quick.year, quick.month, quick.day), day) << day;
    }
    // Days past the month's end count on, as in the era form.
    std::vector<std::int64_t> years;
    // Each year up to 10001 is taken, then every seventh up to 31000, which is past the last year
    // of a file time.
    for (std::int64_t year = -2; year <= 31000; year += year < 10'001 ? 1 : 7)
        years.push_back(year);
    for (std::int64_t year = 999'000; year <= 1'001'000; ++year)
        years.push_back(year);
    // Days 0 and 400 are no calendar days. Day 0 also shows that the unsigned argument does not
    // wrap when the count goes below the first of the month.
    for (const std::int64_t year : years)
        for (unsigned month = 1; month <= 12; ++month)
            for (const unsigned day : {1u, 28u, 29u, 30u, 31u, 0u, 400u})
                ASSERT_EQ(DayNumberOfDate(year, month, day),
                          DayNumberOfDateInEras(year, month, day))
                    << year << "-" << month << "-" << day;
}

TEST_F(DateTest, FileTimesAreUniversalTime) {
    SYSTEMTIME time{};
    // Zero ticks is the start of the file-time count, not an error.
    FILETIME zero{0, 0};
    ASSERT_TRUE(FileTimeToSystemTime(&zero, &time));
    EXPECT_EQ(Show(time), "1601-01-01 00:00:00.000");
    EXPECT_EQ(time.wDayOfWeek, 1); // a Monday
    // 2001-02-03 04:05:06.789 UTC: Unix time 981173106.
    const std::uint64_t ticks = (981173106ULL + 11644473600ULL) * 10000000ULL + 7890000ULL;
    const FILETIME instant{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
    ASSERT_TRUE(FileTimeToSystemTime(&instant, &time));
    EXPECT_EQ(Show(time), "2001-02-03 04:05:06.789");
    // Days count from Sunday as 0, so 6 is a Saturday.
    EXPECT_EQ(time.wDayOfWeek, 6);
    // This is the largest signed 64-bit tick count. One tick more sets the top bit, which makes
    // the value negative and is refused below.
    const FILETIME last{0xFFFFFFFF, 0x7FFFFFFF};
    ASSERT_TRUE(FileTimeToSystemTime(&last, &time));
    EXPECT_EQ(time.wYear, 30828);
    const FILETIME negative{0, 0x80000000};
    EXPECT_FALSE(FileTimeToSystemTime(&negative, &time));
}

// Unix times of any 64-bit value become file-time ticks without wrapping: INT64_MIN (no date)
// before 1601, the last tick (the year 30828, no automation date) after what a file time holds.
TEST_F(DateTest, UnixTimesBeyondAFileTimeStopAtItsLastTick) {
    constexpr std::int64_t epoch = 11'644'473'600;
    // The division drops the part of a second that is left over, 4,775,807 ticks, so this second
    // begins within a file time's range but does not end within it.
    constexpr std::int64_t lastSecond = INT64_MAX / 10'000'000 - epoch;
    // One nanosecond before 1601 is already no date, while 100 ns past a second is exactly one
    // tick more. In the last representable second, 999,999,999 ns would be 9,999,999 ticks where
    // 4,775,807 are left, so the result stops at INT64_MAX. The seconds 2^40 and 2^62 are past the
    // end too and must not wrap in the multiplication.
    const struct {
        std::int64_t seconds;
        std::int64_t nanoseconds;
        std::int64_t ticks;
    } cases[] = {
        {INT64_MIN, 0, INT64_MIN},
        {-epoch - 1, 999'999'999, INT64_MIN},
        {-epoch, 0, 0},
        {0, 100, epoch * 10'000'000 + 1},
        {lastSecond, 0, (lastSecond + epoch) * 10'000'000},
        {lastSecond, 999'999'999, INT64_MAX},
        {lastSecond + 1, 0, INT64_MAX},
        {std::int64_t{1} << 40, 0, INT64_MAX},
        {std::int64_t{1} << 62, 0, INT64_MAX},
        {INT64_MAX, 999'999'999, INT64_MAX},
    };
    for (const auto& one : cases) {
        EXPECT_EQ(FileTimeTicksOf(one.seconds, one.nanoseconds), one.ticks)
            << one.seconds << " s " << one.nanoseconds << " ns";
    }
    // The stopped value is followed on its way to a date: it still splits into a system time, and
    // its year is then too late for an automation date.
    const auto last = static_cast<std::uint64_t>(INT64_MAX);
    const FILETIME latest{static_cast<DWORD>(last & 0xFFFFFFFF), static_cast<DWORD>(last >> 32)};
    SYSTEMTIME time{};
    ASSERT_TRUE(FileTimeToSystemTime(&latest, &time));
    DATE date = 0;
    EXPECT_FALSE(SystemTimeToVariantTime(&time, &date));
    FILETIME local{};
    SYSTEMTIME localTime{};
    // In a zone ahead of UTC the shift would go past the last tick, so the call may fail on some
    // machines. Where it succeeds, the local time must be no automation date either.
    if (FileTimeToLocalFileTime(&latest, &local)) {
        ASSERT_TRUE(FileTimeToSystemTime(&local, &localTime));
        EXPECT_FALSE(SystemTimeToVariantTime(&localTime, &date));
    }
}

// The local offset is the one of the instant itself, summer time included.
TEST_F(DateTest, LocalFileTimesUseTheOffsetOfTheirInstant) {
    const char* previous = std::getenv("TZ");
    // A copy is needed because setenv below may replace the text that getenv points to.
    const std::string saved = previous ? previous : "";
    const auto fileTime = [](std::int64_t unixSeconds) {
        const auto ticks = static_cast<std::uint64_t>((unixSeconds + 11644473600LL) * 10000000LL);
        return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
    };
    // Returns the hour alone, which is enough to see the offset.
    const auto localHour = [](const FILETIME& utc) {
        FILETIME local{};
        SYSTEMTIME time{};
        EXPECT_TRUE(FileTimeToLocalFileTime(&utc, &local));
        EXPECT_TRUE(FileTimeToSystemTime(&local, &time));
        return static_cast<int>(time.wHour);
    };
    // In this notation the sign counts westward, so CET-1 is one hour ahead of UTC. Summer time
    // runs from the last Sunday in March to the last Sunday in October. Noon UTC is therefore
    // 13:00 in January and 14:00 in July, whatever the offset on the day the test runs.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    // The C library takes up a changed TZ when tzset is called, so each setenv is followed by it.
    tzset();
    EXPECT_EQ(localHour(fileTime(1673784000)), 13); // 2023-01-15 12:00 UTC
    EXPECT_EQ(localHour(fileTime(1689422400)), 14); // 2023-07-15 12:00 UTC
    setenv("TZ", "UTC0", 1);
    tzset();
    EXPECT_EQ(localHour(fileTime(1689422400)), 12);
    // EST5 is five hours behind UTC, so the first file time would fall on 1600-12-31 at 19:00, a
    // negative tick count.
    setenv("TZ", "EST5", 1);
    tzset();
    // Before 1601 in local time there is nothing to show.
    const FILETIME first{0, 0};
    FILETIME local{};
    EXPECT_FALSE(FileTimeToLocalFileTime(&first, &local));
    // An unset TZ is put back as unset, since an empty value means something else. The checks
    // above are non-fatal so that a failure still reaches this point.
    if (previous)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(DateTest, AutomationStringsAreCountedAndTerminated) {
    const long before = LiveAutomationStrings();
    BSTR text = SysAllocString(u"abc");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringLen(text), 3u);
    EXPECT_EQ(text[3], u'\0');
    std::uint32_t prefix = 0;
    // The four bytes before the text hold its length in bytes without the terminator: three UTF-16
    // units make 6. memcpy reads them without assuming that the address may be used as a 32-bit
    // object.
    std::memcpy(&prefix, reinterpret_cast<char*>(text) - sizeof prefix, sizeof prefix);
    EXPECT_EQ(prefix, 6u);
    EXPECT_EQ(LiveAutomationStrings(), before + 1);
    // An empty string is a real block of length 0 that has to be freed. A null source gives null
    // and nothing to free, and the length and free calls accept null.
    BSTR empty = SysAllocString(u"");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
    SysFreeString(text);
    SysFreeString(empty);
    EXPECT_EQ(LiveAutomationStrings(), before);
}

// Blocks are used again once freed: every string, short or long, made from a text or a length,
// has its own length, text and end, whatever was freed before it.
TEST_F(DateTest, AutomationStringsOfEveryLengthKeepTheirText) {
    const long before = LiveAutomationStrings();
    // The text is longer than the longest string tested, 130 units, so there are letters behind
    // every prefix taken from it.
    std::u16string source;
    for (int i = 0; i < 200; ++i)
        source += static_cast<char16_t>(u'a' + i % 26);
    // The fatal check leaves just this lambda, not the test.
    const auto check = [&](BSTR text, size_t length) {
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(SysStringLen(text), length);
        std::uint32_t prefix = 0;
        std::memcpy(&prefix, reinterpret_cast<char*>(text) - sizeof prefix, sizeof prefix);
        EXPECT_EQ(prefix, length * 2);
        EXPECT_EQ(std::u16string(text, length), source.substr(0, length));
        EXPECT_EQ(text[length], u'\0');
    };
    // Each round frees a different third of the lengths early, so over three rounds each length
    // has its turn.
    for (size_t round = 0; round < 3; ++round) {
        std::vector<BSTR> strings;
        for (size_t length = 0; length <= 130; ++length) {
            const std::u16string text = source.substr(0, length);
            BSTR fromText = SysAllocString(text.c_str());
            check(fromText, length);
            // Here the source goes on with a letter where the string ends, so the terminator has
            // to be written by the call and cannot come from the copy.
            BSTR fromLength = SysAllocStringLen(source.data(), static_cast<unsigned>(length));
            check(fromLength, length);
            // A null source with a length asks for a zeroed string. In a block used before, old
            // letters would show if the text were not cleared.
            BSTR zeroed = SysAllocStringLen(nullptr, static_cast<unsigned>(length));
            ASSERT_NE(zeroed, nullptr);
            EXPECT_EQ(std::u16string(zeroed, length), std::u16string(length, u'\0'));
            EXPECT_EQ(zeroed[length], u'\0');
            strings.insert(strings.end(), {fromText, fromLength, zeroed});
            // Some freed at once, so that the next ones take their blocks.
            if (length % 3 == round) {
                // The last one added is the zeroed string, so the two with letters stay for the
                // check below.
                SysFreeString(strings.back());
                strings.pop_back();
            }
        }
        // Freed strings must leave the count even if their blocks are kept for later use. In the
        // first round 44 of the 393 are gone, leaving 349.
        EXPECT_EQ(LiveAutomationStrings(), before + static_cast<long>(strings.size()));
        // The survivors still hold their text after the blocks freed around them went again.
        for (const BSTR text : strings) {
            const size_t length = SysStringLen(text);
            const std::u16string held(text, length);
            // The list does not record how a string was made, so either its letters or its zeros
            // are accepted.
            EXPECT_TRUE(held == source.substr(0, length) || held == std::u16string(length, u'\0'))
                << length;
        }
        for (BSTR text : strings)
            SysFreeString(text);
        EXPECT_EQ(LiveAutomationStrings(), before);
    }
}

// UTC has no summer time, so no wall time is skipped or shifted. Milliseconds are dropped, which
// suits the whole-second times used with it.
QDateTime WallTime(const SYSTEMTIME& time) {
    return QDateTime(QDate(time.wYear, time.wMonth, time.wDay),
                     QTime(time.wHour, time.wMinute, time.wSecond), Qt::UTC);
}

// Returns a copy and frees the automation string at once, so callers cannot upset the fixture's
// count. The text follows the default QLocale, which the caller has to set beforehand. A failed
// call is reported and gives an empty text.
std::u16string DateText(DATE date) {
    BSTR text = nullptr;
    const HRESULT result = VarBstrFromDate(date, LOCALE_USER_DEFAULT, 0, &text);
    EXPECT_EQ(result, S_OK);
    std::u16string copy = text ? std::u16string(text, SysStringLen(text)) : u"";
    SysFreeString(text);
    return copy;
}

// The hand-made formatter writes what the locale itself writes, for locales with other digits,
// quoted text, twelve-hour clocks and month names.
TEST_F(DateTest, DateTextIsTheLocalesShortDateAndTime) {
    // QLocale::system() brings in the locale of the machine, so that row can differ from one
    // computer to another.
    const QLocale locales[] = {
        QLocale(QLocale::English, QLocale::UnitedStates),
        QLocale(QLocale::German, QLocale::Germany),
        QLocale(QLocale::French, QLocale::France),
        QLocale(QLocale::Japanese, QLocale::Japan),
        QLocale::c(),
        QLocale::system(),
        QLocale(QLocale::English, QLocale::UnitedKingdom),
        QLocale(QLocale::Korean, QLocale::SouthKorea),
        QLocale(QLocale::Arabic, QLocale::Egypt),
        QLocale(QLocale::Bulgarian, QLocale::Bulgaria),
        QLocale(QLocale::Finnish, QLocale::Finland),
        QLocale(QLocale::Hindi, QLocale::India),
        QLocale(QLocale::Burmese, QLocale::Myanmar),
        QLocale(QLocale::Chinese, QLocale::China),
        QLocale(QLocale::Hebrew, QLocale::Israel),
        QLocale(QLocale::Persian, QLocale::Iran),
    };
    // Besides ordinary times these hold the first and last year, a leap day, midnight, the hour
    // after noon, and a date before day 0 whose fraction counts forward.
    const SYSTEMTIME times[] = {
        Time(2023, 1, 5, 14, 3, 9),   Time(1999, 12, 31, 0, 0, 0),    Time(2000, 2, 29, 12, 30, 59),
        Time(100, 1, 1, 0, 0, 0),     Time(9999, 12, 31, 23, 59, 59), Time(1899, 12, 29, 6, 0, 0),
        Time(1970, 6, 15, 11, 59, 1), Time(1605, 11, 5, 23, 0, 0),
    };
    for (const QLocale& locale : locales) {
        QLocale::setDefault(locale);
        for (const SYSTEMTIME& time : times) {
            DATE date = 0;
            ASSERT_TRUE(SystemTimeToVariantTime(&time, &date));
            EXPECT_EQ(Narrow(DateText(date)),
                      locale.toString(WallTime(time), ShortFormatOf(locale)).toStdString())
                << locale.name().toStdString() << " " << Show(time);
        }
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // These literals do not pass through Qt's formatter as the loop's expectations do. 50589
    // seconds are 14:03:09, and both short forms leave the seconds out.
    EXPECT_EQ(DateText(44931.0 + 50589.0 / 86400.0), u"1/5/2023 2:03 PM");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(DateText(44931.0 + 50589.0 / 86400.0), u"05.01.2023 14:03");
}

// A two-digit year field becomes four digits; everything else stays as the locale has it, so
// locales that already write four digits keep their pattern.
TEST_F(DateTest, ShortDatesWriteTheYearInFourDigits) {
    struct Case {
        QLocale locale;
        const char* pattern;
        const char16_t* text; // 2024-01-15 10:05
    };
    // Patterns and texts are written out by hand and rest on the locale data that comes with Qt; a
    // change in that data shows up here first.
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "M/d/yyyy h:mm AP",
         u"1/15/2024 10:05 AM"},
        {QLocale(QLocale::German, QLocale::Germany), "dd.MM.yyyy HH:mm", u"15.01.2024 10:05"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "dd/MM/yyyy HH:mm",
         u"15/01/2024 10:05"},
        {QLocale(QLocale::Japanese, QLocale::Japan), "yyyy/MM/dd H:mm", u"2024/01/15 10:05"},
        {QLocale::c(), "d MMM yyyy HH:mm:ss", u"15 Jan 2024 10:05:00"},
    };
    const SYSTEMTIME time = Time(2024, 1, 15, 10, 5, 0);
    DATE date = 0;
    ASSERT_TRUE(SystemTimeToVariantTime(&time, &date));
    for (const Case& c : cases) {
        // The pattern is checked apart from the text, so a failure tells whether the format or the
        // formatting differs.
        EXPECT_EQ(ShortFormatOf(c.locale).toStdString(), QString::fromUtf8(c.pattern).toStdString())
            << c.locale.name().toStdString();
        QLocale::setDefault(c.locale);
        EXPECT_EQ(Narrow(DateText(date)), Narrow(c.text)) << c.locale.name().toStdString();
    }
}

TEST_F(DateTest, OnlyUnquotedTwoDigitYearFieldsWiden) {
    // A run of exactly two y's is widened; runs of one, three, four or five stay. Quoted text is
    // left alone, a doubled quote inside it does not end it, and a quote that is never closed
    // reaches to the end. A doubled quote outside stands for itself and opens nothing. Capital Y
    // is no year field.
    const struct {
        const char* format;
        const char* widened;
    } cases[] = {
        {"yy", "yyyy"},
        {"d.M.yy", "d.M.yyyy"},
        {"yyyy-MM-dd", "yyyy-MM-dd"},
        {"y yyy yyyyy", "y yyy yyyyy"},
        {"'yy' yy", "'yy' yyyy"},
        {"'it''s yy' yy", "'it''s yy' yyyy"},
        {"'' yy ''", "'' yyyy ''"},
        {"yy 'unterminated yy", "yyyy 'unterminated yy"},
        {"YY dd", "YY dd"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithFourDigitYears(QString::fromUtf8(c.format)).toStdString(), c.widened)
            << c.format;
}

TEST_F(DateTest, DateTextRoundsToTheNearestSecond) {
    // The C locale's short format shows seconds, without which the rounding could not be seen.
    QLocale::setDefault(QLocale::c());
    // 23:59:59.6 on 2023-01-05 is midnight of the next day.
    EXPECT_EQ(DateText(44931.0 + 86399.6 / 86400.0), u"6 Jan 2023 00:00:00");
    // 0.4 of a second rounds down, so the day stays.
    EXPECT_EQ(DateText(44931.0 + 86399.4 / 86400.0), u"5 Jan 2023 23:59:59");
}

TEST_F(DateTest, InvalidDatesHaveNoText) {
    for (const DATE invalid :
         {-657435.0, 2958466.0, 2958465.99999999, std::numeric_limits<double>::quiet_NaN()}) {
        // The pointer starts as something other than null, so the null checked below must have
        // been written by the failing call.
        BSTR text = reinterpret_cast<BSTR>(&text);
        // 2958465.99999999 lies inside the last day but less than 1 ms before its end. Rounded to
        // the second it would be the first day of year 10000, so it has no text.
        EXPECT_EQ(VarBstrFromDate(invalid, LOCALE_USER_DEFAULT, 0, &text), DISP_E_TYPEMISMATCH);
        EXPECT_EQ(text, nullptr);
    }
    // The date is valid here, so the result is due to the missing output pointer alone.
    EXPECT_EQ(VarBstrFromDate(0.0, LOCALE_USER_DEFAULT, 0, nullptr), E_POINTER);
}

// Formats beyond the locales' short ones: names of days and months, quotes, odd repeat counts and
// the cases of the morning/afternoon marker.
TEST_F(DateTest, PatternsMatchTheLocalesFormatter) {
    const char* formats[] = {
        "dddd d MMMM yyyy 'at' h:mm:ss ap",
        "ddd dd MMM yy HH:mm A",
        "'' 'it''s' yyy ddddd MMMMM",
        "hh 'o''clock' AP",
        "Ap aP a A h",
        "'unterminated yyyy",
        "H:m:s HH:mm:ss",
        "yyyyy y M d",
        "h:mm (no marker)",
        "zzz t",
    };
    const QLocale locales[] = {QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::German, QLocale::Germany),
                               QLocale(QLocale::Japanese, QLocale::Japan),
                               QLocale(QLocale::Arabic, QLocale::Egypt)};
    // The three times fall after noon, half an hour after midnight and just past noon, where
    // twelve-hour clocks and their markers are easily confused.
    const SYSTEMTIME times[] = {Time(2023, 1, 5, 14, 3, 9), Time(2024, 7, 14, 0, 30, 0),
                                Time(1987, 10, 4, 12, 0, 5)};
    for (const QLocale& locale : locales) {
        for (const char* format : formats) {
            // One pattern object serves the three times, so Append must not keep anything from the
            // date before.
            const DateTimePattern pattern(locale, QString::fromUtf8(format));
            for (const SYSTEMTIME& time : times) {
                DATE date = 0;
                ASSERT_TRUE(SystemTimeToVariantTime(&time, &date));
                CivilDateTime parts{};
                // The flag asks for rounding to whole seconds, matching WallTime, which has no
                // milliseconds.
                ASSERT_TRUE(SplitAutomationDate(date, true, &parts));
                std::u16string text;
                // Append adds to the end of the text, which is why each time starts with a new
                // string.
                pattern.Append(parts, text);
                EXPECT_EQ(text, WideOf(locale.toString(WallTime(time), QString::fromUtf8(format))))
                    << locale.name().toStdString() << " '" << format << "' " << Show(time);
            }
        }
    }
}

// Milliseconds, which the short date never shows, and the zone name: as the formatter writes
// them for a time without a zone.
TEST_F(DateTest, FractionsAndZonesMatchTheLocalesFormatter) {
    const QLocale locales[] = {QLocale::c(), QLocale(QLocale::Arabic, QLocale::Egypt)};
    for (const QLocale& locale : locales) {
        const DateTimePattern pattern(locale, u"s.z|zz|zzz|zzzz|t|tt");
        // 0, 7, 40, 100 and 500 have leading or trailing zeros, the cases in which short and long
        // fraction fields differ.
        for (const unsigned millisecond : {0u, 7u, 40u, 100u, 123u, 500u, 999u}) {
            // The parts are written directly, so no rounding of a date comes between the
            // milliseconds and their text. The last member is the weekday, 4 for Thursday.
            const CivilDateTime parts{2023, 1, 5, 14, 3, 9, millisecond, 4};
            std::u16string text;
            pattern.Append(parts, text);
            const QDateTime time(QDate(2023, 1, 5), QTime(14, 3, 9, static_cast<int>(millisecond)),
                                 Qt::UTC);
            EXPECT_EQ(text, WideOf(locale.toString(time, u"s.z|zz|zzz|zzzz|t|tt")))
                << locale.name().toStdString() << ' ' << millisecond;
        }
    }
}

// An automation date split the plain way: the day, and the milliseconds into it rounded half away
// (to whole seconds if asked); a rounding up to midnight moves to the next day.
QDate ReferenceSplit(DATE date, bool wholeSeconds, std::int64_t* milliseconds) {
    // trunc goes toward zero, so -1.25 gives day -1 and a fraction of 0.25, in keeping with the
    // forward count before day 0.
    const double wholeDays = std::trunc(date);
    std::int64_t days = static_cast<std::int64_t>(wholeDays);
    const std::int64_t unit = wholeSeconds ? 1000 : 1;
    // For whole seconds the fraction is multiplied by 86,400, rounded, and then turned back into
    // milliseconds. Rounding happens once, straight from the date.
    std::int64_t ms =
        std::llround(std::fabs(date - wholeDays) * static_cast<double>(86'400'000 / unit)) * unit;
    // The fraction is below 1, so rounding reaches a full day at most and one step forward is
    // enough. For -1.9999999999 the day goes from -1 to 0.
    if (ms >= 86'400'000) {
        ms -= 86'400'000;
        ++days;
    }
    *milliseconds = ms;
    // Day 0 is 1899-12-30, Julian day 2415019.
    return QDate::fromJulianDay(2415019 + days);
}

} // namespace

// Splitting rounds half a millisecond (or second) away as llround does, and a day remembered
// from the last split never leaks into the next date's.
TEST_F(DateTest, SplitsRoundAndChangeDayAsTheCalendarDoes) {
    const auto reference = [](DATE date, bool wholeSeconds, CivilDateTime* parts) {
        std::int64_t ms = 0;
        // 50,589,500 ms split into 14 hours, 3 minutes, 9 seconds and 500 ms. Qt numbers Monday to
        // Sunday 1 to 7, and the remainder by 7 turns Sunday into 0.
        const QDate day = ReferenceSplit(date, wholeSeconds, &ms);
        *parts = {day.year(),
                  static_cast<unsigned>(day.month()),
                  static_cast<unsigned>(day.day()),
                  static_cast<unsigned>(ms / 3'600'000),
                  static_cast<unsigned>(ms / 60'000 % 60),
                  static_cast<unsigned>(ms / 1000 % 60),
                  static_cast<unsigned>(ms % 1000),
                  static_cast<unsigned>(day.dayOfWeek() % 7)};
    };
    std::vector<DATE> dates;
    for (const double day : {0.0, 1.0, -1.0, 44931.0, 44932.0, -657434.0, 2958465.0}) {
        // The values sit on half milliseconds and half seconds, also right before midnight, where
        // rounding carries into the next day.
        for (const double ms : {0.5, 1.5, 499.5, 500.0, 999.5, 86'399'499.5, 86'399'500.0,
                                86'399'999.5, 43'200'000.0}) {
            const double fraction = ms / 86'400'000.0;
            // The neighbouring doubles put a date just below and just above the half. They stay
            // distinct near day 0; at day 44931 doubles are about 7.3e-12 apart, so the three
            // mostly fall together.
            for (const double offset :
                 {fraction, std::nextafter(fraction, 0.0), std::nextafter(fraction, 1.0)})
                dates.push_back(day < 0 ? day - offset : day + offset);
        }
    }
    for (const bool wholeSeconds : {false, true}) {
        for (const DATE date : dates) {
            CivilDateTime expected{};
            reference(date, wholeSeconds, &expected);
            CivilDateTime parts{};
            // A refused split is accepted here for the last day and reported for an earlier one.
            if (!SplitAutomationDate(date, wholeSeconds, &parts)) {
                // Only the last day's last instants round past the calendar.
                EXPECT_GE(date, 2958465.0) << date;
                continue;
            }
            // The bytes are compared, weekday included, which holds good as long as CivilDateTime
            // has no padding between its members.
            EXPECT_EQ(std::memcmp(&parts, &expected, sizeof parts), 0)
                << date << " " << wholeSeconds << ": " << parts.year << "-" << parts.month << "-"
                << parts.day << " " << parts.hour << ":" << parts.minute << ":" << parts.second
                << "." << parts.millisecond << " w" << parts.weekday;
        }
    }
    // To the millisecond and then to the second, as a date text splits its date: the second
    // split may reuse the first, and must still round on its own.
    for (const DATE date : dates) {
        CivilDateTime toMillisecond{};
        // The result is not looked at; the call is there so that the split below finds a
        // remembered one.
        SplitAutomationDate(date, false, &toMillisecond);
        CivilDateTime expected{};
        reference(date, true, &expected);
        // At 86,399,499.5 ms, rounding to the millisecond gives 86,399,500, and rounding that
        // again would give midnight. Rounded straight from the date it is 86,399 seconds, still
        // the same day.
        CivilDateTime parts{};
        if (!SplitAutomationDate(date, true, &parts)) {
            EXPECT_GE(date, 2958465.0) << date;
            continue;
        }
        EXPECT_EQ(std::memcmp(&parts, &expected, sizeof parts), 0) << date << " after the split";
    }
}

// The date text written in place and the split system time are, at the calendar's edges and at
// half-unit roundings, what the locale's formatter and an independent calendar give.
TEST_F(DateTest, DateTextsAtTheCalendarsEdgesMatchTheLocale) {
    // Day 0 is 1899-12-30, Julian day 2415019.
    const auto dayOf = [](int year, int month, int day) {
        return static_cast<double>(QDate(year, month, day).toJulianDay() - 2415019);
    };
    // The two ends of the calendar with their neighbours, and the days around day 0, where the
    // sign of the date changes.
    std::vector<double> days = {-657434.0, -657433.0, -1.0, 0.0, 1.0, 2958464.0, 2958465.0};
    for (const int year :
         {100, 101, 1600, 1700, 1899, 1900, 1969, 1970, 1999, 2000, 2023, 2024, 9998, 9999}) {
        for (int month = 1; month <= 12; ++month) {
            days.push_back(dayOf(year, month, 1));
            // February's last day comes from the calendar, so 1900 and 2000 give the 28th and the
            // 29th.
            days.push_back(dayOf(year, month, QDate(year, month, 1).daysInMonth()));
        }
    }
    std::vector<DATE> dates;
    for (const double day : days) {
        for (const double ms : {0.0, 0.5, 499.5, 500.0, 999.5, 1000.0, 43'200'000.0, 86'399'499.5,
                                86'399'500.0, 86'399'999.5}) {
            const double fraction = ms / 86'400'000.0;
            for (const double offset :
                 {fraction, std::nextafter(fraction, 0.0), std::nextafter(fraction, 1.0)}) {
                if (offset < 0)
                    continue;
                // Before day 0 the offset is subtracted, which makes the number more negative but
                // the time later in the day.
                dates.push_back(day < 0 ? day - offset : day + offset);
            }
        }
    }
    const auto reference = [](DATE date, bool wholeSeconds, QDate* day, QTime* time) {
        std::int64_t ms = 0;
        *day = ReferenceSplit(date, wholeSeconds, &ms);
        *time = QTime(static_cast<int>(ms / 3'600'000), static_cast<int>(ms / 60'000 % 60),
                      static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000));
        // Returns whether the day is still in the calendar after rounding; the last day's final
        // instants can round into year 10000.
        return day->year() >= 100 && day->year() <= 9999;
    };
    const QLocale locales[] = {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::German, QLocale::Germany),
                               QLocale(QLocale::Arabic, QLocale::Egypt),
                               QLocale(QLocale::Japanese, QLocale::Japan)};
    for (const DATE date : dates) {
        QDate day;
        QTime time;
        SYSTEMTIME split{};
        // What the reference puts outside the calendar the conversion has to refuse, so both agree
        // on where it ends.
        if (!reference(date, false, &day, &time)) {
            EXPECT_FALSE(VariantTimeToSystemTime(date, &split)) << date;
            continue;
        }
        ASSERT_TRUE(VariantTimeToSystemTime(date, &split)) << date;
        EXPECT_EQ(Show(split), Show(Time(day.year(), day.month(), day.day(), time.hour(),
                                         time.minute(), time.second(), time.msec())))
            << date;
        // Compared separately because Show leaves the weekday out.
        EXPECT_EQ(split.wDayOfWeek, day.dayOfWeek() % 7) << date;
    }
    for (const QLocale& locale : locales) {
        QLocale::setDefault(locale);
        for (const DATE date : dates) {
            QDate day;
            QTime time;
            // Text is rounded to seconds, so the limit differs from the one above. The last day at
            // 23:59:59.500 is a valid system time but has no text, as it rounds up into year
            // 10000.
            if (!reference(date, true, &day, &time)) {
                BSTR text = nullptr;
                EXPECT_EQ(VarBstrFromDate(date, LOCALE_USER_DEFAULT, 0, &text), DISP_E_TYPEMISMATCH)
                    << date;
                continue;
            }
            // The expected time is already rounded by the reference, so Qt just formats it and
            // takes no part in the rounding.
            EXPECT_EQ(
                Narrow(DateText(date)),
                locale.toString(QDateTime(day, time, Qt::UTC), ShortFormatOf(locale)).toStdString())
                << locale.name().toStdString() << " " << date;
        }
    }
}
