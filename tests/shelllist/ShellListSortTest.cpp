// Sorting a shell list: the header clicks and their directions, the sort marks, and the order of
// each column, including folders and items without a path.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/shellapi/ShellApi.h"
#include "tests/shelllist/ShellListFixture.h"

namespace {

using ShellListSortTest = ShellListTest;

// A desktop of its own: the virtual items (two without a path), Home, and the desktop
// directory's folders and files with known sizes and times.
class ShellListDesktopSortTest : public ShellListTest {
protected:
    // The environment is redirected before the desktop location is asked for, so that the listing
    // comes from the fixture's own home folder. The result has nine rows: Home, Computer, Trash,
    // two folders and four files, and the tests below index their expected names by that count.
    void SetUp() override {
        ShellListTest::SetUp();
        home = Fixture("home");
        SetEnvironment("HOME", home);
        SetEnvironment("XDG_CONFIG_HOME", home + "/.config");
        const std::string desktop = home + "/Desktop";
        MakeFixtureFolder(desktop + "/folder b");
        MakeFixtureFolder(desktop + "/folder a");
        WriteSizedFile(desktop + "/small.txt", 10);
        WriteSizedFile(desktop + "/large.txt", 5000);
        WriteSizedFile(desktop + "/middle.png", 2000);
        // This file has the same size as middle.png and, further down, the same time, so the two
        // tie in both the Size and the Modified column. The tests on equal rows depend on that
        // pair.
        WriteSizedFile(desktop + "/same.txt", 2000);
        // The times follow neither the names nor the sizes, and they mix folders with files. From
        // oldest to newest: folder b, large.txt, the tied middle.png and same.txt, small.txt,
        // folder a, Home.
        SetModified(desktop + "/folder b", 1'000'000'000);
        SetModified(desktop + "/folder a", 1'400'000'000);
        SetModified(desktop + "/small.txt", 1'300'000'000);
        SetModified(desktop + "/large.txt", 1'100'000'000);
        SetModified(desktop + "/middle.png", 1'200'000'000);
        SetModified(desktop + "/same.txt", 1'200'000'000);
        // Home's time is set last because creating entries inside a directory changes its
        // modification time. Set any earlier, it could be overwritten by the folders and files
        // made above.
        SetModified(home, 1'500'000'000);
        LPITEMIDLIST root = nullptr;
        ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &root), S_OK);
        // The record has no parent folder and carries the desktop's absolute list, which describes
        // the namespace root. The list is freed right after the call, so what the shell list shows
        // afterwards must not depend on this memory.
        const ShellItemInfo record{nullptr, root, nullptr, 0};
        ASSERT_EQ(list->ShowFolder(&record), S_OK);
        CoTaskMemFree(root);
    }

    std::vector<std::u16string> Names() { return ColumnTexts(*list, 0); }

    std::string home;
};

TEST_F(ShellListSortTest, HeaderClicksFlipTheDirectionAndShiftAddsNothingByDefault) {
    const std::string root = Fixture("clicks");
    WriteSizedFile(root + "/a.txt", 1);
    WriteSizedFile(root + "/b.txt", 5000);
    ASSERT_EQ(Show(*list, root), S_OK);
    // In these vectors 1 marks an ascending column, -1 a descending one and 0 a column without a
    // mark.
    ASSERT_EQ(HeaderArrows(*list), (std::vector<int>{1, 0, 0, 0}));

    // One step of a running sequence: the expected values hold only on top of the state that the
    // steps before it left, so rows can't be reordered or removed on their own.
    struct Click {
        int column;
        bool shift;
        bool multipleSort;
        int sortColumn;
        bool ascending;
        std::vector<int> arrows;
    };
    // A click on the current sort column flips it, while a click on another column starts
    // ascending again. Column 1, for example, is left descending by the fourth step, and after the
    // visit to column 3 the sixth step finds it ascending. In the eighth step Shift with multiple
    // sort flips column 2 from 1 to -1 and leaves the mark on column 1 alone.
    const Click clicks[] = {
        {0, false, false, 0, false, {-1, 0, 0, 0}}, // right after a fill Name is ascending
        {0, false, false, 0, true, {1, 0, 0, 0}},
        {1, false, false, 1, true, {0, 1, 0, 0}},
        {1, false, false, 1, false, {0, -1, 0, 0}},
        {3, true, false, 3, true, {0, 0, 0, 1}}, // Shift alone: the mark replaces the old one
        {1, false, false, 1, true, {0, 1, 0, 0}},
        {2, true, true, 2, true, {0, 1, 1, 0}}, // Shift with multiple sort keeps the others
        {2, true, true, 2, false, {0, 1, -1, 0}},
        {3, false, true, 3, true, {0, 0, 0, 1}},
    };
    for (const Click& click : clicks) {
        SCOPED_TRACE(testing::Message() << "click on " << click.column);
        list->HeaderControl().multipleSort = click.multipleSort ? TRUE : FALSE;
        // GetKeyState answers a negative value while a key is down. The held key is scoped to this
        // branch, and the other branch asserts that Shift is up again, so one step can't leak its
        // key into the next.
        if (click.shift) {
            HeldShiftKey shift;
            ASSERT_LT(GetKeyState(VK_SHIFT), 0);
            ClickColumn(*list, click.column);
        } else {
            ASSERT_GE(GetKeyState(VK_SHIFT), 0);
            ClickColumn(*list, click.column);
        }
        EXPECT_EQ(list->sortColumn, click.column);
        EXPECT_EQ(list->sortAscending != FALSE, click.ascending);
        EXPECT_EQ(HeaderArrows(*list), click.arrows);
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(list->HeaderControl().SortMarkOf(column), click.arrows[column]);
    }
    list->HeaderControl().multipleSort = FALSE;
    // A column of -1 names no column: the call takes away the marks that are there and sets no new
    // one, which leaves the header without arrows.
    list->HeaderControl().SetSortMark(-1, TRUE, FALSE);
    EXPECT_TRUE(list->HeaderControl().sortMarks.empty());
    EXPECT_EQ(HeaderArrows(*list), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(ShellListDesktopSortTest, SizePutsItemsWithoutAPathFirstThenFoldersThenSizes) {
    ClickColumn(*list, 1);
    // The expected rows fall into ranges: 0 and 1 have no path, 2 to 4 are folders, 5 holds 10
    // bytes, 6 and 7 hold 2000 each and 8 holds 5000. Ranges of equal rows are sorted here before
    // the comparison, so the test doesn't depend on their order.
    std::vector<std::u16string> names = Names();
    ASSERT_EQ(names.size(), 9u);
    // Computer and Trash have no path; their order among themselves is the sort's.
    std::sort(names.begin(), names.begin() + 2);
    EXPECT_EQ(std::vector<std::u16string>(names.begin(), names.begin() + 2),
              (std::vector<std::u16string>{u"Computer", u"Trash"}));
    // This sort goes by code units, not by the shell's name order, which is why Home with its
    // capital H comes before the lower-case folder names.
    std::sort(names.begin() + 2, names.begin() + 5);
    EXPECT_EQ(std::vector<std::u16string>(names.begin() + 2, names.begin() + 5),
              (std::vector<std::u16string>{u"Home", u"folder a", u"folder b"}));
    EXPECT_EQ(names[5], u"small.txt");
    // Equal sizes compare equal: either order.
    EXPECT_TRUE((names[6] == u"middle.png" && names[7] == u"same.txt") ||
                (names[6] == u"same.txt" && names[7] == u"middle.png"));
    EXPECT_EQ(names[8], u"large.txt");

    // The second click turns the order to descending, so the ranges move: large.txt is row 0, the
    // tied pair rows 1 and 2, small.txt row 3, the folders rows 4 to 6 and the items without a
    // path the last two.
    ClickColumn(*list, 1);
    names = Names();
    EXPECT_EQ(names[0], u"large.txt");
    EXPECT_EQ(names[3], u"small.txt");
    std::sort(names.begin() + 4, names.begin() + 7);
    EXPECT_EQ(std::vector<std::u16string>(names.begin() + 4, names.begin() + 7),
              (std::vector<std::u16string>{u"Home", u"folder a", u"folder b"}));
    std::sort(names.begin() + 7, names.end());
    EXPECT_EQ(std::vector<std::u16string>(names.begin() + 7, names.end()),
              (std::vector<std::u16string>{u"Computer", u"Trash"}));
}

TEST_F(ShellListDesktopSortTest, ModifiedPutsItemsWithoutAPathFirstThenTimes) {
    ClickColumn(*list, 3);
    std::vector<std::u16string> names = Names();
    ASSERT_EQ(names.size(), 9u);
    std::sort(names.begin(), names.begin() + 2);
    EXPECT_EQ(std::vector<std::u16string>(names.begin(), names.begin() + 2),
              (std::vector<std::u16string>{u"Computer", u"Trash"}));
    // Folders get no group of their own in this column. They stand among the files by time, so
    // folder b comes first of the dated rows while folder a and Home come last.
    EXPECT_EQ(names[2], u"folder b");
    EXPECT_EQ(names[3], u"large.txt");
    // Both files carry the time 1'200'000'000, so their two rows are put in a known order before
    // they are compared.
    std::sort(names.begin() + 4, names.begin() + 6);
    EXPECT_EQ(std::vector<std::u16string>(names.begin() + 4, names.begin() + 6),
              (std::vector<std::u16string>{u"middle.png", u"same.txt"}));
    EXPECT_EQ(names[6], u"small.txt");
    EXPECT_EQ(names[7], u"folder a");
    EXPECT_EQ(names[8], u"Home");
}

// Size and Modified are orders: each pair answers opposite ways round, and two folders (Size)
// or two items without a path compare equal, so a stable sort keeps them in their name order.
TEST_F(ShellListDesktopSortTest, SizeAndModifiedAreOrdersThatKeepTheNameOrderOfEquals) {
    const int count = list->GetItemCount();
    for (int column : {1, 3}) {
        // The same pairs are compared twice: once directly and once between BeginRowComparisons
        // and EndRowComparisons, so both ways of comparing must be antisymmetric.
        for (bool keyed : {false, true}) {
            if (keyed)
                list->BeginRowComparisons(column);
            // The pairs include each row with itself, where a result that equals its own negative
            // can only be 0. With nine rows that makes 81 pairs for a column and mode.
            for (int first = 0; first < count; ++first)
                for (int second = 0; second < count; ++second) {
                    const LPARAM one = list->GetItemData(first);
                    const LPARAM two = list->GetItemData(second);
                    EXPECT_EQ(list->CompareRows(one, two, column),
                              -list->CompareRows(two, one, column))
                        << "column " << column << (keyed ? ", keyed" : "") << ", rows "
                        << Bytes(list->GetItemText(first, 0).GetString()) << " and "
                        << Bytes(list->GetItemText(second, 0).GetString());
                }
            if (keyed)
                list->EndRowComparisons();
        }
    }
    // The rows start in Name order: Home, Computer, Trash, the folders, then the files. Computer
    // and Trash move in front together, and middle.png stays before same.txt because the sort
    // leaves equal rows as they stood.
    ClickColumn(*list, 1);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Computer", u"Trash", u"Home", u"folder a",
                                                    u"folder b", u"small.txt", u"middle.png",
                                                    u"same.txt", u"large.txt"}));
    // Descending is not the mirror image of ascending. Unequal rows swap places, but middle.png
    // still precedes same.txt, and Home, folder a and folder b keep their order too.
    ClickColumn(*list, 1);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"large.txt", u"middle.png", u"same.txt",
                                                    u"small.txt", u"Home", u"folder a", u"folder b",
                                                    u"Computer", u"Trash"}));
}

TEST_F(ShellListDesktopSortTest, TypeOrdersByTheTypeNamesIgnoringCase) {
    ClickColumn(*list, 2);
    const std::vector<std::u16string> types = ColumnTexts(*list, 2);
    // Neighbours may be equal, since files of one type share a type name, so the check is for "not
    // greater" and not for "less".
    for (size_t row = 1; row < types.size(); ++row)
        EXPECT_LE(lstrcmpiW(types[row - 1].c_str(), types[row].c_str()), 0)
            << Bytes(types[row - 1]) << " before " << Bytes(types[row]);
    ClickColumn(*list, 2);
    const std::vector<std::u16string> reversed = ColumnTexts(*list, 2);
    for (size_t row = 1; row < reversed.size(); ++row)
        EXPECT_GE(lstrcmpiW(reversed[row - 1].c_str(), reversed[row].c_str()), 0);
    // This pins down that lstrcmpiW itself ignores case. Without it, the two loops above would say
    // nothing about how case is treated.
    EXPECT_EQ(lstrcmpiW(u"Plain Text Document", u"plain text document"), 0);
}

// What a sort compares from keys read once per row is exactly what the comparison of each pair
// reads.
TEST_F(ShellListDesktopSortTest, KeysReadOncePerSortCompareAsTheFileSystemDoes) {
    const int count = list->GetItemCount();
    // The range goes one past the four columns of the header, so a column number without a header
    // entry must also answer alike with and without keys.
    for (int column = 0; column < 5; ++column) {
        // The direct answers are collected before BeginRowComparisons, while no sort is under way.
        // They lie row by row, so with nine rows the pair (2, 3) is at index 2 * 9 + 3 = 21, and
        // the second pass walks the pairs in the same order.
        std::vector<int> direct;
        for (int first = 0; first < count; ++first)
            for (int second = 0; second < count; ++second)
                direct.push_back(
                    list->CompareRows(list->GetItemData(first), list->GetItemData(second), column));
        list->BeginRowComparisons(column);
        size_t at = 0;
        for (int first = 0; first < count; ++first)
            for (int second = 0; second < count; ++second, ++at)
                EXPECT_EQ(
                    list->CompareRows(list->GetItemData(first), list->GetItemData(second), column),
                    direct[at])
                    << "column " << column << ", rows " << first << " and " << second;
        list->EndRowComparisons();
    }
}

TEST_F(ShellListDesktopSortTest, ShowingOrRefreshingSortsByNameAgain) {
    // Two clicks leave the list sorted by Size in descending order, so the refresh has to reset
    // the direction as well as the column.
    ClickColumn(*list, 1);
    ClickColumn(*list, 1);
    ASSERT_EQ(list->sortColumn, 1);
    ASSERT_EQ(list->RefreshFolder(), S_OK);
    EXPECT_EQ(list->sortColumn, 0);
    EXPECT_TRUE(list->sortAscending);
    EXPECT_EQ(HeaderArrows(*list), (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Home", u"Computer", u"Trash", u"folder a",
                                                    u"folder b", u"large.txt", u"middle.png",
                                                    u"same.txt", u"small.txt"}));
    // Showing another folder must reset the sort as a refresh does. Opened by its path, the
    // directory lists its own entries without the virtual items, so folder a comes first and not
    // Home.
    ClickColumn(*list, 3);
    ASSERT_EQ(Show(*list, home + "/Desktop"), S_OK);
    EXPECT_EQ(list->sortColumn, 0);
    EXPECT_EQ(HeaderArrows(*list), (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(Names().front(), u"folder a");
}

// The Size order is that of the sizes the cells show, as the listing read them, even when a file
// has grown since; a refresh shows and sorts by the new size.
TEST_F(ShellListSortTest, SizeOrderFollowsTheShownSizesUntilARefresh) {
    const std::string root = Fixture("growing");
    WriteSizedFile(root + "/a.txt", 1000);
    WriteSizedFile(root + "/b.txt", 3000);
    ASSERT_EQ(Show(*list, root), S_OK);
    // The file grows after the listing was read. If the sort asked the disk, a.txt with 10000
    // bytes would move behind b.txt with 3000, but the expected order still follows the 1000 bytes
    // read before.
    WriteSizedFile(root + "/a.txt", 10000);
    ClickColumn(*list, 1);
    EXPECT_EQ(ColumnTexts(*list, 0), (std::vector<std::u16string>{u"a.txt", u"b.txt"}));
    EXPECT_EQ(ColumnTexts(*list, 1), (std::vector<std::u16string>{u"1 KB", u"3 KB"}));
    ASSERT_EQ(list->RefreshFolder(), S_OK);
    // The refresh went back to the Name sort, so this first click on Size sorts ascending again
    // and does not flip the earlier Size sort.
    ClickColumn(*list, 1);
    EXPECT_EQ(ColumnTexts(*list, 0), (std::vector<std::u16string>{u"b.txt", u"a.txt"}));
    EXPECT_EQ(ColumnTexts(*list, 1), (std::vector<std::u16string>{u"3 KB", u"10 KB"}));
}

TEST_F(ShellListSortTest, CustomDrawAsksForEveryCellAndGivesTheListColours) {
    const std::string root = Fixture("draw");
    WriteFixtureFile(root + "/cell.txt");
    ASSERT_EQ(Show(*list, root), S_OK);
    // Plays the control's part: it sends the parent a custom draw notification for one cell and
    // returns the answer together with the structure, because the colours come back in the
    // structure's fields and not in the answer.
    auto draw = [&](DWORD stage, int row, int column) {
        NMLVCUSTOMDRAW cell{};
        cell.nmcd.hdr.hwndFrom = list->GetSafeHwnd();
        cell.nmcd.hdr.idFrom = 100;
        cell.nmcd.hdr.code = NM_CUSTOMDRAW;
        cell.nmcd.dwDrawStage = stage;
        cell.nmcd.dwItemSpec = static_cast<DWORD_PTR>(row);
        cell.iSubItem = column;
        const LRESULT answer = parent.SendMessage(WM_NOTIFY, 100, reinterpret_cast<LPARAM>(&cell));
        return std::pair<LRESULT, NMLVCUSTOMDRAW>(answer, cell);
    };
    // Custom draw is a chain of requests. The answer to the first stage asks for a notification
    // per row, the answer to the row stage asks for one per cell, and without either the cell
    // stage that sets the colours would not be reached.
    EXPECT_EQ(draw(CDDS_PREPAINT, 0, 0).first, CDRF_NOTIFYITEMDRAW);
    EXPECT_EQ(draw(CDDS_ITEMPREPAINT, 0, 0).first, CDRF_NOTIFYSUBITEMDRAW);
    auto [answer, cell] = draw(CDDS_ITEMPREPAINT | CDDS_SUBITEM, 0, 1);
    EXPECT_EQ(answer, CDRF_DODEFAULT);
    EXPECT_EQ(cell.clrText, list->GetTextColor());
    EXPECT_EQ(cell.clrTextBk, list->GetBkColor());
    // With the sorted column marked, its cells take the darker background.
    list->markSortedColumn = TRUE;
    const COLORREF background = list->GetBkColor();
    // The channel is scaled and then cut to a whole number: a red value of 255 gives 247.35 and so
    // 247.
    EXPECT_EQ(GetRValue(list->sortedColumnColor), static_cast<BYTE>(GetRValue(background) * 0.97));
    EXPECT_EQ(draw(CDDS_ITEMPREPAINT | CDDS_SUBITEM, 0, 0).second.clrTextBk,
              list->sortedColumnColor);
    // After a fill the list is sorted by Name, column 0, so column 2 keeps the plain background
    // even with the marking switched on.
    EXPECT_EQ(draw(CDDS_ITEMPREPAINT | CDDS_SUBITEM, 0, 2).second.clrTextBk, background);
}

} // namespace
