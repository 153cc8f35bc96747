// The extended shell list: admission by name, the folder path reported before each fill, the row
// hooks and four-word records, and transfers of rows from another list.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "platform/framework/Exceptions.h"
#include "platform/shellapi/ShellApi.h"
#include "platform/win/MemoryApi.h"
#include "shelllist/ShellListCtrlEx.h"
#include "tests/shelllist/ShellListFixture.h"

namespace {

// Records every hook call; refuses the names in `refused`.
class RecordingListEx : public CShellListCtrlEx {
public:
    // A null path is recorded as an empty string, because building a std::u16string from a null
    // pointer is undefined. An entry is added either way, so the size of `paths` counts the calls.
    void OnFolderPathKnown(LPCWSTR path) override { paths.emplace_back(path ? path : u""); }
    BOOL IncludeItemName(LPCWSTR name) override {
        // The name is recorded before the refusal is looked up, so `offered` holds the refused
        // names too, in call order and with duplicates.
        offered.emplace_back(name);
        return refused.count(name) ? FALSE : TRUE;
    }
    void OnItemRemoved(int item, DWORD_PTR userWord) override {
        // The index is the row's place at the time of the call. Later removals shift the rows, so
        // it cannot be used afterwards to find a row.
        removed.emplace_back(item, userWord);
    }
    void OnItemAdded(int item) override { added.push_back(item); }

    // Compared unit by unit, so refusing "A.TXT" does not refuse "a.txt". The set is read at each
    // offer; a change shows in the rows only after another fill.
    std::set<std::u16string> refused;
    std::vector<std::u16string> paths;
    std::vector<std::u16string> offered;
    std::vector<std::pair<int, DWORD_PTR>> removed;
    std::vector<int> added;
};

class ShellListExTest : public ShellListTest {
protected:
    // Creating the list already fills it with the Desktop and so calls the hooks. Tests clear the
    // recorded vectors before the step they measure, and names refused after this call need a new
    // fill.
    std::unique_ptr<RecordingListEx> MakeExList(UINT id) {
        return MakeListOf<RecordingListEx>(LVS_REPORT, id);
    }

    // Goes through the rows from top to bottom, so expected names must be given in the order the
    // list displays them, not in the order they were selected.
    static std::vector<std::u16string> SelectedNames(CListCtrl& target) {
        std::vector<std::u16string> names;
        for (int row = 0; row < target.GetItemCount(); ++row)
            if (target.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED)
                names.push_back(target.GetItemText(row, 0).AsU16String());
        return names;
    }

    // The source's rows of these names, as the indices a transfer takes.
    static void AddRowsOf(CListCtrl& source, std::initializer_list<const char16_t*> names,
                          CUIntArray& indices) {
        for (const char16_t* name : names) {
            const int row = RowOf(source, name);
            // A failed ASSERT leaves this helper only, not the test that called it: the test goes
            // on with the indices collected so far. The indices are those of the moment and go
            // stale when the source is sorted or refilled.
            ASSERT_GE(row, 0) << Bytes(name);
            indices.Add(static_cast<UINT>(row));
        }
    }

    static std::u16string DesktopParsingName() {
        LPITEMIDLIST desktopList = nullptr;
        // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot stand
        // in a function that returns one.
        EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktopList), S_OK);
        const IdList owned(desktopList);
        Folder desktop = DesktopFolder();
        return NameOf(desktop.get(), owned.get(), SHGDN_FORPARSING);
    }
};

// Four entries are offered, two are refused and two become rows. The offers are sorted before
// comparing because enumeration order is not promised, while the rows are compared as they stand,
// sorted by name.
TEST_F(ShellListExTest, EveryItemIsOfferedByNameAndOnlyAdmittedOnesBecomeRows) {
    const std::string root = Fixture("admission");
    for (const char* name : {"/a.txt", "/b.txt", "/c.txt"})
        WriteFixtureFile(root + name);
    MakeFixtureFolder(root + "/sub");
    auto ex = MakeExList(101);
    ASSERT_TRUE(ex);
    ex->refused = {u"b.txt", u"sub"};
    ex->offered.clear();
    ex->added.clear();

    ASSERT_EQ(Show(*ex, root), S_OK);

    std::vector<std::u16string> offered = ex->offered;
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<std::u16string>{u"a.txt", u"b.txt", u"c.txt", u"sub"}));
    EXPECT_EQ(ColumnTexts(*ex, 0), (std::vector<std::u16string>{u"a.txt", u"c.txt"}));
    ASSERT_EQ(ex->added.size(), 2u);
    EXPECT_TRUE(std::all_of(ex->added.begin(), ex->added.end(), [](int i) { return i >= 0; }));
    EXPECT_TRUE(SelectedNames(*ex).empty());
    for (int row = 0; row < ex->GetItemCount(); ++row) {
        const ShellItemInfo* record = ex->ItemRecordOf(row);
        ASSERT_TRUE(record);
        // Each record is a global memory block of its own, exactly as large as the structure. The
        // cast is needed because GlobalSize takes a pointer to non-const; nothing is written
        // through it.
        EXPECT_EQ(GlobalSize(const_cast<ShellItemInfo*>(record)), sizeof(ShellItemInfo));
        EXPECT_EQ(record->userWord, 0u);
    }
}

