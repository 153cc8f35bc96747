/*
 * Checks the text StrFormatKBSizeW writes for a byte count: kilobytes rounded up, grouped as the
 * default QLocale groups them, followed by " KB" and cut to the caller's buffer. The function
 * takes no locale argument, so the tests set the default locale before they format, and the
 * fixture puts the C locale back afterwards. Expected texts are either spelled out or built from
 * QLocale::toString, which serves as the reference. LocaleNumberText is also driven directly, so
 * that its appending writer, its in-place writer and Qt have to agree on the same numbers.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/shellapi/ShellApi.h"
#include "platform/shellapi/formats/LocaleNumberText.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Locales whose digits, separators and grouping differ from one another.
std::vector<QLocale> GroupingLocales() {
    // The system locale depends on the machine running the tests, so callers that loop over this
    // list compute the expected text instead of spelling it out.
    return {
        QLocale(QLocale::English, QLocale::UnitedStates),
        QLocale(QLocale::German, QLocale::Germany),
        QLocale(QLocale::French, QLocale::France),
        QLocale(QLocale::Hindi, QLocale::India),
        QLocale(QLocale::Arabic, QLocale::Egypt),
        QLocale(QLocale::Spanish, QLocale::Spain),
        QLocale(QLocale::German, QLocale::Switzerland),
        QLocale::c(),
        QLocale::system(),
    };
}

// Formats with room for 255 units, far more than the longest size text, so the result is uncut.
// The returned pointer must be the caller's own buffer; the string ends at the terminator found
// there.
std::u16string SizeText(std::int64_t bytes) {
    WCHAR buffer[256];
    const LPWSTR result = StrFormatKBSizeW(bytes, buffer, 255);
    EXPECT_EQ(result, buffer);
    return buffer;
}

// Takes the length from the QString, so the comparison covers its full text rather than stopping
// at a terminator.
std::u16string WideOf(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<size_t>(text.size()));
}

// The default locale is shared by the whole process. Without the reset here, a test that ran later
// would format with whatever locale the last one left behind.
class SizeTextTest : public ReleasedResourcesTest {
protected:
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        ReleasedResourcesTest::TearDown();
    }
};

// A started kilobyte counts as a whole one: 1024 bytes give 1 KB and 1025 give 2 KB. The largest
// 64-bit size comes to 2^53 KB, which also shows that rounding must not add 1023 before dividing,
// as that sum would overflow. A negative size reads as zero.
TEST_F(SizeTextTest, KilobytesRoundUp) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct {
        std::int64_t bytes;
        const char16_t* text;
    } cases[] = {
        {0, u"0 KB"},
        {1, u"1 KB"},
        {1023, u"1 KB"},
        {1024, u"1 KB"},
        {1025, u"2 KB"},
        {2048, u"2 KB"},
        {999 * 1024, u"999 KB"},
        {1000 * 1024, u"1,000 KB"},
        {12345 * 1024, u"12,345 KB"},
        {12345 * 1024 + 1, u"12,346 KB"},
        {5LL * 1024 * 1024 * 1024, u"5,242,880 KB"},
        {std::numeric_limits<std::int64_t>::max(), u"9,007,199,254,740,992 KB"},
        {-1, u"0 KB"},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(SizeText(entry.bytes), entry.text) << entry.bytes;
}

// The digits, separators and grouping are the locale's own, for numbers of every length.
TEST_F(SizeTextTest, GroupingFollowsTheLocale) {
    const std::vector<QLocale> locales = GroupingLocales();
    for (const QLocale& locale : locales) {
        QLocale::setDefault(locale);
        // Grows by one digit per round: 7, 71, 712, 7123 and so on. The sixteenth value,
        // 7123456789012345, times 1024 still fits a signed 64-bit number; a seventeenth digit
        // would not.
        std::uint64_t kilobytes = 7;
        for (int digits = 1; digits <= 16; ++digits) {
            EXPECT_EQ(SizeText(static_cast<std::int64_t>(kilobytes) * 1024),
                      WideOf(locale.toString(static_cast<qulonglong>(kilobytes))) + u" KB")
                << locale.name().toStdString() << " " << kilobytes;
            kilobytes = kilobytes * 10 + static_cast<std::uint64_t>(digits % 10);
        }
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(SizeText(12345 * 1024), u"12.345 KB");
    // The system locale of the tests' C environment still groups: "12,345 KB".
    QLocale::setDefault(QLocale::system());
    // Under any other system locale the separator may differ, so the literal is compared only when
    // the environment is the C one.
    if (QLocale::system().name() == QStringLiteral("C")) {
        EXPECT_EQ(SizeText(12345 * 1024), u"12,345 KB");
    }
}

TEST_F(SizeTextTest, ShortBuffersAreCutAndTerminated) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    WCHAR buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // Room counts the terminator: 4 units hold "12," and the closing zero at index 3. The mark at
    // index 4 must survive.
    EXPECT_EQ(StrFormatKBSizeW(12345 * 1024, buffer, 4), buffer);
    EXPECT_EQ(std::u16string(buffer), u"12,");
    EXPECT_EQ(buffer[4], u'#');
    // Room for one unit leaves space for the terminator alone, which is still a success and
    // returns the buffer.
    EXPECT_EQ(StrFormatKBSizeW(12345 * 1024, buffer, 1), buffer);
    EXPECT_EQ(buffer[0], u'\0');
    buffer[0] = u'#';
    // With no room at all, not even a terminator may be written, and the failure is told by a null
    // result. A null buffer fails the same way whatever room is claimed.
    EXPECT_EQ(StrFormatKBSizeW(1, buffer, 0), nullptr);
    EXPECT_EQ(buffer[0], u'#');
    EXPECT_EQ(StrFormatKBSizeW(1, nullptr, 10), nullptr);
    // "1 KB" is four units, so five is the smallest buffer that takes it whole.
    WCHAR exact[5];
    EXPECT_EQ(std::u16string(StrFormatKBSizeW(1, exact, 5)), u"1 KB");
}

// Numbers written in place are the ones put together piece by piece, and the locale's own, next to
// every grouping boundary; sizes written in place are what a cut-free general path writes.
TEST_F(SizeTextTest, NumbersWrittenInPlaceMatchTheGeneralPath) {
    std::vector<std::uint64_t> values = {
        0,
        1,
        9,
        10,
        11,
        99,
        100,
        101,
        999,
        1000,
        1001,
        std::numeric_limits<std::uint64_t>::max(),
        std::numeric_limits<std::uint64_t>::max() - 1,
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())};
    for (std::uint64_t power = 10; power <= 10'000'000'000'000'000'000ULL; power *= 10) {
        // For 1000 this adds 999, 1000, 1001 and 990, the places where a digit or a separator
        // appears. Values already in the list are merely tested twice.
        for (const std::uint64_t near : {power - 1, power, power + 1, power / 10 * 99 / 10})
            values.push_back(near);
        // The next multiplication would wrap around 64 bits and could land below the loop's limit
        // again, so the loop must end here and not by its own condition.
        if (power > std::numeric_limits<std::uint64_t>::max() / 10)
            break;
    }
    std::vector<QLocale> locales = GroupingLocales();
    // Digits of two units each.
    locales.push_back(QLocale(QLocale::Chakma, QLocale::Bangladesh));
    for (const QLocale& locale : locales) {
        const LocaleNumberText numbers(locale);
        for (const std::uint64_t value : values) {
            // Starts empty for each value because AppendGrouped adds to what the string already
            // holds.
            std::u16string general;
            numbers.AppendGrouped(value, general);
            EXPECT_EQ(general, WideOf(locale.toString(static_cast<qulonglong>(value))))
                << locale.name().toStdString() << " " << value;
            char16_t units[64];
            std::fill(std::begin(units), std::end(units), u'#');
            const size_t length = numbers.WriteGrouped(value, units, 64);
            // npos is the in-place writer's way to decline, either for lack of room or because it
            // does not handle the locale; any other result is the number of units written.
            if (length != std::u16string::npos) {
                EXPECT_EQ(std::u16string(units, length), general)
                    << locale.name().toStdString() << " " << value;
                // WriteGrouped adds no terminator, so the unit right behind the number keeps its
                // mark.
                EXPECT_EQ(units[length], u'#');
                // Exactly the room it needs, and one unit less.
                EXPECT_EQ(numbers.WriteGrouped(value, units, length), length);
                EXPECT_EQ(numbers.WriteGrouped(value, units, length - 1), std::u16string::npos);
            } else {
                // Declining is acceptable only for a locale whose digits are not single units or
                // for a text longer than the 64 units offered. Otherwise the fast path has been
                // lost without notice.
                EXPECT_FALSE(numbers.HasSingleUnitDigits() && general.size() <= 64)
                    << locale.name().toStdString() << " " << value;
            }
        }
        QLocale::setDefault(locale);
        for (const std::uint64_t value : values) {
            // Leaves out values whose product with 1024 would not fit a signed 64-bit size. The
            // limit itself, 2^53 - 1, still leaves space for the one extra byte added below.
            if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) / 1024)
                continue;
            const std::uint64_t kilobytes = value;
            // The exact multiple and its two neighbours straddle the rounding step: for 1 KB these
            // are 1024, 1023 and 1025 bytes, giving 1, 1 and 2 KB. For 0 the lower neighbour is -1
            // and is skipped.
            for (const std::int64_t bytes : {static_cast<std::int64_t>(kilobytes * 1024),
                                             static_cast<std::int64_t>(kilobytes * 1024) - 1,
                                             static_cast<std::int64_t>(kilobytes * 1024) + 1}) {
                if (bytes < 0)
                    continue;
                // Quotient plus one for a remainder rounds up without a sum that could overflow.
                const std::uint64_t expected =
                    static_cast<std::uint64_t>(bytes) / 1024 + (bytes % 1024 != 0 ? 1 : 0);
                const std::u16string full =
                    WideOf(locale.toString(static_cast<qulonglong>(expected))) + u" KB";
                EXPECT_EQ(SizeText(bytes), full) << locale.name().toStdString() << " " << bytes;
                // Every room from a cut of one unit to plenty.
                for (UINT room = 1; room <= full.size() + 2; ++room) {
                    WCHAR buffer[64];
                    std::fill(std::begin(buffer), std::end(buffer), u'#');
                    ASSERT_EQ(StrFormatKBSizeW(bytes, buffer, room), buffer);
                    // One unit of the room belongs to the terminator. If the last unit kept would
                    // be the first half of a surrogate pair, it goes too, so the text becomes one
                    // unit shorter than the room allows.
                    size_t cut = std::min<size_t>(full.size(), room - 1);
                    if (cut < full.size() && cut > 0 && full[cut - 1] >= 0xD800 &&
                        full[cut - 1] <= 0xDBFF)
                        --cut;
                    EXPECT_EQ(std::u16string(buffer), full.substr(0, cut))
                        << locale.name().toStdString() << " " << bytes << " room " << room;
                    // Nothing may be written at or past the stated room, even when the text was
                    // cut.
                    EXPECT_EQ(buffer[room], u'#');
                }
            }
        }
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(SizeText(std::numeric_limits<std::int64_t>::max()), u"9,007,199,254,740,992 KB");
    // 1023 bytes below the maximum is an exact multiple of 1024, so nothing is rounded up and the
    // count is one lower.
    EXPECT_EQ(SizeText(std::numeric_limits<std::int64_t>::max() - 1023),
              u"9,007,199,254,740,991 KB");
}

// Digits outside the basic plane take two units; a cut never leaves half of one.
TEST_F(SizeTextTest, CutsKeepSurrogatePairsWhole) {
    const QLocale chakma(QLocale::Chakma, QLocale::Bangladesh);
    // The test relies on digits of two units; where the locale data has none for Chakma, there is
    // no pair to split.
    if (chakma.zeroDigit().size() != 2)
        GTEST_SKIP() << "no locale with digits outside the basic plane";
    QLocale::setDefault(chakma);
    const std::u16string full = SizeText(12345 * 1024);
    ASSERT_EQ(full.substr(0, 2), WideOf(chakma.toString(1)));
    WCHAR buffer[8];
    // Room 4 leaves three units: the whole first digit and half of the second. The half is
    // dropped, so two units remain.
    StrFormatKBSizeW(12345 * 1024, buffer, 4);
    EXPECT_EQ(std::u16string(buffer), full.substr(0, 2));
    // Room 2 leaves a single unit, less than one digit, so the result is empty but terminated.
    StrFormatKBSizeW(12345 * 1024, buffer, 2);
    EXPECT_EQ(std::u16string(buffer), u"");
}

} // namespace
