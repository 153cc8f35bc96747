// The list view's rows as plain data: the selected count and the search for selected rows stay
// right through every kind of change, checked against a plain scan of the rows' bits; and the
// columns' records, which say what a write changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "platform/comctl/ListColumnSet.h"
#include "platform/comctl/ListItems.h"

namespace {

// Tests the list view's data classes directly, with no window. For the rows, this plain search
// serves as the reference: it reads nothing but the state bits, looks only after start, wants all
// the given flags on one row and answers -1 if there is none. The random test makes one change per
// step and then compares count, focus and searches with it. The column tests write list and header
// records into a fresh set and check the reported changes or the records read back.
int FirstWith(const ListItems& items, int start, UINT flags) {
    for (int row = start + 1; row < items.Count(); ++row)
        if ((items[static_cast<size_t>(row)].state & flags) == flags)
            return row;
    return -1;
}

// A failed assertion leaves only this function, so the calling loop goes on. The generator is the
// caller's: the draw made here is part of the same repeatable sequence.
void ExpectMatchesAScan(const ListItems& items, std::mt19937& random) {
    int selected = 0;
    for (int row = 0; row < items.Count(); ++row)
        selected += (items[static_cast<size_t>(row)].state & LVIS_SELECTED) ? 1 : 0;
    ASSERT_EQ(items.SelectedCount(), selected);
    ASSERT_EQ(items.FocusedRow(), FirstWith(items, -1, LVIS_FOCUSED));
    ASSERT_EQ(items.Next(-1, LVNI_SELECTED), FirstWith(items, -1, LVIS_SELECTED));
    // With five rows the start is -1 to 3, so at least one row follows it. An empty list is kept
    // away from the modulo by zero.
    const int start = items.empty() ? -1 : static_cast<int>(random() % items.size()) - 1;
    ASSERT_EQ(items.Next(start, LVNI_SELECTED), FirstWith(items, start, LVIS_SELECTED));
    // Both bits must be on the same row; a selected row and another focused one do not match.
    ASSERT_EQ(items.Next(start, LVNI_SELECTED | LVNI_FOCUSED),
              FirstWith(items, start, LVIS_SELECTED | LVIS_FOCUSED));
}

// Random insertions, deletions (mostly of the first selected row, as a move deletes), state
// changes of one row and of all, and reorders, with searches between them that move the bound
// below which no row is selected.
TEST(ListItemsTest, SelectedCountAndSearchesAgreeWithAScanThroughEveryChange) {
    std::mt19937 random(20);
    ListItems items;
    for (int step = 0; step < 4000; ++step) {
        SCOPED_TRACE(step);
        const size_t size = items.size();
        const auto anyRow = [&] { return static_cast<size_t>(random() % size); };
        // An empty list always inserts, which also keeps anyRow from dividing by zero. Otherwise
        // two draws in eight insert and one erases, so the list grows to some 500 rows.
        switch (size == 0 ? 0 : random() % 8) {
        case 0:
        case 1: {
            const UINT state = (random() % 3 == 0) ? LVIS_SELECTED : 0;
            // The place may equal the size, which appends. The step number becomes the param, so
            // it is unique and tells rows apart when they are reordered.
            items.Insert(static_cast<size_t>(random() % (size + 1)), step, 0, state, u"row");
            break;
        }
        case 2: {
            const int first = items.Next(-1, LVNI_SELECTED);
            // While a row is selected, three erasures in four take the first such row, and the
            // rest take a random one.
            items.Erase(first >= 0 && random() % 4 ? static_cast<size_t>(first) : anyRow());
            break;
        }
        case 3:
        case 4: {
            const size_t row = anyRow();
            // Flips one bit and hands the other bits back as they were.
            items.SetState(row, items[row].state ^ (random() % 2 ? LVIS_SELECTED : LVIS_FOCUSED));
            break;
        }
        case 5: {
            const UINT state = random() % 2 ? LVIS_SELECTED : 0;
            bool told = false;
            const bool changed = items.SetEveryState(state, LVIS_SELECTED, [&] { told = true; });
            // The callback and the return value must agree, also when every row already has the
            // wanted state.
            ASSERT_EQ(changed, told);
            break;
        }
        case 6: {
            // order[position] is the old row that goes to that position: {2, 0, 1} turns a, b, c
            // into c, a, b. The expected params are collected first, while the old indexes still
            // hold.
            std::vector<size_t> order(size);
            std::iota(order.begin(), order.end(), size_t{0});
            std::shuffle(order.begin(), order.end(), random);
            std::vector<LPARAM> expected;
            for (size_t at : order)
                expected.push_back(items[at].param);
            items.Reorder([&order](size_t position) { return order[position]; });
            for (size_t row = 0; row < size; ++row)
                ASSERT_EQ(items[row].param, expected[row]);
            break;
        }
        default:
            // The result is ignored; the search runs for its effect on later ones, which the scan
            // then checks.
            items.Next(static_cast<int>(anyRow()), LVNI_SELECTED);
            break;
        }
        ExpectMatchesAScan(items, random);
    }
    items.Clear();
    EXPECT_EQ(items.SelectedCount(), 0);
    EXPECT_EQ(items.Next(-1, LVNI_SELECTED), -1);
}

TEST(ListItemsTest, RecordsReadBackWhatTheRowHolds) {
    ListItems items;
    items.Insert(0, 42, 3, LVIS_SELECTED | LVIS_CUT, u"report.txt");
    items.SetText(0, 2, u"Plain text document");
    LVITEMW item{};
    // Room for seven units and the terminator, so "report.txt" comes back as "report.".
    WCHAR text[8];
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
    item.iSubItem = 0;
    item.pszText = text;
    item.cchTextMax = 8;
    // Only the bits in the mask are reported: the row is selected too, but the state read is
    // LVIS_CUT alone.
    item.stateMask = LVIS_CUT;
    ASSERT_TRUE(items.Read(item));
    EXPECT_EQ(std::u16string(text), u"report.");
    EXPECT_EQ(item.iImage, 3);
    EXPECT_EQ(item.lParam, 42);
    EXPECT_EQ(item.state, static_cast<UINT>(LVIS_CUT));
    item.iSubItem = 2;
    // The length is that of the cut text, without the terminator.
    EXPECT_EQ(items.ReadText(0, item), 7);
    EXPECT_EQ(std::u16string(text), u"Plain t");
    // One past the only row: Read refuses and ReadText gives 0.
    item.iItem = 1;
    EXPECT_FALSE(items.Read(item));
    EXPECT_EQ(items.ReadText(1, item), 0);
}

// What each write through a column or header record changes: the width, the layout (alignment or
// sub-item, which the cells show) or only the header.
TEST(ListColumnSetTest, WritesSayWhetherTheWidthOrTheLayoutChanged) {
    WCHAR title[] = u"Size";
    struct Case {
        const char* name;
        bool viaHeader;
        // Must be read together with viaHeader, as the same value means different fields: 1 is
        // LVCF_FMT in one record and HDI_WIDTH in the other.
        UINT mask; // LVCF_ or HDI_ bits
        int format;
        int width;
        int subItem;
        bool widthChanged;
        bool layoutChanged;
    };
    // Expectations are relative to the starting column below: 120 wide, left-aligned, sub-item 0.
    // A sort arrow alone has no alignment bits, which means left, so the layout stays.
    const Case cases[] = {
        {"width", false, LVCF_WIDTH, 0, 80, 0, true, false},
        {"alignment", false, LVCF_FMT, LVCFMT_RIGHT, 0, 0, false, true},
        {"the same alignment", false, LVCF_FMT, LVCFMT_LEFT, 0, 0, false, false},
        {"sub-item", false, LVCF_SUBITEM, 0, 0, 3, false, true},
        {"the same sub-item", false, LVCF_SUBITEM, 0, 0, 0, false, false},
        {"title", false, LVCF_TEXT, 0, 0, 0, false, false},
        {"header width", true, HDI_WIDTH, 0, 60, 0, true, false},
        {"header sort arrow", true, HDI_FORMAT, HDF_SORTUP, 0, 0, false, false},
        {"header alignment", true, HDI_FORMAT, HDF_CENTER, 0, 0, false, true},
        {"header title", true, HDI_TEXT, 0, 0, 0, false, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        ListColumnSet columns;
        LVCOLUMNW first{};
        first.mask = LVCF_WIDTH | LVCF_FMT;
        first.cx = 120;
        first.fmt = LVCFMT_LEFT;
        columns.Insert(0, ListColumnSet::FromRecord(0, first));
        // The refused write to column 1 gets the same object, so the checks at the end also fail
        // if it resets the flags.
        ListColumnSet::Change change;
        const auto write = [&](const auto& record) {
            EXPECT_TRUE(columns.Write(0, record, change));
            EXPECT_FALSE(columns.Write(1, record, change)) << "out of range";
        };
        if (each.viaHeader) {
            HDITEMW item{};
            item.mask = each.mask;
            item.fmt = each.format;
            item.cxy = each.width;
            item.pszText = title;
            write(item);
        } else {
            LVCOLUMNW column{};
            // The fields are filled whatever the mask says, and those outside it must be ignored:
            // the title case carries a width of 0 and still expects no width change.
            column.mask = each.mask;
            column.fmt = each.format;
            column.cx = each.width;
            column.iSubItem = each.subItem;
            column.pszText = title;
            write(column);
        }
        EXPECT_EQ(change.width, each.widthChanged);
        EXPECT_EQ(change.layout, each.layoutChanged);
    }
}

TEST(ListColumnSetTest, AHeaderItemGoesInAndComesBackAsAColumn) {
    ListColumnSet columns;
    WCHAR name[] = u"Name";
    HDITEMW header{};
    header.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
    header.pszText = name;
    header.cxy = 150;
    header.fmt = HDF_RIGHT | HDF_SORTDOWN;
    // The set is empty, so the index 5 is brought down to 0, where the column is read back below.
    const int at = columns.ClampedIndex(5);
    columns.Insert(at,
                   ListColumnSet::FromRecord(at, ListColumnSet::RecordOfHeaderItem(at, header)));
    ASSERT_EQ(columns.Count(), 1);
    WCHAR text[16];
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    column.pszText = text;
    column.cchTextMax = 16;
    ASSERT_TRUE(columns.Read(0, column));
    EXPECT_EQ(std::u16string(text), u"Name");
    EXPECT_EQ(column.cx, 150);
    EXPECT_EQ(column.fmt, LVCFMT_RIGHT);
    EXPECT_EQ(column.iSubItem, 0);
    HDITEMW back{};
    back.mask = HDI_FORMAT;
    ASSERT_TRUE(columns.Read(0, back));
    EXPECT_EQ(back.fmt, HDF_RIGHT | HDF_STRING) << "the arrow is the header's, not the column's";
}

} // namespace