TEST_F(ShellListExTest, EveryFillFirstReportsTheFoldersWholePath) {
    auto source = MakeExList(101);
    auto ex = MakeExList(102);
    ASSERT_TRUE(source && ex);
    // Set-up showed the Desktop.
    ASSERT_EQ(ex->paths.size(), 1u);
    EXPECT_EQ(ex->paths[0], DesktopParsingName());
    EXPECT_FALSE(ex->paths[0].empty());

    // Deeper than any 260-character buffer holds.
    const std::string root = Fixture("path");
    // Three parts of 120 characters with their slashes make 363, so the root must add at least 38
    // for the length check below to pass. Each part alone stays under the usual limit of 255 for
    // one name.
    const std::string deep = root + "/" + std::string(120, 'p') + "/" + std::string(120, 'q') +
                             "/" + std::string(120, 'r');
    WriteFixtureFile(deep + "/kept.txt");
    WriteFixtureFile(deep + "/moved.txt");
    ASSERT_GT(deep.size(), 400u);
    const std::vector<std::u16string> whole(3, Wide(deep));
    // Refusing moved.txt keeps it out of the show and the refresh, so the transfer has a name to
    // bring in. The source refuses nothing and shows both files.
    ex->refused = {u"moved.txt"};
    ex->paths.clear();

    ASSERT_EQ(Show(*ex, deep), S_OK);
    ASSERT_EQ(ex->RefreshFolder(), S_OK);
    ASSERT_EQ(Show(*source, deep), S_OK);
    CUIntArray indices;
    AddRowsOf(*source, {u"moved.txt"}, indices);
    ASSERT_TRUE(ex->TransferItemsFrom(source.get(), indices));

    EXPECT_EQ(ex->paths, whole) << "show, refresh and transfer";
    EXPECT_EQ(ColumnTexts(*ex, 0), (std::vector<std::u16string>{u"kept.txt", u"moved.txt"}));
}

TEST_F(ShellListExTest, RemovedRowsAreReportedOnceWithTheOwnersWord) {
    const std::string root = Fixture("removal");
    for (const char* name : {"/one.txt", "/two.txt", "/three.txt"})
        WriteFixtureFile(root + name);
    auto ex = MakeExList(101);
    ASSERT_TRUE(ex);
    ASSERT_EQ(Show(*ex, root), S_OK);
    std::set<DWORD_PTR> stored;
    for (int row = 0; row < ex->GetItemCount(); ++row) {
        // The words 700, 701 and 702 differ from row to row, so a word reported twice or with
        // another row's value makes the sets below differ.
        ex->ItemRecordOf(row)->userWord = 700 + row;
        stored.insert(700 + row);
    }
    // Drops what the first show recorded when it replaced the rows of the Desktop; the count of
    // three below then belongs to the refresh alone.
    ex->removed.clear();

    ASSERT_EQ(ex->RefreshFolder(), S_OK);
    std::set<DWORD_PTR> reported;
    std::set<int> rows;
    for (const auto& [item, word] : ex->removed) {
        reported.insert(word);
        rows.insert(item);
    }
    EXPECT_EQ(ex->removed.size(), 3u);
    EXPECT_EQ(reported, stored);
    EXPECT_EQ(rows.size(), 3u) << "each row once";
    for (int row = 0; row < ex->GetItemCount(); ++row)
        EXPECT_EQ(ex->ItemRecordOf(row)->userWord, 0u) << "a refill makes new records";

    ex->removed.clear();
    // The refresh left all words at 0, so 42 marks row 1 alone. The hook must get the word before
    // the record is freed, and the index the row had before the others moved up.
    ex->ItemRecordOf(1)->userWord = 42;
    ASSERT_TRUE(ex->DeleteItem(1));
    ASSERT_EQ(ex->removed.size(), 1u);
    EXPECT_EQ(ex->removed[0], (std::pair<int, DWORD_PTR>{1, 42}));
    // The deletion above left one entry in `removed` and two rows in the list, so the destruction
    // must bring the count to 3.
    ex->DestroyWindow();
    EXPECT_EQ(ex->removed.size(), 3u) << "window destruction reports the rest";
}

