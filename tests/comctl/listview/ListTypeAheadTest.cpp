// The list view's type-ahead on its own: which row each typed character leads to, with the
// time between characters deciding whether they extend the typed text or start anew.

#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <vector>

#include "platform/comctl/ListTypeAhead.h"

namespace {

// The longest gap between two characters that still extends the typed text, in the unit of the
// times given to Type. The limit is inclusive: a gap of 400 continues the text and 401 does not,
// as the last two checks of the second test pin down.
constexpr std::int64_t kInterval = 400;

TEST(ListTypeAheadTest, TypedTextFindsRowsFromTheFocusedOne) {
    const std::vector<std::u16string> names{u"alpha",  u"sample", u"scores",
                                            u"second", u"Sea",    u"zeta"};
    const ListTypeAhead::RowMatch startsWith = [&](int row, std::u16string_view prefix) {
        const QString name = QString::fromStdU16String(names[static_cast<size_t>(row)]);
        // Case is ignored in this match, which is how a typed "s" can reach "Sea".
        return name.startsWith(QString::fromUtf16(prefix.data(), qsizetype(prefix.size())),
                               Qt::CaseInsensitive);
    };
    struct Step {
        char16_t typed;
        std::int64_t time;
        int found; // -1: none, the focus stays
        const char* why;
    };
    // The steps share one typed text and one focus, so their order matters. At 1000 the gap since
    // 300 is 700, so "s" starts anew after row 2 and finds row 3. At 1100 no name starts with
    // "ss", yet the repeated letter walks on to row 4, and at 1200 it passes rows 5 and 0 before
    // reaching row 1.
    const Step steps[] = {
        {u's', 0, 1, "a first letter moves past the focused row"},
        {u'c', 100, 2, "a second letter soon after extends the text"},
        {u'x', 200, -1, "no row starts with \"scx\""},
        {u'e', 300, -1, "the text stays \"scxe\" while typing goes on"},
        {u's', 1000, 3, "after a pause a letter starts anew, after the focused row"},
        {u's', 1100, 4, "the same letter again walks on, in any case"},
        {u's', 1200, 1, "and wraps to the top"},
        {u'a', 1300, -1, "\"sssa\" matches nothing; the focus stays"},
        {u'z', 2000, 5, ""},
        {u'a', 3000, 0, "a wrap from the last row"},
        {u's', 4000, 1, ""},
        {u'a', 4100, 1, "a longer text that still fits keeps the focused row"},
        {u'm', 4200, 1, ""},
    };
    ListTypeAhead typeAhead;
    int focused = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message()
                     << char(step.typed) << " at " << step.time << ": " << step.why);
        const int found = typeAhead.Type(step.typed, step.time, kInterval, focused,
                                         static_cast<int>(names.size()), startsWith);
        EXPECT_EQ(found, step.found);
        // A miss must not move the focus, as the next search counts from it.
        if (found >= 0)
            focused = found;
    }
}

TEST(ListTypeAheadTest, WithoutAFocusedRowTheSearchStartsAtTheTop) {
    const std::vector<std::u16string> names{u"beta", u"alpha", u"bravo"};
    const ListTypeAhead::RowMatch startsWith = [&](int row, std::u16string_view prefix) {
        return names[static_cast<size_t>(row)].starts_with(prefix);
    };
    ListTypeAhead typeAhead;
    // With -1 as the focus row 0 is a candidate too; a focus on row 0 would send a first "b" on to
    // "bravo".
    EXPECT_EQ(typeAhead.Type(u'b', 0, kInterval, -1, 3, startsWith), 0);
    ListTypeAhead empty;
    EXPECT_EQ(empty.Type(u'b', 0, kInterval, -1, 0, startsWith), -1);
    // The character was typed at time 0, so this asks about a gap of exactly the interval.
    EXPECT_TRUE(empty.Continues(kInterval, kInterval)) << "the text is kept without rows";
    EXPECT_FALSE(empty.Continues(kInterval + 1, kInterval));
}

} // namespace
