// The Modified column shows local time as the C library's localtime_r gives it, in the zone that
// TZ names when the folder is shown: around every change of offset, and after TZ changed between
// two fills.

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/shellapi/ShellApi.h"
#include "tests/shelllist/ShellListFixture.h"

namespace {

// What the date text of `seconds` must be, built from localtime_r's fields in the zone of TZ now.
std::u16string ReferenceDateText(std::int64_t seconds) {
    tzset();
    const auto instant = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&instant, &local))
        return u"Invalid DateTime";
    SYSTEMTIME calendar{};
    calendar.wYear = static_cast<WORD>(local.tm_year + 1900);
    calendar.wMonth = static_cast<WORD>(local.tm_mon + 1);
    calendar.wDay = static_cast<WORD>(local.tm_mday);
    calendar.wHour = static_cast<WORD>(local.tm_hour);
    calendar.wMinute = static_cast<WORD>(local.tm_min);
    calendar.wSecond = static_cast<WORD>(local.tm_sec);
    DATE date = 0;
    BSTR text = nullptr;
    if (!SystemTimeToVariantTime(&calendar, &date) ||
        FAILED(VarBstrFromDate(date, LOCALE_USER_DEFAULT, 0, &text)) || !text)
        return u"Invalid DateTime";
    std::u16string result(text, SysStringLen(text));
    SysFreeString(text);
    return result;
}

bool ZoneExists(const std::string& tz) {
    if (tz.find_first_of("0123456789,<") != std::string::npos)
        return true; // a rule, not a file
    struct stat status;
    return ::stat(("/usr/share/zoneinfo/" + tz).c_str(), &status) == 0;
}

class ShellListDateTest : public ShellListTest {
protected:
    void SetUp() override {
        ShellListTest::SetUp();
        if (const char* tz = std::getenv("TZ"))
            saved = tz;
    }
    void TearDown() override {
        if (saved)
            setenv("TZ", saved->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        ShellListTest::TearDown();
    }

    // Files modified at every ten minutes and at the seconds next to each change of offset of
    // 2023 in the European and North American rules, and on both sides of the year.
    std::string MakeFolder() {
        const std::string root = Fixture("dates");
        const std::int64_t changes[] = {
            1'679'792'400, // 2023-03-26 01:00 UTC, Europe to summer time
            1'698'541'200, // 2023-10-29 01:00 UTC, Europe back
            1'678'604'400, // 2023-03-12 07:00 UTC, New York to summer time
            1'699'164'000, // 2023-11-05 06:00 UTC, New York back
            1'672'531'200, // 2023-01-01 00:00 UTC
        };
        for (const std::int64_t change : changes) {
            for (std::int64_t offset = -7200; offset <= 7200; offset += 600)
                times.push_back(change + offset);
            for (const std::int64_t offset : {-1, 1, 3599, 3600, 3601})
                times.push_back(change + offset);
        }
        for (size_t index = 0; index < times.size(); ++index) {
            const std::string path = root + "/" + Name(index);
            WriteFixtureFile(path);
            SetModified(path, times[index]);
        }
        return root;
    }

    static std::string Name(size_t index) { return "file" + std::to_string(index); }

    // Shows the folder and counts the rows whose Modified text is not the reference's.
    int DifferencesAfterShowing(const std::string& root) {
        EXPECT_EQ(Show(*list, root), S_OK);
        int differences = 0;
        for (size_t index = 0; index < times.size(); ++index) {
            const std::string name = Name(index);
            const std::u16string expected = ReferenceDateText(times[index]);
            const std::u16string shown = CellOf(*list, std::u16string(name.begin(), name.end()), 3);
            if (shown != expected && ++differences <= 5)
                ADD_FAILURE() << "TZ=" << (std::getenv("TZ") ? std::getenv("TZ") : "(unset)")
                              << " at " << times[index];
        }
        return differences;
    }

    std::vector<std::int64_t> times;
    std::optional<std::string> saved;
};

TEST_F(ShellListDateTest, ModifiedTextsAreLocalTimeAcrossChangesOfOffset) {
    const std::string root = MakeFolder();
    int zones = 0;
    for (const std::string tz : {"CET-1CEST,M3.5.0,M10.5.0/3", "Europe/Berlin", "America/New_York",
                                 "Australia/Lord_Howe", "Asia/Kathmandu", "right/Europe/Berlin"}) {
        if (!ZoneExists(tz))
            continue;
        setenv("TZ", tz.c_str(), 1);
        EXPECT_EQ(DifferencesAfterShowing(root), 0) << tz;
        ++zones;
    }
    EXPECT_GE(zones, 1);
}

TEST_F(ShellListDateTest, AChangedTzShowsAtTheNextFill) {
    const std::string root = MakeFolder();
    setenv("TZ", "UTC0", 1);
    ASSERT_EQ(DifferencesAfterShowing(root), 0);
    const std::string first = Name(0);
    const std::u16string utc = CellOf(*list, std::u16string(first.begin(), first.end()), 3);
    // No tzset of the test's own before the fill: the list reads the new zone itself.
    setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    ASSERT_EQ(Show(*list, root), S_OK);
    const std::u16string eastern = CellOf(*list, std::u16string(first.begin(), first.end()), 3);
    EXPECT_NE(eastern, utc);
    EXPECT_EQ(eastern, ReferenceDateText(times[0]));
    EXPECT_EQ(DifferencesAfterShowing(root), 0);
    unsetenv("TZ");
    EXPECT_EQ(DifferencesAfterShowing(root), 0);
}

} // namespace