// Pending names match as the file system of the folder last filled compares names: exactly,
// or with only A to Z folded where it folds case.
TEST_F(ShellListExTest, PendingNamesMatchAsTheFoldersFileSystemComparesNames) {
    auto ex = MakeExList(101);
    ASSERT_TRUE(ex);
    const std::string folder = Fixture("pending");
    EXPECT_FALSE(ex->IsPendingName(u"anything"));
    EXPECT_FALSE(ex->IsPendingName(u""));
    // `exactly` is the expected answer where case tells names apart, `folded` the one where it
    // does not.
    struct Case {
        const char16_t* name;
        BOOL exactly;
        BOOL folded;
    };
    const Case cases[] = {
        {u"Read.ME", TRUE, TRUE},  {u"read.me", FALSE, TRUE},   {u"READ.ME", FALSE, TRUE},
        {u"Read.M", FALSE, FALSE}, {u"Read.ME ", FALSE, FALSE}, {u"\u00e4b", TRUE, TRUE},
        {u"\u00e4B", FALSE, TRUE}, {u"\u00c4b", FALSE, FALSE},  {nullptr, FALSE, FALSE}};
    for (const bool folding : {false, true}) {
        SCOPED_TRACE(folding ? "a file system that folds case" : "a case-telling file system");
        // Built in the second pass only and destroyed at the end of it, so the first pass sees the
        // file system as it is. It has to stand before the show, since that fill decides how names
        // are compared.
        std::optional<CaseFoldingFileSystem> folds;
        if (folding)
            folds.emplace(folder);
        // The names are cleared before the fill and added after it, so this fill runs with none
        // pending and is an ordinary one.
        ex->pendingNames.RemoveAll();
        ASSERT_EQ(Show(*ex, folder), S_OK);
        ex->pendingNames.Add(u"Read.ME");
        ex->pendingNames.Add(u"\u00e4b");
        for (const Case& sample : cases)
            EXPECT_EQ(ex->IsPendingName(sample.name), folding ? sample.folded : sample.exactly)
                << Bytes(sample.name ? sample.name : u"(null)");
    }
    ex->pendingNames.RemoveAll();
}

// A target that shows a.txt, c.txt and e.txt of a folder (it refuses b.txt and d.txt) and a
// source that shows the whole folder.
class ShellListTransferTest : public ShellListExTest {
protected:
    void SetUp() override {
        ShellListExTest::SetUp();
        root = Fixture("transfer");
        // The sizes order the target's files differently from their names: by size e.txt (1),
        // c.txt (3000), a.txt (5000). A test can thus tell a sort by size from a sort by name.
        const std::pair<const char*, size_t> files[] = {
            {"/a.txt", 5000}, {"/b.txt", 10}, {"/c.txt", 3000}, {"/d.txt", 20}, {"/e.txt", 1}};
        for (const auto& [name, size] : files)
            WriteSizedFile(root + name, size);
        source = MakeExList(101);
        target = MakeExList(102);
        ASSERT_TRUE(source && target);
        target->refused = {u"b.txt", u"d.txt"};
        ASSERT_EQ(Show(*source, root), S_OK);
        ASSERT_EQ(Show(*target, root), S_OK);
        ASSERT_EQ(ColumnTexts(*target, 0),
                  (std::vector<std::u16string>{u"a.txt", u"c.txt", u"e.txt"}));
        // One row is selected beforehand, so that a test can see whether a transfer keeps the
        // earlier selection.
        target->SetItemState(RowOf(*target, u"c.txt"), LVIS_SELECTED, LVIS_SELECTED);
        target->offered.clear();
        target->added.clear();
        target->paths.clear();
    }
    void TearDown() override {
        // The lists end before the base class takes down what they were created with.
        target.reset();
        source.reset();
        ShellListExTest::TearDown();
    }

    std::string root;
    std::unique_ptr<RecordingListEx> source;
    std::unique_ptr<RecordingListEx> target;
};

