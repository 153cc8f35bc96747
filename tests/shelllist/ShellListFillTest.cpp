// Filling a shell list: rows, column texts, icons and states, the two ways a window gets its
// set-up, showing and refreshing folders, and what failures leave behind.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>

#include "platform/framework/Exceptions.h"
#include "platform/shellapi/ShellApi.h"
#include "platform/win/MemoryApi.h"
#include "platform/win/ResourceApi.h"
#include "tests/shelllist/ShellListFixture.h"
#include "tests/support/ForwardingFolder.h"

namespace {

using ShellListFillTest = ShellListTest;

constexpr std::int64_t someTime = 1'600'000'000; // 2020-09-13

// Expected dates come from the list's own formatter, so they hold in any zone and locale.
// Comparing a cell with this text checks that the right time reached the cell, not how a date is
// written.
std::u16string DateText(CShellListCtrl& list, std::int64_t time) {
    CString text;
    list.FormatDateText(time, text);
    return text.AsU16String();
}

// With SHGFI_PIDL the first argument is an id list and not a path, hence the cast. A failure gives
// "?", which then shows up as a difference from the cell.
std::u16string TypeNameOfPath(const std::string& path) {
    IdList list = ParsePath(path);
    SHFILEINFOW info{};
    if (!list || !SHGetFileInfoW(reinterpret_cast<LPCWSTR>(list.get()), 0, &info, sizeof info,
                                 SHGFI_PIDL | SHGFI_TYPENAME))
        return u"?";
    return info.szTypeName;
}

// The rows show three ordering rules: the folder comes before the files, a9 before a10 because
// digits compare as numbers, and b last. The sizes follow that order: none for the folder, 1024
// bytes as 1 KB, 1500 rounded up to 2 KB, and 0 KB.
TEST_F(ShellListFillTest, ReportViewShowsTheFolderSortedByNameWithAllFourColumns) {
    const std::string root = Fixture("report");
    WriteSizedFile(root + "/b.txt", 0);
    WriteSizedFile(root + "/a10.txt", 1500);
    WriteSizedFile(root + "/a9.txt", 1024);
    MakeFixtureFolder(root + "/sub");
    for (const char* name : {"/b.txt", "/a10.txt", "/a9.txt", "/sub"})
        SetModified(root + name, someTime);
    // Creating the list has already told the parent of a change, so the count is compared with its
    // value here and not with zero.
    const int changesBefore = parent.folderChanges;

    ASSERT_EQ(Show(*list, root), S_OK);

    EXPECT_EQ(ColumnTexts(*list, 0),
              (std::vector<std::u16string>{u"sub", u"a9.txt", u"a10.txt", u"b.txt"}));
    EXPECT_EQ(ColumnTexts(*list, 1), (std::vector<std::u16string>{u"", u"1 KB", u"2 KB", u"0 KB"}));
    EXPECT_EQ(CellOf(*list, u"sub", 2), u"Folder");
    EXPECT_EQ(CellOf(*list, u"a9.txt", 2), TypeNameOfPath(root + "/a9.txt"));
    const std::u16string date = DateText(*list, someTime);
    EXPECT_NE(date, u"Invalid DateTime");
    EXPECT_FALSE(date.empty());
    EXPECT_EQ(ColumnTexts(*list, 3), std::vector<std::u16string>(4, date));
    EXPECT_EQ(list->sortColumn, 0);
    EXPECT_TRUE(list->sortAscending);
    EXPECT_EQ(HeaderArrows(*list), (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(parent.folderChanges, changesBefore + 1);
    EXPECT_TRUE(list->currentFolder);
    EXPECT_TRUE(list->currentFolderIdList);
}

// An icon view is not sorted, which sortColumn -1 records. The expected names come from a second
// enumeration of the same folder, so the test relies on both enumerations giving the same order.
TEST_F(ShellListFillTest, IconViewKeepsTheRowsInReverseEnumerationOrder) {
    const std::string root = Fixture("icons");
    for (const char* name : {"/zeta.txt", "/alpha.txt", "/Mid.png", "/5.dat"})
        WriteFixtureFile(root + name);
    MakeFixtureFolder(root + "/folder");
    auto icons = MakeList(LVS_ICON);
    ASSERT_TRUE(icons);
    ASSERT_EQ(Show(*icons, root), S_OK);

    Folder folder = BindPath(root);
    std::vector<std::u16string> expected = Names(Enumerate(folder.get(), allItems));
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(ColumnTexts(*icons, 0), expected);
    EXPECT_EQ(icons->sortColumn, -1);
    for (int row = 0; row < icons->GetItemCount(); ++row) {
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        ASSERT_TRUE(icons->GetItem(&item));
        // GetIconIndex answers -1 when it has no icon, so an index of 0 or more means that the row
        // got one.
        EXPECT_GE(item.iImage, 0);
    }
}

TEST_F(ShellListFillTest, SizeTextsFollowTheKilobyteNotation) {
    struct Case {
        std::uint64_t bytes;
        const char16_t* text;
    };
    // Sizes are rounded up to whole kilobytes: 1025 / 1024 gives 2, 12,345,678 / 1024 is about
    // 12,056.3 and gives 12,057, and 5,000,000,000 / 1024 is 4,882,812.5 and gives 4,882,813. The
    // last input does not fit in 32 bits, so it would expose a truncated size.
    const Case cases[] = {{0, u"0 KB"},
                          {1, u"1 KB"},
                          {1024, u"1 KB"},
                          {1025, u"2 KB"},
                          {12'345'678, u"12,057 KB"},
                          {5'000'000'000ull, u"4,882,813 KB"}};
    for (const Case& sample : cases) {
        CString text;
        list->FormatSizeText(sample.bytes, text);
        EXPECT_EQ(text.AsU16String(), sample.text) << sample.bytes;
    }
}

// Names of lengths on both sides of multiples of four units, up to the longest a file system
// takes, show whole.
TEST_F(ShellListFillTest, NameCellsHoldTheWholeName) {
    const std::string root = Fixture("lengths");
    std::vector<std::u16string> names;
    for (const size_t length : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 100, 255}) {
        // The final x exposes a cut name: eight characters cut to seven give "nnnnnnn", which is
        // not the seven-character name "nnnnnnx". Without it, a cut name could pass for a shorter
        // one.
        const std::string name = std::string(length - 1, 'n') + "x";
        WriteFixtureFile(root + "/" + name);
        names.push_back(std::u16string(name.begin(), name.end()));
    }
    ASSERT_EQ(Show(*list, root), S_OK);
    std::vector<std::u16string> shown = ColumnTexts(*list, 0);
    // Both lists are sorted by plain code units, because only the set of names matters here and
    // not the order in which the list displays them.
    std::sort(shown.begin(), shown.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(shown, names);
    // The cell's text as the list makes it, not only as far as the list reads it.
    for (int row = 0; row < list->GetItemCount(); ++row) {
        const CString text = list->GetColumnText(row, 0, list->ItemRecordOf(row));
        EXPECT_NE(std::find(names.begin(), names.end(), text.AsU16String()), names.end());
    }
}

TEST_F(ShellListFillTest, DatesOutsideTheCalendarShowInvalidDateTime) {
    const std::string root = Fixture("dates");
    WriteFixtureFile(root + "/future.txt");
    WriteFixtureFile(root + "/past.txt");
    // 10000-01-02: beyond the last year an automation date holds. Some file systems keep no such
    // time (ext4 stops in 2446); the row is then checked against what was kept.
    constexpr std::int64_t year10000 = 253'402'387'200;
    SetModified(root + "/future.txt", year10000);
    SetModified(root + "/past.txt", 0);
    struct stat status;
    // Read back after setting, since the file system may have stored another time than the one
    // asked for. The expectation for future.txt follows what was stored.
    ASSERT_EQ(::stat((root + "/future.txt").c_str(), &status), 0);
    ASSERT_EQ(Show(*list, root), S_OK);
    if (status.st_mtime == year10000)
        EXPECT_EQ(CellOf(*list, u"future.txt", 3), u"Invalid DateTime");
    else
        EXPECT_EQ(CellOf(*list, u"future.txt", 3), DateText(*list, status.st_mtime));
    EXPECT_EQ(CellOf(*list, u"past.txt", 3), DateText(*list, 0));
    // Time 0 is a real date, 1970, and must not be taken for "no time". Without this line the
    // comparison above would also pass if both texts were the invalid one.
    EXPECT_NE(DateText(*list, 0), u"Invalid DateTime");
    // Asks the formatter directly, so the upper limit is tested even where the file system could
    // not keep the year 10000.
    EXPECT_EQ(DateText(*list, year10000), u"Invalid DateTime");
    // The year 50, before the first year an automation date holds.
    EXPECT_EQ(DateText(*list, -60'589'000'000), u"Invalid DateTime");
}

// A folder on a file system that keeps any 64-bit time (tmpfs), or "" where there is none.
std::string FolderKeepingAnyTime(const std::string& fixture) {
    // The fixture's own directory is tried first, then the usual place of a memory file system.
    for (const std::string& base : {fixture, std::string("/dev/shm")}) {
        char folder[] = "quillmere-far-XXXXXX";
        const std::string pattern = base + "/" + folder;
        // mkdtemp writes the generated name over the X characters, so it needs a writable buffer
        // that ends in a null.
        std::vector<char> path(pattern.begin(), pattern.end());
        path.push_back('\0');
        if (!::mkdtemp(path.data()))
            continue;
        const std::string made(path.data());
        const std::string probe = made + "/probe";
        WriteFixtureFile(probe);
        // A file system with a narrower range stores some other time or none, so reading exactly
        // 2^62 back shows that far times are kept.
        SetModified(probe, std::int64_t{1} << 62);
        struct stat status;
        if (::stat(probe.c_str(), &status) == 0 && status.st_mtime == std::int64_t{1} << 62) {
            ::unlink(probe.c_str());
            // The folder is left in place, empty, and belongs to the caller, who must remove it.
            return made;
        }
        // A folder that failed the probe is removed before the next place is tried.
        std::filesystem::remove_all(made);
    }
    return {};
}

// Times outside what a file time holds are no dates: they show "Invalid DateTime" and sort
// before (times before 1601) or after (beyond the year 30828) every real date, equal among
// themselves.
TEST_F(ShellListFillTest, TimesOutsideAFileTimeShowInvalidDateTimeAndSortAtTheEnds) {
    const std::string root = FolderKeepingAnyTime(Fixture("far"));
    if (root.empty())
        GTEST_SKIP() << "no file system here keeps times beyond the years 1901 to 2446";
    // File times count from the start of 1601, which lies this many seconds before 1970.
    constexpr std::int64_t year1601 = -11'644'473'600;
    // The letters put the names in an order other than that of the times, so a sort by date has to
    // move rows. The times lie on both sides of each limit: g is the first second that fits a file
    // time, h the last that does not.
    const struct {
        const char* name;
        std::int64_t seconds;
    } files[] = {
        {"a-2^40.txt", std::int64_t{1} << 40},
        {"b-2^62.txt", std::int64_t{1} << 62},
        {"c-max.txt", INT64_MAX},
        {"d-now.txt", someTime},
        {"e-10000.txt", 253'402'387'200}, // a file time, but no date
        {"f-1970.txt", 0},
        {"g-1601.txt", year1601}, // the first second a file time holds
        {"h-1600.txt", year1601 - 1},
        {"i-1500.txt", -14'831'769'600},
        {"j-min.txt", INT64_MIN},
    };
    for (const auto& file : files) {
        WriteFixtureFile(root + "/" + file.name);
        SetModified(root + "/" + file.name, file.seconds);
    }
    // The result is kept and checked after the folder is removed, because a failed ASSERT returns
    // at once and would leave the folder behind. The cells and the sort below must then do without
    // the files.
    const HRESULT shown = Show(*list, root);
    std::filesystem::remove_all(root);
    ASSERT_EQ(shown, S_OK);
    for (const char* far : {"a-2^40.txt", "b-2^62.txt", "c-max.txt", "e-10000.txt", "h-1600.txt",
                            "i-1500.txt", "j-min.txt"}) {
        const std::string name(far);
        EXPECT_EQ(CellOf(*list, std::u16string(name.begin(), name.end()), 3), u"Invalid DateTime")
            << far;
    }
    EXPECT_EQ(CellOf(*list, u"d-now.txt", 3), DateText(*list, someTime));
    EXPECT_EQ(CellOf(*list, u"f-1970.txt", 3), DateText(*list, 0));
    EXPECT_EQ(CellOf(*list, u"g-1601.txt", 3), DateText(*list, year1601));
    // h, i and j count as equal and stay in name order, though their seconds run from later to
    // earlier; a, b and c likewise. e-10000.txt shows the invalid text too but sorts before a, b
    // and c, because its time still fits a file time.
    ClickColumn(*list, 3);
    EXPECT_EQ(ColumnTexts(*list, 0),
              (std::vector<std::u16string>{
                  u"h-1600.txt", u"i-1500.txt", u"j-min.txt", u"g-1601.txt", u"f-1970.txt",
                  u"d-now.txt", u"e-10000.txt", u"a-2^40.txt", u"b-2^62.txt", u"c-max.txt"}));
    // Whatever seconds a caller gives, the text is a date or says that it is none.
    for (std::int64_t seconds : {std::int64_t{1} << 40, std::int64_t{1} << 62, INT64_MAX, INT64_MIN,
                                 std::int64_t{67'768'036'191'676'799}})
        EXPECT_EQ(DateText(*list, seconds), u"Invalid DateTime") << seconds;
}

// A virtual item has neither size nor date. Home differs: it is a real directory, so it has a date
// but, like other folders, no size.
TEST_F(ShellListFillTest, VirtualItemsShowOnlyNameAndType) {
    // The Desktop: Home, then the virtual Computer and Trash, then the desktop folder's entries.
    ASSERT_EQ(list->RefreshFolder(), S_OK);
    for (const char16_t* name : {u"Computer", u"Trash"}) {
        EXPECT_EQ(CellOf(*list, name, 1), u"");
        EXPECT_EQ(CellOf(*list, name, 3), u"");
        EXPECT_EQ(CellOf(*list, name, 2), u"System Folder");
    }
    EXPECT_EQ(CellOf(*list, u"Home", 1), u"");
    EXPECT_NE(CellOf(*list, u"Home", 3), u"");
}

TEST_F(ShellListFillTest, CreatingTheWindowShowsTheDesktopAndTellsTheParentOnce) {
    const int before = parent.folderChanges;
    auto created = MakeList(LVS_REPORT);
    ASSERT_TRUE(created);
    EXPECT_EQ(parent.folderChanges, before + 1);
    EXPECT_GE(RowOf(*created, u"Home"), 0);
    EXPECT_GE(RowOf(*created, u"Computer"), 0);
    // With this style the control does not destroy its image lists when it ends. That matters for
    // the system image lists, which other windows of the process use as well.
    EXPECT_EQ(created->GetStyle() & LVS_SHAREIMAGELISTS, LVS_SHAREIMAGELISTS);
}

TEST_F(ShellListFillTest, AttachingAnExistingWindowSetsItUpAtOnce) {
    // The window is made outside the class and has no columns or rows. Attaching the object must
    // therefore do all that creation does otherwise, including telling the parent once.
    HWND window =
        CreateWindowExW(0, u"SysListView32", nullptr, WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 400,
                        300, parent.GetSafeHwnd(),
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(101)), nullptr, nullptr);
    ASSERT_TRUE(window);
    const int before = parent.folderChanges;
    {
        TestShellList attached;
        ASSERT_TRUE(attached.SubclassWindow(window));
        EXPECT_EQ(parent.folderChanges, before + 1);
        EXPECT_GE(RowOf(attached, u"Home"), 0);
        ASSERT_EQ(attached.ColumnCount(), 4);
        const struct {
            const char16_t* title;
            int format;
            int width;
        } columns[] = {{u"Name", LVCFMT_LEFT, 140},
                       {u"Size", LVCFMT_RIGHT, 75},
                       {u"Type", LVCFMT_LEFT, 140},
                       {u"Modified", LVCFMT_LEFT, 140}};
        for (int index = 0; index < 4; ++index) {
            WCHAR title[64] = {};
            LVCOLUMNW column{};
            column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
            column.pszText = title;
            column.cchTextMax = 64;
            ASSERT_TRUE(attached.GetColumn(index, &column));
            EXPECT_EQ(std::u16string(title), columns[index].title);
            // LVCFMT_LEFT is 0 and cannot be tested as a bit. Masking with LVCFMT_RIGHT gives 0
            // for a left column and the bit itself for a right one; other format bits are ignored.
            EXPECT_EQ(column.fmt & LVCFMT_RIGHT, columns[index].format);
            EXPECT_EQ(column.cx, columns[index].width);
        }
        EXPECT_TRUE(attached.HeaderControl().GetSafeHwnd());
        EXPECT_EQ(attached.sortColumn, 0);
        // Set up again: the columns are made anew, not added.
        attached.CreateColumns();
        EXPECT_EQ(attached.ColumnCount(), 4);
    }
    // The object's end freed the rows' records; the window lives on without them.
    EXPECT_TRUE(IsWindow(window));
    // The message goes straight to the window, since no list object is attached any more. For the
    // same reason the test has to destroy the window itself.
    EXPECT_EQ(SendMessageW(window, LVM_GETITEMCOUNT, 0, 0), 0);
    DestroyWindow(window);
}

// The titles are string resources 17128 to 17131 unless the owner names others; a title whose
// string cannot be loaded stays empty.
TEST_F(ShellListFillTest, ColumnTitlesComeFromStringResources) {
    RegisterStringResource(4001, u"Nom");
    RegisterStringResource(4002, u"Taille");
    RegisterStringResource(4003, u"Type de fichier");
    RegisterStringResource(4004, u"Modifi\u00e9");
    using Titles = std::vector<std::u16string>;
    // Without `ids` the list keeps its default titles. `missing` names a string to take away
    // first, and 0 means none.
    const struct {
        const char* what;
        std::optional<std::array<UINT, 4>> ids;
        UINT missing;
        Titles titles;
    } cases[] = {
        {"an owner that passes nothing", std::nullopt, 0, {u"Name", u"Size", u"Type", u"Modified"}},
        {"an owner's own strings",
         std::array<UINT, 4>{4001, 4002, 4003, 4004},
         0,
         {u"Nom", u"Taille", u"Type de fichier", u"Modifi\u00e9"}},
        {"a string that cannot be loaded",
         std::nullopt,
         17130,
         {u"Name", u"Size", u"", u"Modified"}},
        {"ids without strings", std::array<UINT, 4>{4101, 4102, 4103, 4104}, 0, Titles(4)},
    };
    // Counts up so that each window under the same parent gets a control id of its own.
    UINT id = 103;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // Registering null takes the string away, and the loop does not put it back. The case
        // after it names its own ids and is not affected, but a later case with default titles
        // would lack "Type" as well.
        if (test.missing)
            RegisterStringResource(test.missing, nullptr);
        CShellListCtrl plain;
        // The ids have to be set before Create, because creation makes the columns and loads their
        // titles.
        if (test.ids)
            plain.SetColumnTitleIds(*test.ids);
        ASSERT_TRUE(plain.Create(WS_CHILD | LVS_REPORT, RECT{0, 0, 100, 100}, &parent, id++));
        Titles titles;
        for (int index = 0; index < 4; ++index) {
            // The buffer is cleared for each column, so a title that could not be loaded reads as
            // empty and not as the text of the column before.
            WCHAR title[64] = {};
            LVCOLUMNW column{};
            column.mask = LVCF_TEXT;
            column.pszText = title;
            column.cchTextMax = 64;
            EXPECT_TRUE(plain.GetColumn(index, &column));
            titles.push_back(title);
        }
        EXPECT_EQ(titles, test.titles);
        plain.DestroyWindow();
    }
}

TEST_F(ShellListFillTest, WithoutAShellManagerNothingIsShownAndCreationFails) {
    const int rows = list->GetItemCount();
    // Takes the manager away while a filled list still exists. From here on a new list cannot be
    // created and showing fails, but the rows already there must stay.
    manager.reset();
    {
        TestShellList orphan;
        EXPECT_FALSE(orphan.Create(WS_CHILD | LVS_REPORT, RECT{0, 0, 100, 100}, &parent, 102));
    }
    EXPECT_EQ(list->ShowFolderPath(u"/"), E_FAIL);
    EXPECT_EQ(list->ShowFolder(nullptr), E_FAIL);
    EXPECT_EQ(list->GetItemCount(), rows);
    // The rows' records go back through a manager again.
    manager = std::make_unique<CShellManager>();
}

// The record passed in belongs to a row that this same call deletes. What is needed from it must
// be copied before the rows go; otherwise the fill would work with freed memory.
TEST_F(ShellListFillTest, ShowingARowOfTheListItselfCopiesWhatItNeedsFirst) {
    const std::string root = Fixture("own");
    WriteFixtureFile(root + "/inner/one.txt");
    WriteFixtureFile(root + "/inner/two.txt");
    WriteFixtureFile(root + "/top.txt");
    ASSERT_EQ(Show(*list, root), S_OK);
    const int before = parent.folderChanges;
    const int row = RowOf(*list, u"inner");
    ASSERT_GE(row, 0);
    EXPECT_EQ(list->ShowFolder(list->ItemRecordOf(row)), S_OK);
    EXPECT_EQ(ColumnTexts(*list, 0), (std::vector<std::u16string>{u"one.txt", u"two.txt"}));
    EXPECT_EQ(parent.folderChanges, before + 1);
    std::u16string path;
    // The bound id list must lead from the root of the namespace, as the whole path shows. The
    // row's own list, relative to its folder, would not be enough.
    ASSERT_TRUE(SHGetPathFromIDListW(list->currentFolderIdList, &path));
    EXPECT_EQ(path, Wide(root + "/inner"));
}

// A refresh picks up second.txt but leaves the parent's count alone, because the folder shown is
// still the same one.
TEST_F(ShellListFillTest, RefreshRereadsTheFolderWithoutTellingTheParent) {
    const std::string root = Fixture("refresh");
    WriteFixtureFile(root + "/first.txt");
    ASSERT_EQ(Show(*list, root), S_OK);
    WriteFixtureFile(root + "/second.txt");
    const int before = parent.folderChanges;
    EXPECT_EQ(list->RefreshFolder(), S_OK);
    EXPECT_EQ(ColumnTexts(*list, 0), (std::vector<std::u16string>{u"first.txt", u"second.txt"}));
    EXPECT_EQ(parent.folderChanges, before);
    // Showing the same folder again is a new show.
    ASSERT_EQ(Show(*list, root), S_OK);
    EXPECT_EQ(parent.folderChanges, before + 1);
}

TEST_F(ShellListFillTest, EnumerationFlagsRefillOnlyWhenTheyChange) {
    const std::string root = Fixture("flags");
    WriteFixtureFile(root + "/file.txt");
    MakeFixtureFolder(root + "/folder");
    ASSERT_EQ(Show(*list, root), S_OK);
    // Written after the fill as a probe: it appears in the rows only if the folder is read again.
    // Setting the flags already in force must leave it out; changing them brings it in and drops
    // the folder.
    WriteFixtureFile(root + "/later.txt");
    list->SetEnumerationFlags(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
    EXPECT_EQ(ColumnTexts(*list, 0), (std::vector<std::u16string>{u"folder", u"file.txt"}));
    list->SetEnumerationFlags(SHCONTF_NONFOLDERS);
    EXPECT_EQ(list->enumerationFlags, SHCONTF_NONFOLDERS);
    EXPECT_EQ(ColumnTexts(*list, 0), (std::vector<std::u16string>{u"file.txt", u"later.txt"}));
}

TEST_F(ShellListFillTest, SharedFoldersCarryTheOverlayAndHiddenItemsAreCut) {
    const std::string root = Fixture("states");
    MakeFixtureFolder(root + "/public");
    MakeFixtureFolder(root + "/private");
    // Items count as hidden in three ways here: by a leading dot, by being listed in a file named
    // .hidden, and by a trailing tilde. plain.txt meets none of them.
    WriteFixtureFile(root + "/.hidden", "listed.txt\n");
    WriteFixtureFile(root + "/listed.txt");
    WriteFixtureFile(root + "/notes~");
    WriteFixtureFile(root + "/plain.txt");
    // A Samba user share definition whose path is the folder "public" makes that folder count as
    // shared. "private" has none and serves as the counterexample.
    WriteFixtureFile(sourcesRoot + "/usershares/public",
                     "#VERSION 2\npath=" + root +
                         "/public\ncomment=\nusershare_acl=S-1-1-0:R\nguest_ok=n\n"
                         "sharename=Public\n");
    list->SetEnumerationFlags(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN);
    ASSERT_EQ(Show(*list, root), S_OK);
    const struct {
        const char16_t* name;
        UINT overlay;
        UINT cut;
    } cases[] = {
        {u"public", INDEXTOOVERLAYMASK(1), 0}, {u"private", 0, 0},       {u".hidden", 0, LVIS_CUT},
        {u"listed.txt", 0, LVIS_CUT},          {u"notes~", 0, LVIS_CUT}, {u"plain.txt", 0, 0}};
    for (const auto& sample : cases) {
        const int row = RowOf(*list, sample.name);
        ASSERT_GE(row, 0) << Bytes(sample.name);
        // The mask keeps just the overlay bits, where the overlay's index is stored shifted;
        // INDEXTOOVERLAYMASK(1) gives index 1 in that same form.
        EXPECT_EQ(list->GetItemState(row, LVIS_OVERLAYMASK), sample.overlay) << Bytes(sample.name);
        EXPECT_EQ(list->GetItemState(row, LVIS_CUT), sample.cut) << Bytes(sample.name);
    }
    // Without SHCONTF_INCLUDEHIDDEN the three hidden files are not enumerated at all, so what
    // remains are the two folders and plain.txt.
    list->SetEnumerationFlags(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
    EXPECT_EQ(ColumnTexts(*list, 0),
              (std::vector<std::u16string>{u"private", u"public", u"plain.txt"}));
}

TEST_F(ShellListFillTest, AFolderThatCannotBeEnumeratedLeavesAnEmptyListStillBound) {
    const std::string root = Fixture("locked");
    WriteFixtureFile(root + "/locked/secret.txt");
    WriteFixtureFile(root + "/open.txt");
    // Shows a readable folder first, so there are rows that the failing show must clear away.
    ASSERT_EQ(Show(*list, root), S_OK);
    ASSERT_GT(list->GetItemCount(), 0);
    const int before = parent.folderChanges;
    UnreadableFolder guard(root + "/locked");
    ASSERT_TRUE(guard.Run([&] {
        // Binding succeeds here and the enumeration fails. The old rows are gone and the new
        // folder stays bound, which lets a refresh try again, but the parent is not told of a
        // change.
        const HRESULT result = Show(*list, root + "/locked");
        EXPECT_TRUE(FAILED(result)) << std::hex << result;
        EXPECT_EQ(list->GetItemCount(), 0);
        EXPECT_TRUE(list->currentFolder);
        EXPECT_EQ(parent.folderChanges, before);
        EXPECT_EQ(list->sortColumn, 0);
        // Readable again: a refresh tries the same folder once more.
        guard.Restore();
        EXPECT_EQ(list->RefreshFolder(), S_OK);
        EXPECT_EQ(ColumnTexts(*list, 0), (std::vector<std::u16string>{u"secret.txt"}));
    }));
}

// The reverse of a failed enumeration: the rows stay and the folder is released, so the list shows
// a folder it is no longer bound to. A refresh in that state returns E_FAIL and empties the list.
TEST_F(ShellListFillTest, AFailedBindKeepsTheOldRowsAndUnbindsTheFolder) {
    const std::string root = Fixture("bind");
    WriteFixtureFile(root + "/file.txt");
    WriteFixtureFile(root + "/other.txt");
    ASSERT_EQ(Show(*list, root), S_OK);
    const int before = parent.folderChanges;
    // A file is no folder: binding it fails.
    EXPECT_TRUE(FAILED(list->ShowFolder(list->ItemRecordOf(RowOf(*list, u"file.txt")))));
    EXPECT_EQ(ColumnTexts(*list, 0), (std::vector<std::u16string>{u"file.txt", u"other.txt"}));
    EXPECT_FALSE(list->currentFolder);
    EXPECT_FALSE(list->currentFolderIdList);
    EXPECT_EQ(parent.folderChanges, before);
    EXPECT_EQ(list->RefreshFolder(), E_FAIL);
    EXPECT_EQ(list->GetItemCount(), 0);
}

TEST_F(ShellListFillTest, BadArgumentsAreRefused) {
    const std::string root = Fixture("arguments");
    WriteFixtureFile(root + "/kept.txt");
    ASSERT_EQ(Show(*list, root), S_OK);
    EXPECT_THROW(list->ShowFolderPath(nullptr), CInvalidArgException);
    EXPECT_THROW(list->GetColumnText(0, 0, nullptr), CInvalidArgException);
    EXPECT_THROW(list->CompareRows(0, 0, 0), CInvalidArgException);
    // Has a valid folder but no id lists, so the refusal can only come from the absent list.
    const ShellItemInfo withoutList{list->currentFolder, nullptr, nullptr, 0};
    EXPECT_THROW(list->ShowFolder(&withoutList), CInvalidArgException);
    // The failed bind above released the folder; a path that does not parse changes nothing.
    ASSERT_EQ(Show(*list, root), S_OK);
    // A path that does not parse fails before the binding is touched, so the rows stay.
    EXPECT_TRUE(FAILED(Show(*list, root + "/missing")));
    EXPECT_EQ(ColumnTexts(*list, 0), (std::vector<std::u16string>{u"kept.txt"}));
    // The list has the single row 0, so -1 and 1 are the nearest indices outside it. They give
    // null and do not throw.
    EXPECT_EQ(list->ItemRecordOf(-1), nullptr);
    EXPECT_EQ(list->ItemRecordOf(1), nullptr);
    // A null record gives -1 here, unlike GetColumnText above, which throws for it.
    EXPECT_EQ(list->GetIconIndex(0, nullptr), -1);
}

TEST_F(ShellListFillTest, DeletingRowsFreesTheirRecords) {
    const std::string root = Fixture("delete");
    WriteFixtureFile(root + "/one.txt");
    WriteFixtureFile(root + "/two.txt");
    ASSERT_EQ(Show(*list, root), S_OK);
    // The counts are process-wide, so they are compared with their values at this point. Each row
    // owns one global block: one deletion gives one block less, and destroying the window with the
    // last row gives two less.
    const long records = GlobalLiveBlocks();
    const long objects = LiveShellObjects();
    ASSERT_TRUE(list->DeleteItem(0));
    EXPECT_EQ(GlobalLiveBlocks(), records - 1);
    EXPECT_EQ(LiveShellObjects(), objects); // the folder lives on in the other row and the list
    EXPECT_EQ(ColumnTexts(*list, 0), (std::vector<std::u16string>{u"two.txt"}));
    // Destroying the window deletes the remaining rows and releases the folder.
    list->DestroyWindow();
    EXPECT_EQ(GlobalLiveBlocks(), records - 2);
    EXPECT_FALSE(list->currentFolder);
}

// A row's icon, name and type come from one combined query and its Size and Modified from one
// status read: every row must still show what the single queries give for its own item.
TEST_F(ShellListFillTest, RowsShowWhatTheirOwnQueriesGive) {
    const std::string root = Fixture("many");
    const char* suffixes[] = {".txt", ".png", "", ".tar.gz", ".cpp"};
    for (int index = 0; index < 5000; ++index) {
        const std::string path = root + "/item " + std::to_string(index) + suffixes[index % 5];
        // Every 97th entry is a folder, from index 0 on, which mixes 52 folders among the files.
        // Sizes cycle from 0 to 4200 bytes in steps of 700, and the times lie an hour apart, so
        // values taken from a neighbouring row would show.
        if (index % 97 == 0) {
            MakeFixtureFolder(path);
        } else {
            WriteSizedFile(path, static_cast<size_t>(index % 7) * 700);
        }
        SetModified(path, someTime + index * 3600);
    }
    ASSERT_EQ(Show(*list, root), S_OK);
    ASSERT_EQ(list->GetItemCount(), 5000);
    // The checks in this loop are fatal, so one wrong row ends the test and does not print
    // thousands of failures.
    for (int row = 0; row < list->GetItemCount(); ++row) {
        const ShellItemInfo* record = list->ItemRecordOf(row);
        ASSERT_TRUE(record);
        for (int column = 0; column < 4; ++column)
            ASSERT_EQ(list->GetItemText(row, column), list->GetColumnText(row, column, record))
                << "row " << row << ", column " << column;
        // The icon index stored in the row at the fill is compared with a fresh query for the same
        // record.
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        ASSERT_TRUE(list->GetItem(&item));
        ASSERT_EQ(item.iImage, list->GetIconIndex(row, record)) << "row " << row;
    }
}

// Notes the masks asked of GetAttributesOf.
class AttributeRecordingFolder : public ForwardingFolder {
public:
    using ForwardingFolder::ForwardingFolder;
    HRESULT GetAttributesOf(UINT count, PCUITEMID_CHILD_ARRAY lists, SFGAOF* attributes) override {
        // The mask is copied before the call is passed on, because the same variable carries the
        // question in and the answer out.
        asked.push_back(*attributes);
        return inner->GetAttributesOf(count, lists, attributes);
    }

    // One entry for each call, not for each item asked about. Three entries for three rows
    // therefore also show that each row was asked about in a call of its own.
    std::vector<SFGAOF> asked;
};

TEST_F(ShellListFillTest, EveryRowAsksForAllTheDisplayAttributes) {
    const std::string root = Fixture("mask");
    MakeFixtureFolder(root + "/shared");
    WriteFixtureFile(root + "/.hidden");
    WriteFixtureFile(root + "/plain.txt");
    WriteFixtureFile(sourcesRoot + "/usershares/shared",
                     "#VERSION 2\npath=" + root +
                         "/shared\ncomment=\nusershare_acl=S-1-1-0:R\nguest_ok=n\n"
                         "sharename=Shared\n");
    list->SetEnumerationFlags(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN);
    ASSERT_EQ(Show(*list, root), S_OK);
    Folder folder = BindPath(root);
    ASSERT_TRUE(folder);
    // Wraps a second binding of the folder that is already shown. It lives on the stack, so
    // reference counting does not keep it alive: the rows that refer to it must be gone before it
    // leaves scope.
    AttributeRecordingFolder recording(folder.get());
    // Removes the rows of the ordinary show, so the counts below belong to the fill through the
    // recording folder.
    list->DeleteAllItems();
    EXPECT_EQ(list->FillItems(&recording, list->currentFolderIdList), S_OK);
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(recording.asked, std::vector<SFGAOF>(3, SFGAO_DISPLAYATTRMASK));
    // The record of each of the three rows holds one reference to the folder it came from.
    EXPECT_EQ(recording.references, 3u);
    // Of the answers only the share overlay and the cut state show.
    EXPECT_EQ(list->GetItemState(RowOf(*list, u"shared"), LVIS_OVERLAYMASK | LVIS_CUT),
              INDEXTOOVERLAYMASK(1));
    EXPECT_EQ(list->GetItemState(RowOf(*list, u".hidden"), LVIS_OVERLAYMASK | LVIS_CUT), LVIS_CUT);
    EXPECT_EQ(list->GetItemState(RowOf(*list, u"plain.txt"), LVIS_OVERLAYMASK | LVIS_CUT), 0u);
    // Deleting the rows gives the three references back. It has to happen before `recording` is
    // destroyed; otherwise the rows would release an object that no longer exists.
    list->DeleteAllItems();
    EXPECT_EQ(recording.references, 0u);
}

TEST_F(ShellListFillTest, LongPathsAreShownWhole) {
    std::string path = Fixture("long");
    const std::string piece(60, 'd');
    // Each step adds 61 characters until the path has at least 600, well past a 260-character
    // buffer, while each single name stays short enough for the file system.
    while (path.size() < 600)
        path += "/" + piece;
    WriteSizedFile(path + "/deep.txt", 2048);
    ASSERT_EQ(Show(*list, path), S_OK);
    // Size and date are read from the file itself, so they show that its whole path was followed;
    // 2048 bytes are exactly 2 KB.
    EXPECT_EQ(CellOf(*list, u"deep.txt", 1), u"2 KB");
    EXPECT_NE(CellOf(*list, u"deep.txt", 3), u"");
}

} // namespace
