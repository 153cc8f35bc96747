// The list view's row store: the packed text blocks of its rows, as they grow, shrink, change
// unit width, move with their rows and are reclaimed.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/comctl/ListRows.h"

namespace {

std::u16string TextOf(const ListRowStore& rows, size_t row, int subItem) {
    return rows[row].texts.Text(subItem).ToString();
}

std::vector<std::u16string> TextsOf(const ListRowStore& rows, size_t row, int count) {
    std::vector<std::u16string> texts;
    for (int subItem = 0; subItem < count; ++subItem)
        texts.push_back(TextOf(rows, row, subItem));
    return texts;
}

// Where a removal goes: the top, the end, or anywhere between, in turn.
size_t PlaceToRemove(std::mt19937& random, size_t size) {
    switch (random() % 3) {
    case 0:
        return 0;
    case 1:
        return size - 1;
    default:
        return random() % size;
    }
}

std::u16string Numbered(const char16_t* stem, size_t number) {
    const std::string digits = std::to_string(number);
    return stem + std::u16string(digits.begin(), digits.end());
}

TEST(ListRowsTest, ARowsTextsSurviveGrowingShrinkingAndChangingUnitWidth) {
    ListRowStore rows;
    rows.Insert(0, 7, 1, 0);
    rows.Insert(1, 8, 2, 0); // a neighbour whose texts must stay untouched
    rows.SetText(1, 0, u"neighbour");
    struct Step {
        int subItem;
        std::u16string text;
        std::vector<std::u16string> expected; // sub-items 0..3 afterwards
        bool wide;
    };
    const std::vector<Step> steps{
        {2, u"12 KB", {u"", u"", u"12 KB", u""}, false},
        {0, u"report.txt", {u"report.txt", u"", u"12 KB", u""}, false},
        {1, u"caf\u00e9 \u00ff", {u"report.txt", u"caf\u00e9 \u00ff", u"12 KB", u""}, false},
        {3, u"\u65e5\u672c", {u"report.txt", u"caf\u00e9 \u00ff", u"12 KB", u"\u65e5\u672c"}, true},
        {0,
         u"a much longer name than before.txt",
         {u"a much longer name than before.txt", u"caf\u00e9 \u00ff", u"12 KB", u"\u65e5\u672c"},
         true},
        {3,
         u"plain",
         {u"a much longer name than before.txt", u"caf\u00e9 \u00ff", u"12 KB", u"plain"},
         false},
        {0, u"x", {u"x", u"caf\u00e9 \u00ff", u"12 KB", u"plain"}, false},
        {3, u"", {u"x", u"caf\u00e9 \u00ff", u"12 KB", u""}, false},
        {1, u"\u0100", {u"x", u"\u0100", u"12 KB", u""}, true},
        {2, u"", {u"x", u"\u0100", u"", u""}, true},
        // Units that need two bytes early in a long text, and late, each turn the row wide.
        {2,
         u"\u00e0\u00e9\u00ff\u0080 Latin-1 only",
         {u"x", u"\u0100", u"\u00e0\u00e9\u00ff\u0080 Latin-1 only", u""},
         true},
        {1, u"ab", {u"x", u"ab", u"\u00e0\u00e9\u00ff\u0080 Latin-1 only", u""}, false},
        {3,
         u"abcdef\u8000gh",
         {u"x", u"ab", u"\u00e0\u00e9\u00ff\u0080 Latin-1 only", u"abcdef\u8000gh"},
         true},
        {3,
         u"abcdefghijklmnop\u0101",
         {u"x", u"ab", u"\u00e0\u00e9\u00ff\u0080 Latin-1 only", u"abcdefghijklmnop\u0101"},
         true},
        {3, u"", {u"x", u"ab", u"\u00e0\u00e9\u00ff\u0080 Latin-1 only", u""}, false},
        {2, u"", {u"x", u"ab", u"", u""}, false},
        {1, u"\u0100", {u"x", u"\u0100", u"", u""}, true},
        {1, u"", {u"x", u"", u"", u""}, false},
        {0, u"", {u"", u"", u"", u""}, false},
    };
    for (const Step& step : steps) {
        rows.SetText(0, step.subItem, step.text);
        EXPECT_EQ(TextsOf(rows, 0, 4), step.expected) << "after setting " << step.subItem;
        EXPECT_EQ(rows[0].texts.Text(0).IsWide() || rows[0].texts.Text(1).IsWide(), step.wide)
            << "after setting " << step.subItem;
        EXPECT_EQ(TextOf(rows, 1, 0), u"neighbour");
        EXPECT_EQ(rows[0].param, 7);
        EXPECT_EQ(rows[0].image, 1);
    }
    EXPECT_TRUE(rows[0].texts.Text(-1).empty());
    EXPECT_TRUE(rows[0].texts.Text(40).empty());
    rows.SetText(1, 0, u"");
    EXPECT_EQ(rows.LiveTextBytes(), 0u) << "rows without texts hold no bytes";
}

TEST(ListRowsTest, LongTextsComeBackWholeAndGiveTheirRoomBack) {
    ListRowStore rows;
    rows.Insert(0, 1, 0, 0);
    const std::u16string huge(70000, u'q'); // past 16-bit ends, and a page of its own
    std::u16string wideHuge(40000, u'\u4e2d');
    wideHuge[39999] = u'!';
    rows.SetText(0, 0, u"first");
    rows.SetText(0, 1, huge);
    rows.SetText(0, 2, u"after");
    EXPECT_EQ(TextsOf(rows, 0, 3), (std::vector<std::u16string>{u"first", huge, u"after"}));
    rows.SetText(0, 3, wideHuge);
    EXPECT_EQ(TextsOf(rows, 0, 4),
              (std::vector<std::u16string>{u"first", huge, u"after", wideHuge}));
    EXPECT_TRUE(rows[0].texts.Text(0).IsWide());

    char16_t buffer[8] = {};
    rows[0].texts.Text(3).CopyTo(buffer, 3);
    EXPECT_EQ(std::u16string(buffer, 3), u"\u4e2d\u4e2d\u4e2d");

    rows.SetText(0, 1, u"short");
    rows.SetText(0, 3, u"");
    EXPECT_EQ(TextsOf(rows, 0, 4),
              (std::vector<std::u16string>{u"first", u"short", u"after", u""}));
    EXPECT_LT(rows.LiveTextBytes(), 64u);
    EXPECT_EQ(rows.DeadTextBytes(), 0u) << "a page of its own goes with its block";
    rows.Erase(0);
    EXPECT_EQ(rows.LiveTextBytes(), 0u);
}

TEST(ListRowsTest, TextsStayWithTheirRowsThroughInsertionsDeletionsAndReorders) {
    ListRowStore rows;
    constexpr size_t kRows = 3000;
    // As the shell fills a list: every row at the top, then its four texts.
    for (size_t id = 0; id < kRows; ++id) {
        rows.Insert(0, static_cast<LPARAM>(id), 0, 0);
        rows.SetText(0, 0, Numbered(u"name ", id));
        rows.SetText(0, 1, Numbered(u"", id * 7));
        rows.SetText(0, 2, u"Text Document");
        rows.SetText(0, 3, Numbered(u"3/4/2021 ", id));
    }
    auto check = [&](const char* stage) {
        for (size_t row = 0; row < rows.size(); ++row) {
            const auto id = static_cast<size_t>(rows[row].param);
            ASSERT_EQ(TextOf(rows, row, 0), Numbered(u"name ", id)) << stage << " row " << row;
            ASSERT_EQ(TextOf(rows, row, 1), Numbered(u"", id * 7)) << stage;
            ASSERT_EQ(TextOf(rows, row, 2), u"Text Document") << stage;
            ASSERT_EQ(TextOf(rows, row, 3), Numbered(u"3/4/2021 ", id)) << stage;
        }
    };
    check("filled");
    const size_t filledBytes = rows.LiveTextBytes();

    // Rows go in between and before the others, and some texts change.
    for (size_t row = 0; row < rows.size(); row += 10) {
        const auto id = static_cast<size_t>(rows[row].param);
        rows.SetText(row, 0, Numbered(u"a longer name than it had before ", id));
        rows.SetText(row, 0, Numbered(u"name ", id));
    }
    for (size_t id = kRows; id < kRows + 300; ++id) {
        const size_t at = (id * 13) % rows.size();
        rows.Insert(at, static_cast<LPARAM>(id), 0, 0);
        for (int subItem = 3; subItem >= 0; --subItem) {
            const std::u16string texts[] = {Numbered(u"name ", id), Numbered(u"", id * 7),
                                            u"Text Document", Numbered(u"3/4/2021 ", id)};
            rows.SetText(at, subItem, texts[subItem]);
        }
    }
    check("inserted");

    // Most rows go, one at a time from the top as the shell removes moved rows: their room is
    // reclaimed while the rest keep their texts.
    while (rows.size() > 400)
        rows.Erase((rows.size() * 7) % 3 == 0 ? 0 : rows.size() / 2);
    check("deleted");
    EXPECT_LT(rows.DeadTextBytes(), rows.LiveTextBytes() + 16 * 1024);
    EXPECT_LT(rows.LiveTextBytes(), filledBytes / 4);

    std::vector<size_t> order;
    for (size_t row = rows.size(); row-- > 0;)
        order.push_back(row);
    const LPARAM firstParam = rows[0].param;
    rows.Reorder([&order](size_t position) { return order[position]; });
    EXPECT_EQ(rows[rows.size() - 1].param, firstParam);
    check("reordered");

    rows.Clear();
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(rows.LiveTextBytes(), 0u);
    rows.Insert(0, 5, 0, 0);
    rows.SetText(0, 3, Numbered(u"3/4/2021 ", 5));
    rows.SetText(0, 0, Numbered(u"name ", 5));
    rows.SetText(0, 2, u"Text Document");
    rows.SetText(0, 1, Numbered(u"", 35));
    check("refilled");
}

TEST(ListRowsTest, TextsOfEveryShortLengthComeBackNarrowOrWide) {
    // Short texts are copied in overlapping steps of four and eight units; a unit that needs
    // two bytes, wherever it sits, turns the row wide.
    for (size_t length = 1; length <= 40; ++length) {
        for (const size_t widePlace : {length, size_t{0}, length / 2, length - 1}) {
            std::u16string text;
            for (size_t unit = 0; unit < length; ++unit)
                text.push_back(
                    static_cast<char16_t>(u'a' + unit % 26 + (unit % 3 == 0 ? 0x80 : 0)));
            const bool wide = widePlace < length;
            if (wide)
                text[widePlace] = u'\u0101';
            ListRowStore rows;
            rows.Insert(0, 1, 0, 0);
            rows.SetText(0, 0, u"before");
            rows.SetText(0, 1, text);
            rows.SetText(0, 2, text.substr(0, length / 2 + 1));
            EXPECT_EQ(TextsOf(rows, 0, 3), (std::vector<std::u16string>{
                                               u"before", text, text.substr(0, length / 2 + 1)}))
                << "length " << length << ", wide at " << widePlace;
            EXPECT_EQ(rows[0].texts.Text(1).IsWide(), wide) << "length " << length;
        }
    }
}

TEST(ListRowsTest, RowsKeepTheirOrderWhereverTheyGoInOrLeave) {
    // Against a plain vector: rows in at the top (as the shell fills), at the end, in the
    // middle, and out again from everywhere, down to none and up once more.
    ListRowStore rows;
    std::vector<LPARAM> expected;
    std::mt19937 random(17);
    LPARAM next = 0;
    auto check = [&](const char* stage) {
        ASSERT_EQ(rows.size(), expected.size()) << stage;
        for (size_t row = 0; row < expected.size(); ++row) {
            ASSERT_EQ(rows[row].param, expected[row]) << stage << " row " << row;
            ASSERT_EQ(TextOf(rows, row, 0), Numbered(u"row ", static_cast<size_t>(expected[row])))
                << stage << " row " << row;
        }
    };
    auto insert = [&](size_t at) {
        rows.Insert(at, next, 0, 0);
        rows.SetText(std::min(at, expected.size()), 0,
                     Numbered(u"row ", static_cast<size_t>(next)));
        expected.insert(
            expected.begin() + static_cast<std::ptrdiff_t>(std::min(at, expected.size())), next);
        ++next;
    };
    for (int round = 0; round < 2; ++round) {
        for (int step = 0; step < 3000; ++step)
            insert(0);
        for (int step = 0; step < 1000; ++step)
            insert(expected.size() + (step % 2 ? 5 : 0)); // past the end means at the end
        for (int step = 0; step < 1000; ++step)
            insert(random() % (expected.size() + 1));
        check("filled");
        size_t bytesBefore = rows.LiveTextBytes();
        while (expected.size() > 100) {
            const size_t at = PlaceToRemove(random, expected.size());
            rows.Erase(at);
            expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
        }
        check("mostly emptied");
        EXPECT_LT(rows.LiveTextBytes(), bytesBefore);
        while (!expected.empty()) {
            const size_t at = expected.size() % 2 ? 0 : expected.size() - 1;
            rows.Erase(at);
            expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
        }
        check("emptied");
        EXPECT_TRUE(rows.empty());
    }
    insert(0);
    rows.Clear();
    EXPECT_TRUE(rows.empty());
    expected.clear();
    insert(3);
    insert(0);
    check("after clearing");
}

TEST(ListRowsTest, FillingAtTheTopAndDeletingFromTheFrontTowardsTheEndMoveEachRowFewTimes) {
    // The shell fills a list at the top; a move deletes the selected rows one at a time, each
    // time the first one left. Neither may cost a pass over the rows per row.
    constexpr size_t kRows = 100000;
    ListRowStore rows;
    for (size_t row = 0; row < kRows; ++row)
        rows.Insert(0, static_cast<LPARAM>(row), 0, 0);
    EXPECT_LE(rows.MovedRows(), 2 * kRows) << "growth only";
    const size_t movedByFill = rows.MovedRows();
    // Every 100th row selected, from the middle on, then every row.
    for (size_t doomed = kRows / 2; doomed < rows.size(); doomed += 99)
        rows.Erase(doomed);
    while (!rows.empty())
        rows.Erase(0);
    EXPECT_LE(rows.MovedRows() - movedByFill, 2 * kRows) << "one walk for each of the two runs";
}

} // namespace