// The indices are given as d, b, yet the rows end in name order. c.txt stays selected from the
// set-up while the two new rows arrive selected, hence three selected names.
TEST_F(ShellListTransferTest, TwoRowsComeInSelectedBesideTheEarlierRowsSortedByName) {
    CUIntArray indices;
    AddRowsOf(*source, {u"d.txt", u"b.txt"}, indices);
    const std::vector<std::u16string> sourceRows = ColumnTexts(*source, 0);

    EXPECT_TRUE(target->TransferItemsFrom(source.get(), indices));

    EXPECT_EQ(ColumnTexts(*target, 0),
              (std::vector<std::u16string>{u"a.txt", u"b.txt", u"c.txt", u"d.txt", u"e.txt"}));
    EXPECT_EQ(SelectedNames(*target), (std::vector<std::u16string>{u"b.txt", u"c.txt", u"d.txt"}));
    EXPECT_TRUE(target->offered.empty()) << "a transfer does not ask IncludeItemName";
    EXPECT_EQ(target->added.size(), 2u);
    EXPECT_TRUE(target->pendingNames.IsEmpty());
    EXPECT_EQ(target->paths.size(), 1u);
    EXPECT_EQ(ColumnTexts(*source, 0), sourceRows) << "the source is not changed";
    EXPECT_TRUE(SelectedNames(*source).empty());
}

TEST_F(ShellListTransferTest, ATransferIntoAListSortedBySizeLeavesItSortedByName) {
    // Sorting by size puts an arrow over column 1. The transfer must move both the sort and the
    // arrow back to column 0, not just insert the row at a fitting place.
    target->SortByColumn(1, TRUE, FALSE);
    ASSERT_EQ(ColumnTexts(*target, 0), (std::vector<std::u16string>{u"e.txt", u"c.txt", u"a.txt"}));
    CUIntArray indices;
    AddRowsOf(*source, {u"b.txt"}, indices);

    EXPECT_TRUE(target->TransferItemsFrom(source.get(), indices));

    EXPECT_EQ(ColumnTexts(*target, 0),
              (std::vector<std::u16string>{u"a.txt", u"b.txt", u"c.txt", u"e.txt"}));
    EXPECT_EQ(target->sortColumn, 0);
    EXPECT_TRUE(target->sortAscending);
    EXPECT_EQ(HeaderArrows(*target), (std::vector<int>{1, 0, 0, 0}));
}

TEST_F(ShellListTransferTest, IndicesOutsideTheSourceAreSkipped) {
    CUIntArray outside;
    // The two indices lie on either side of the valid range 0 to 4: -1 becomes the largest UINT,
    // and the item count, 5, is the first index past the end.
    outside.Add(static_cast<UINT>(-1));
    outside.Add(static_cast<UINT>(source->GetItemCount()));
    EXPECT_FALSE(target->TransferItemsFrom(source.get(), outside));
    EXPECT_TRUE(target->paths.empty()) << "no fill without names";

    CUIntArray mixed;
    // The bad indices come first, so d.txt arrives only if they are skipped one by one and do not
    // end the transfer.
    mixed.Copy(outside);
    AddRowsOf(*source, {u"d.txt"}, mixed);
    EXPECT_TRUE(target->TransferItemsFrom(source.get(), mixed));
    EXPECT_EQ(ColumnTexts(*target, 0),
              (std::vector<std::u16string>{u"a.txt", u"c.txt", u"d.txt", u"e.txt"}));
}

// A name the target shows in another case is no name it shows where the file system tells case
// apart: "A.TXT" beside "a.txt" comes in alone. Where the file system folds case, both are one
// file and nothing comes in.
TEST_F(ShellListTransferTest, NamesTheTargetShowsAreNotTransferredAsTheFileSystemComparesNames) {
    WriteFixtureFile(root + "/A.TXT");
    target->refused.insert(u"A.TXT");
    for (const bool folding : {false, true}) {
        SCOPED_TRACE(folding ? "a file system that folds case" : "a case-telling file system");
        std::optional<CaseFoldingFileSystem> folds;
        if (folding)
            folds.emplace(root);
        ASSERT_EQ(Show(*source, root), S_OK);
        ASSERT_EQ(Show(*target, root), S_OK);
        // By size descending the rows read a.txt, c.txt, e.txt, the same as by name. The texts
        // alone would not betray an unwanted sort, so the folding case also checks sortColumn.
        target->SortByColumn(1, FALSE, FALSE);
        target->paths.clear();
        const std::vector<std::u16string> before = ColumnTexts(*target, 0);
        CUIntArray indices;
        // c.txt is shown by the target in both passes and is left out each time; A.TXT alone makes
        // the difference between them.
        AddRowsOf(*source, {u"A.TXT", u"c.txt"}, indices);

        if (folding) {
            EXPECT_FALSE(target->TransferItemsFrom(source.get(), indices));
            EXPECT_EQ(ColumnTexts(*target, 0), before);
            EXPECT_TRUE(target->paths.empty()) << "no fill";
            EXPECT_EQ(target->sortColumn, 1) << "no sort";
        } else {
            EXPECT_TRUE(target->TransferItemsFrom(source.get(), indices));
            EXPECT_EQ(ColumnTexts(*target, 0),
                      (std::vector<std::u16string>{u"A.TXT", u"a.txt", u"c.txt", u"e.txt"}));
            EXPECT_EQ(SelectedNames(*target), (std::vector<std::u16string>{u"A.TXT"}));
        }
        EXPECT_TRUE(target->pendingNames.IsEmpty());
    }
}

