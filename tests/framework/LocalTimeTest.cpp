#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/framework/LocalTime.h"

namespace {

// The fields of one conversion, or none where it failed.
std::optional<std::string> Describe(const std::tm* result) {
    if (!result)
        return std::nullopt;
    const std::tm& t = *result;
    return std::to_string(t.tm_year) + "-" + std::to_string(t.tm_mon) + "-" +
           std::to_string(t.tm_mday) + " " + std::to_string(t.tm_hour) + ":" +
           std::to_string(t.tm_min) + ":" + std::to_string(t.tm_sec) + " wday " +
           std::to_string(t.tm_wday) + " yday " + std::to_string(t.tm_yday) + " dst " +
           std::to_string(t.tm_isdst) + " off " + std::to_string(t.tm_gmtoff) + " " +
           (t.tm_zone ? t.tm_zone : "(no zone)");
}

bool SameResult(const std::tm* a, const std::tm* b) {
    if (!a || !b)
        return !a && !b;
    return a->tm_sec == b->tm_sec && a->tm_min == b->tm_min && a->tm_hour == b->tm_hour &&
           a->tm_mday == b->tm_mday && a->tm_mon == b->tm_mon && a->tm_year == b->tm_year &&
           a->tm_wday == b->tm_wday && a->tm_yday == b->tm_yday && a->tm_isdst == b->tm_isdst &&
           a->tm_gmtoff == b->tm_gmtoff && std::string(a->tm_zone) == b->tm_zone;
}

// Ours first: it runs tzset when TZ changed, after which the C library agrees.
void ExpectSameAsLibrary(std::int64_t time, int* differences) {
    const auto instant = static_cast<std::time_t>(time);
    std::tm ours{};
    std::tm library{};
    const std::tm* got = LocalCalendarTime(instant, &ours);
    const std::tm* expected = localtime_r(&instant, &library);
    if (!SameResult(got, expected) && ++*differences <= 5)
        ADD_FAILURE() << "TZ=" << (std::getenv("TZ") ? std::getenv("TZ") : "(unset)") << " at "
                      << time << ": " << Describe(got).value_or("failed") << " but localtime_r "
                      << Describe(expected).value_or("failed");
}

bool ZoneExists(const std::string& tz) {
    if (tz.empty() || tz.find_first_of("0123456789,<") != std::string::npos)
        return true; // a rule, not a file
    struct stat status;
    return ::stat(("/usr/share/zoneinfo/" + tz).c_str(), &status) == 0;
}

class LocalTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        if (tz)
            saved = tz;
    }
    void TearDown() override {
        if (saved)
            setenv("TZ", saved->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    std::optional<std::string> saved;
};

// Times in the order a folder gives them: runs of close times (each day seen often enough to be
// kept), the seconds around every change of offset, and the edges of the calendar.
std::vector<std::int64_t> SampleTimes() {
    std::vector<std::int64_t> times;
    // 2022 to 2024 every 997 seconds, then the same days again in reverse.
    for (std::int64_t t = 1'640'995'200; t < 1'735'689'600; t += 997)
        times.push_back(t);
    for (std::int64_t t = 1'735'689'600; t > 1'640'995'200; t -= 1201)
        times.push_back(t);
    // The leap second at the end of 2016, counted as the zones with leap seconds count it.
    for (std::int64_t t = 1'483'228'700; t < 1'483'229'000; ++t)
        times.push_back(t);
    // Early times: local mean time before standard zones, the years around 1900 and 1970.
    for (std::int64_t t = -2'500'000'000; t < 100'000'000; t += 86'399 * 7)
        times.push_back(t);
    for (std::int64_t t :
         {std::int64_t{-1}, std::int64_t{0}, std::int64_t{59}, std::int64_t{-86'401},
          std::int64_t{-62'135'596'800}, std::int64_t{-60'589'000'000},
          std::int64_t{253'402'300'799}, std::int64_t{253'402'387'200}, std::int64_t{1} << 40,
          (std::int64_t{1} << 40) + 1, -(std::int64_t{1} << 40) - 1, std::int64_t{1} << 50,
          std::int64_t{67'767'976'233'532'799}, std::int64_t{67'768'036'191'676'800}, INT64_MAX,
          INT64_MIN})
        for (int repeat = 0; repeat < 4; ++repeat)
            times.push_back(t > 0 ? t - repeat : t + repeat);
    return times;
}

// Every second within an hour of each change of offset the coarse samples show, several times.
std::vector<std::int64_t> TransitionTimes() {
    std::vector<std::int64_t> times;
    std::tm previous{};
    bool havePrevious = false;
    for (std::int64_t t = 1'640'995'200; t < 1'735'689'600; t += 1800) {
        const auto instant = static_cast<std::time_t>(t);
        std::tm now{};
        localtime_r(&instant, &now);
        if (havePrevious &&
            (now.tm_gmtoff != previous.tm_gmtoff || now.tm_isdst != previous.tm_isdst))
            for (int pass = 0; pass < 3; ++pass)
                for (std::int64_t s = t - 5400; s < t + 3600; s += pass == 0 ? 1 : 7)
                    times.push_back(s);
        previous = now;
        havePrevious = true;
    }
    return times;
}

TEST_F(LocalTimeTest, MatchesTheCLibraryInEveryKindOfZone) {
    const std::vector<std::string> zones = {
        "UTC",
        "Europe/Berlin",
        "America/St_Johns",    // half-hour offset
        "Australia/Lord_Howe", // half-hour summer time
        "Asia/Kathmandu",
        "CET-1CEST,M3.5.0,M10.5.0/3",
        "<+0545>-5:45",
        "EST5EDT,M3.2.0/2:00:01,M11.1.0/1:59:59",
        "right/UTC", // leap seconds
        "right/Europe/Berlin",
        "",
    };
    const std::vector<std::int64_t> samples = SampleTimes();
    int checked = 0;
    for (const std::string& zone : zones) {
        if (!ZoneExists(zone))
            continue;
        setenv("TZ", zone.c_str(), 1);
        tzset();
        int differences = 0;
        for (std::int64_t t : samples)
            ExpectSameAsLibrary(t, &differences);
        for (std::int64_t t : TransitionTimes())
            ExpectSameAsLibrary(t, &differences);
        EXPECT_EQ(differences, 0) << zone;
        ++checked;
    }
    EXPECT_GE(checked, 5);
}

// A new TZ applies at once, without a tzset of the caller's, also back and forth between zones
// whose days were kept before; without TZ the system's zone applies.
TEST_F(LocalTimeTest, FollowsChangesOfTz) {
    // Longer than the values the cache keeps.
    std::string dotted = "/usr/share/zoneinfo";
    for (int i = 0; i < 60; ++i)
        dotted += "/.";
    dotted += "/America/St_Johns";
    const std::vector<std::optional<std::string>> settings = {
        "Europe/Berlin", "America/St_Johns", "Europe/Berlin",
        "UTC0",          std::nullopt,       dotted,
        "EST5",          "Europe/Berlin",    "",
        dotted};
    int differences = 0;
    for (const std::optional<std::string>& tz : settings) {
        if (tz)
            setenv("TZ", tz->c_str(), 1);
        else
            unsetenv("TZ");
        for (int pass = 0; pass < 4; ++pass)
            for (std::int64_t t = 1'688'169'600; t < 1'688'169'600 + 86'400 * 3; t += 3607)
                ExpectSameAsLibrary(t, &differences);
    }
    EXPECT_EQ(differences, 0);

    // Changes that leave TZ's entry where it was: a variable added after it, one removed before
    // it, and TZ's own text rewritten in place.
    static char tzEntry[] = "TZ=UTC0";
    putenv(tzEntry);
    for (int round = 0; round < 3; ++round) {
        if (round == 1) {
            setenv("QUILLMERE_LOCAL_TIME_TEST", "1", 1);
            unsetenv("QUILLMERE_LOCAL_TIME_TEST");
        }
        if (round == 2)
            std::memcpy(tzEntry, "TZ=EST5", sizeof tzEntry);
        for (int pass = 0; pass < 4; ++pass)
            for (std::int64_t t = 1'688'169'600; t < 1'688'169'600 + 86'400 * 2; t += 3607)
                ExpectSameAsLibrary(t, &differences);
    }
    EXPECT_EQ(differences, 0);
    setenv("TZ", "UTC0", 1);

    // The change shows in the fields, not only in agreement with the C library.
    setenv("TZ", "UTC0", 1);
    std::tm local{};
    const std::time_t noon = 1'688'212'800; // 2023-07-01 12:00 UTC
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(LocalCalendarTime(noon, &local));
    EXPECT_EQ(local.tm_hour, 12);
    setenv("TZ", "EST5", 1);
    ASSERT_TRUE(LocalCalendarTime(noon, &local));
    EXPECT_EQ(local.tm_hour, 7);
    EXPECT_EQ(local.tm_gmtoff, -5 * 3600);
    setenv("TZ", "UTC0", 1);
    ASSERT_TRUE(LocalCalendarTime(noon, &local));
    EXPECT_EQ(local.tm_hour, 12);
}

// Threads share the kept days; each still gets its own answers.
TEST_F(LocalTimeTest, ThreadsConvertAtTheSameTime) {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    std::atomic<int> differences{0};
    std::vector<std::thread> threads;
    for (int index = 0; index < 4; ++index)
        threads.emplace_back([index, &differences] {
            for (std::int64_t t = 1'640'995'200 + index * 7; t < 1'672'531'200; t += 613) {
                const auto instant = static_cast<std::time_t>(t);
                std::tm ours{};
                std::tm library{};
                if (!SameResult(LocalCalendarTime(instant, &ours), localtime_r(&instant, &library)))
                    ++differences;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(differences.load(), 0);
}

} // namespace
