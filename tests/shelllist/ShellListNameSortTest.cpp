// The Name sort: after a fill the rows stand in the reverse of the folder's order and the sort
// only turns them round; any other Name sort compares name sort keys made once per row. Either
// way the rows must come out exactly as the folder's CompareIDs orders them, for awkward names,
// for folders whose order is not the keys' and for rows of several folders.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>

#include "platform/shellapi/ShellApi.h"
#include "shelllist/ShellRowSortKeys.h"
#include "tests/shellapi/NameOrderSamples.h"
#include "tests/shelllist/ShellListFixture.h"
#include "tests/support/ForwardingFolder.h"

namespace {

int FolderOrder(const ShellItemInfo* first, const ShellItemInfo* second) {
    const HRESULT order =
        first->parentFolder->CompareIDs(0, first->relativeIdList, second->relativeIdList);
    EXPECT_TRUE(SUCCEEDED(order));
    return static_cast<short>(LOWORD(static_cast<DWORD>(order)));
}

// Counts the comparisons.
class CountingFolder : public ForwardingFolder {
public:
    using ForwardingFolder::ForwardingFolder;
    HRESULT CompareIDs(LPARAM column, PCUIDLIST_RELATIVE first,
                       PCUIDLIST_RELATIVE second) override {
        ++comparisons;
        return inner->CompareIDs(column, first, second);
    }

    int comparisons = 0;
};

class ShellListNameSortTest : public ShellListTest {
protected:
    void SetUp() override {
        ShellListTest::SetUp();
        list->SetEnumerationFlags(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN);
    }

    // The awkward-name folder without its links, so that its folders are counted straight from
    // the fixture; links to folders have a test of their own below.
    std::string MakeAwkwardFolder(const std::string& name) {
        const std::string root = Fixture(name);
        const AwkwardFolder made = ::MakeAwkwardFolder(root, 400, false);
        entryCount = static_cast<int>(made.Names().size());
        folderCount = static_cast<int>(made.folders.size());
        return root;
    }

    std::vector<const ShellItemInfo*> Rows() {
        std::vector<const ShellItemInfo*> rows;
        for (int row = 0; row < list->GetItemCount(); ++row)
            rows.push_back(list->ItemRecordOf(row));
        return rows;
    }

    static std::vector<const ShellItemInfo*>
    SortedByFolders(std::vector<const ShellItemInfo*> rows) {
        std::stable_sort(
            rows.begin(), rows.end(),
            [](const ShellItemInfo* a, const ShellItemInfo* b) { return FolderOrder(a, b) < 0; });
        return rows;
    }