TEST_F(ShellListTransferTest, AFailedFillAddsNothingSortsNothingAndLeavesNoPendingNames) {
    target->SortByColumn(1, TRUE, FALSE);
    CUIntArray indices;
    AddRowsOf(*source, {u"b.txt"}, indices);
    // The source's indices were taken beforehand: its rows are already filled, so their names
    // remain available while the folder cannot be read.
    UnreadableFolder guard(root);
    ASSERT_TRUE(guard.Run([&] {
        EXPECT_FALSE(target->TransferItemsFrom(source.get(), indices));
        // The path is reported although the fill then fails, so an owner may not take the report
        // as proof that rows will follow.
        EXPECT_EQ(target->paths.size(), 1u);
        EXPECT_EQ(target->sortColumn, 1);
        // The three earlier rows survive, since a transfer adds to the list without emptying it
        // first.
        EXPECT_EQ(target->GetItemCount(), 3);
        EXPECT_TRUE(target->pendingNames.IsEmpty());
        // Readable again, the next fill is an ordinary one.
        guard.Restore();
        // b.txt must go through IncludeItemName again and be refused. A pending name left over
        // from the failed transfer would let it in.
        ASSERT_EQ(target->RefreshFolder(), S_OK);
        EXPECT_EQ(ColumnTexts(*target, 0),
                  (std::vector<std::u16string>{u"a.txt", u"c.txt", u"e.txt"}));
    }));
}

TEST_F(ShellListTransferTest, WithoutABoundFolderOrSourceNothingIsTransferred) {
    CUIntArray indices;
    AddRowsOf(*source, {u"b.txt"}, indices);
    // A null source is a caller's error and throws, whereas an unbound target, checked below, is
    // an ordinary FALSE.
    EXPECT_THROW(target->TransferItemsFrom(nullptr, indices), CInvalidArgException);
    // A file is no folder: binding it fails and leaves no folder bound.
    ASSERT_TRUE(FAILED(target->ShowFolder(target->ItemRecordOf(RowOf(*target, u"a.txt")))));
    ASSERT_FALSE(target->currentFolder);
    EXPECT_FALSE(target->TransferItemsFrom(source.get(), indices));
    EXPECT_TRUE(target->pendingNames.IsEmpty());
}

// The Desktop lists the virtual Computer item, and a file of the desktop directory may bear
// the same name: a transfer of that name adds both.
TEST_F(ShellListExTest, ATransferredNameAddsEveryItemOfThatName) {
    const std::string home = Fixture("home");
    // The environment must be set before the lists are created, because creation already shows the
    // Desktop. XDG_CONFIG_HOME is moved too, so that the settings of whoever runs the test do not
    // redirect the desktop directory.
    SetEnvironment("HOME", home);
    SetEnvironment("XDG_CONFIG_HOME", home + "/.config");
    WriteFixtureFile(home + "/Desktop/Computer");
    WriteFixtureFile(home + "/Desktop/notes.txt");
    auto source = MakeExList(101);
    auto target = MakeExList(102);
    ASSERT_TRUE(source && target);
    target->refused = {u"Computer"};
    // The refusal was set after creation had filled the list, so a refresh is needed to drop both
    // Computer rows.
    ASSERT_EQ(target->RefreshFolder(), S_OK);
    ASSERT_EQ(RowOf(*target, u"Computer"), -1);
    ASSERT_GE(RowOf(*target, u"notes.txt"), 0);
    const int rowsBefore = target->GetItemCount();
    CUIntArray indices;
    AddRowsOf(*source, {u"Computer"}, indices);

    EXPECT_TRUE(target->TransferItemsFrom(source.get(), indices));

    // One index was passed, yet two rows are added: the virtual item and the file. A transfer
    // works by name, not by the identity of the row chosen.
    EXPECT_EQ(target->GetItemCount(), rowsBefore + 2);
    EXPECT_EQ(SelectedNames(*target), (std::vector<std::u16string>{u"Computer", u"Computer"}));
}

} // namespace