    int entryCount = 0;
    int folderCount = 0;
};

int Scrambled(LPARAM first, LPARAM second, LPARAM) {
    const auto hash = [](LPARAM value) {
        return (static_cast<std::uint64_t>(value) >> 4) * 0x9E3779B97F4A7C15ull;
    };
    return hash(first) < hash(second) ? -1 : (hash(first) > hash(second) ? 1 : 0);
}

TEST_F(ShellListNameSortTest, RowsAfterAFillAndEveryNameSortStandInTheFoldersOrder) {
    const std::string root = MakeAwkwardFolder("awkward");
    ASSERT_EQ(Show(*list, root), S_OK);
    const std::vector<const ShellItemInfo*> rows = Rows();
    ASSERT_EQ(static_cast<int>(rows.size()), entryCount);
    const std::vector<const ShellItemInfo*> expected = SortedByFolders(rows);
    EXPECT_EQ(rows, expected);

    list->SortItems(&Scrambled, 0);
    ASSERT_NE(Rows(), expected);
    list->SortByColumn(0, TRUE, FALSE);
    EXPECT_EQ(Rows(), expected);
    list->SortByColumn(0, FALSE, FALSE);
    EXPECT_EQ(Rows(), std::vector<const ShellItemInfo*>(expected.rbegin(), expected.rend()));
}

// Within a sort each comparison gives what the folder gives outside one, pair by pair.
TEST_F(ShellListNameSortTest, EveryComparisonOfTheSortIsTheFoldersAnswer) {
    const std::string root = MakeAwkwardFolder("pairs");
    ASSERT_EQ(Show(*list, root), S_OK);
    const std::vector<const ShellItemInfo*> rows = Rows();
    std::vector<int> direct;
    for (const ShellItemInfo* first : rows)
        for (const ShellItemInfo* second : rows)
            direct.push_back(FolderOrder(first, second));
    list->BeginRowComparisons(0);
    size_t at = 0;
    for (const ShellItemInfo* first : rows) {
        for (const ShellItemInfo* second : rows) {
            ASSERT_EQ(list->CompareRows(reinterpret_cast<LPARAM>(first),
                                        reinterpret_cast<LPARAM>(second), 0),
                      direct[at++]);
        }
    }
    list->EndRowComparisons();
}

// Keys made for given records: every pair they decide is decided as the folder does, a row never
// decides against itself, and a record that is no row's decides nothing.
TEST_F(ShellListNameSortTest, KeysForGivenRecordsCompareAsTheFolder) {
    const std::string root = MakeAwkwardFolder("table");
    ASSERT_EQ(Show(*list, root), S_OK);
    const std::vector<const ShellItemInfo*> rows = Rows();
    const size_t count = rows.size();
    ShellRowSortKeys keys(0, rows);
    size_t decided = 0;
    for (const ShellItemInfo* first : rows) {
        for (const ShellItemInfo* second : rows) {
            int result = 0;
            if (!keys.Compare(first, second, result))
                continue;
            ++decided;
            ASSERT_NE(first, second);
            ASSERT_EQ(result, FolderOrder(first, second));
        }
    }
    EXPECT_EQ(decided, count * count - count);
    const ShellItemInfo stranger{};
    int result = 7;
    EXPECT_FALSE(keys.Compare(&stranger, rows.front(), result));
    EXPECT_FALSE(keys.Compare(rows.front(), &stranger, result));
    EXPECT_EQ(result, 7);
}

// A file-system folder lists its items in its own name order, so the rows of a fill stand in the
// reverse of it, in front of rows that an ascending Name sort left (or of none): the Name sort
// after it asks the folder itself and reads no key. Every other sort reads a key per row.
TEST_F(ShellListNameSortTest, TheNameSortAfterAFillOfAFileSystemFolderReadsNoKeys) {
    const std::string root = MakeAwkwardFolder("in-order");
    const auto count = static_cast<std::size_t>(entryCount);
    struct Case {
        const char* name;
        // Before the fill: the rows already there, and whether a Size sort left them.
        bool rowsBefore;
        bool sizeSortedBefore;
        BOOL ascending;
        std::size_t keyedRows;
    };
    const Case cases[] = {
        {"a fill of an empty list", false, false, TRUE, 0},
        {"a fill on top of Name-sorted rows", true, false, TRUE, 0},
        {"a fill on top of rows sorted by Size", true, true, TRUE, 2 * count},
        {"a descending sort after a fill", false, false, FALSE, count},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        ASSERT_EQ(Show(*list, root), S_OK);
        if (!each.rowsBefore)
            list->DeleteAllItems();
        else if (each.sizeSortedBefore)
            list->SortByColumn(1, TRUE, FALSE);
        ASSERT_EQ(list->FillItems(list->currentFolder, list->currentFolderIdList), S_OK);
        const std::vector<const ShellItemInfo*> before = Rows();
        ASSERT_EQ(before.size(), (each.rowsBefore ? 2 : 1) * count);
        const std::size_t keyedBefore = list->SortKeyedRows();
        list->SortByColumn(0, each.ascending, FALSE);
        EXPECT_EQ(list->SortKeyedRows() - keyedBefore, each.keyedRows);
        std::vector<const ShellItemInfo*> expected = SortedByFolders(before);
        if (!each.ascending)
            std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(Rows(), expected);
    }
}

// Links to folders stand with the folders after a fill.
TEST_F(ShellListNameSortTest, LinksToFoldersStandWithTheFoldersAfterAFill) {
    const std::string root = MakeAwkwardFolder("links");
    MakeFixtureFolder(root + "/zz folder");
    std::filesystem::create_symlink("zz folder", root + "/zz link to folder");
    std::filesystem::create_symlink("zz folder", root + "/0 link to folder");
    std::filesystem::create_symlink("file9", root + "/link to file");
    ASSERT_EQ(Show(*list, root), S_OK);
    const std::vector<const ShellItemInfo*> rows = Rows();
    ASSERT_EQ(static_cast<int>(rows.size()), entryCount + 4);
    EXPECT_EQ(rows, SortedByFolders(rows));
    int folders = 0;
    for (const ShellItemInfo* row : rows) {
        SFGAOF attributes = SFGAO_FOLDER;
        PCUITEMID_CHILD child = row->relativeIdList;
        ASSERT_EQ(row->parentFolder->GetAttributesOf(1, &child, &attributes), S_OK);
        if (!(attributes & SFGAO_FOLDER))
            break;
        ++folders;
    }
    EXPECT_EQ(folders, folderCount + 3);
}

// A second fill on top of the rows, as a transfer makes one: whether the rows below stand as the
// last Name sort left them or were reordered behind the list's back since, the Name sort after it
// puts every row, both copies of each name, in the folder's order.
TEST_F(ShellListNameSortTest, AFillOnTopOfSortedOrReorderedRowsSortsInTheFoldersOrder) {
    const std::string root = MakeAwkwardFolder("on-top");
    for (const bool reordered : {false, true}) {
        SCOPED_TRACE(reordered ? "reordered" : "sorted");
        ASSERT_EQ(Show(*list, root), S_OK);
        if (reordered)
            list->SortItems(&Scrambled, 0);
        ASSERT_EQ(list->FillItems(list->currentFolder, list->currentFolderIdList), S_OK);
        ASSERT_EQ(list->GetItemCount(), 2 * entryCount);
        const std::vector<const ShellItemInfo*> before = Rows();
        list->SortByColumn(0, TRUE, FALSE);
        EXPECT_EQ(Rows(), SortedByFolders(before));
    }
}

// A folder of another kind orders as it likes: the list asks it, as before.
TEST_F(ShellListNameSortTest, AFolderOfAnotherKindIsAskedForItsOrder) {
    const std::string root = MakeAwkwardFolder("foreign");
    ASSERT_EQ(Show(*list, root), S_OK);
    Folder folder = BindPath(root);
    ASSERT_TRUE(folder);
    CountingFolder counting(folder.get());
    list->DeleteAllItems();
    ASSERT_EQ(list->FillItems(&counting, list->currentFolderIdList), S_OK);
    list->SortItems(&Scrambled, 0);
    list->SortByColumn(0, TRUE, FALSE);
    EXPECT_GE(counting.comparisons, entryCount);
    const std::vector<const ShellItemInfo*> rows = Rows();
    EXPECT_EQ(rows, SortedByFolders(rows));
    list->DeleteAllItems();
    EXPECT_EQ(counting.references, 0u);
}

// Rows of two folders, one with keys and one without, each name twice: pairs that the keys
// cannot decide go to the first row's folder, and equal rows keep their order.
TEST_F(ShellListNameSortTest, RowsOfSeveralFoldersSortAsTheirFoldersAnswer) {
    const std::string root = MakeAwkwardFolder("mixed");
    ASSERT_EQ(Show(*list, root), S_OK);
    Folder folder = BindPath(root);
    ASSERT_TRUE(folder);
    CountingFolder counting(folder.get());
    ASSERT_EQ(list->FillItems(&counting, list->currentFolderIdList), S_OK);
    ASSERT_EQ(list->GetItemCount(), 2 * entryCount);
    list->SortItems(&Scrambled, 0);
    const std::vector<const ShellItemInfo*> before = Rows();
    list->SortByColumn(0, TRUE, FALSE);
    EXPECT_EQ(Rows(), SortedByFolders(before));
    list->DeleteAllItems();
    EXPECT_EQ(counting.references, 0u);
}

} // namespace
