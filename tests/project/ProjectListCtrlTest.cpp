// The project list: what each mode admits for each state of the store, the name comparison as the
// folder's file system makes it (exact, or with only A to Z folded), and the two lists of one
// folder splitting its files between them, which read each file's status once between them.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/framework/StringArray.h"
#include "platform/shellapi/ShellTypes.h"
#include "platform/shellapi/namespace/DirectoryReadAhead.h"
#include "project/ProjectListCtrl.h"
#include "tests/shelllist/ShellListFixture.h"

namespace {

// Fills project lists from real folders on disk and compares their rows with the mode and the
// store of file sets given to them. The fixture makes a small folder, and MakeProjectList gives
// lists that leave out subfolders. A test sets listMode and projectFileMap, then calls Show or
// RefreshFolder; rows follow a change of either at the next fill, not before. The lists hold a
// bare pointer to a store that is destroyed before they are, so the tests set projectFileMap back
// to null at the end.
constexpr const char16_t* aUmlautFile = u"\u00e4pfel.txt";  // lower-case a with diaeresis
// Differs from aUmlautFile in case alone, but outside A to Z, so the two must not match even where
// case folds.
constexpr const char16_t* AUmlautEntry = u"\u00c4pfel.txt"; // upper-case A with diaeresis

class ProjectListTest : public ShellListTest {
protected:
    void SetUp() override {
        ShellListTest::SetUp();
        root = Fixture("project");
        for (const char16_t* name : {u"Report.txt", aUmlautFile, u"notes.md"})
            WriteFixtureFile(root + "/" + Bytes(name));
        // Must never show up as a row, and its path is the key of a store that knows some other
        // folder.
        MakeFixtureFolder(root + "/sub");
    }

    // Gives null when the list could not be made, so callers assert on it first. The flags are set
    // before the first Show, so that no fill of the fixture's folders brings in "sub".
    std::unique_ptr<CProjectListCtrl> MakeProjectList(UINT id) {
        auto made = MakeListOf<CProjectListCtrl>(LVS_REPORT, id);
        if (made)
            made->SetEnumerationFlags(SHCONTF_NONFOLDERS);
        return made;
    }

    // Sorts by code unit, which puts capitals first and the umlaut last: Report.txt, notes.md,
    // then the umlaut file. The comparison then does not depend on the list's own sort order.
    static std::vector<std::u16string> SortedNames(CListCtrl& target) {
        std::vector<std::u16string> names = ColumnTexts(target, 0);
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string root;
};

TEST_F(ProjectListTest, ANewListAdmitsNothingAndKnowsItsClass) {
    auto project = MakeProjectList(101);
    ASSERT_TRUE(project);
    EXPECT_EQ(project->listMode, CProjectListCtrl::ModeNoFiles);
    EXPECT_EQ(project->projectFileMap, nullptr);
    EXPECT_EQ(project->GetItemCount(), 0) << "the Desktop shown at set-up stays empty";
    EXPECT_FALSE(project->folderPath.IsEmpty()) << "but its path is known";
    const CRuntimeClass* runtimeClass = project->GetRuntimeClass();
    EXPECT_STREQ(runtimeClass->className, "CProjectListCtrl");
    EXPECT_EQ(runtimeClass->baseClass, &CShellListCtrlEx::classCShellListCtrlEx);
    // The runtime class describes the type but cannot create an object of it.
    EXPECT_EQ(runtimeClass->CreateObject(), nullptr);
    // CShellListCtrl is not the direct base, so the check has to walk further up the chain of base
    // classes.
    EXPECT_TRUE(project->IsKindOf(&CShellListCtrl::classCShellListCtrl));
    // A null path must clear the stored one, not leave the last folder in place.
    project->OnFolderPathKnown(nullptr);
    EXPECT_TRUE(project->folderPath.IsEmpty());
}

// The whole truth table, with the comparison of names on a file system that tells case apart and
// on one that folds it: each case is asked of a fill and directly.
TEST_F(ProjectListTest, EachModeAdmitsByTheStoreAndTheFoldersSet) {
    // The states differ in what a lookup finds: no map at all, a map with a key for "sub" only, a
    // key that differs from the path in case, a key with a set, and a key whose set is null.
    enum class Store { none, otherFolder, folderInOtherCase, entry, nullEntry };
    // The two expected answers differ only in the rows whose set holds REPORT.TXT. The folder's
    // own key is compared exactly even where file names fold, as the folderInOtherCase rows show.
    struct Case {
        int mode;
        Store store;
        std::vector<std::u16string> set;
        const char16_t* file;
        bool admitted;
        bool admittedWhereCaseFolds;
    };
    using M = CProjectListCtrl;
    // The file asked for comes second, so a search that stopped at the first entry would fail.
    const std::vector<std::u16string> report = {u"notes.md", u"Report.txt"};
    // Without a map, project files and other files both admit the file; with one, their answers
    // are opposite. A null set counts as an empty one. Report.tx and eport.txt lack one character
    // at either end, which catches a comparison of prefixes or suffixes.
    const Case cases[] = {
        {M::ModeAllFiles, Store::none, {}, u"Report.txt", true, true},
        {M::ModeAllFiles, Store::otherFolder, {}, u"Report.txt", true, true},
        {M::ModeAllFiles, Store::entry, report, u"Report.txt", true, true},
        {M::ModeAllFiles, Store::entry, {u"other"}, u"Report.txt", true, true},

        {M::ModeProjectFiles, Store::none, {}, u"Report.txt", true, true},
        {M::ModeProjectFiles, Store::otherFolder, {}, u"Report.txt", false, false},
        {M::ModeProjectFiles, Store::folderInOtherCase, report, u"Report.txt", false, false},
        {M::ModeProjectFiles, Store::entry, report, u"Report.txt", true, true},
        {M::ModeProjectFiles, Store::entry, {u"REPORT.TXT"}, u"Report.txt", false, true},
        {M::ModeProjectFiles,
         Store::entry,
         {u"Report.tx", u"eport.txt"},
         u"Report.txt",
         false,
         false},
        {M::ModeProjectFiles, Store::entry, {aUmlautFile}, aUmlautFile, true, true},
        {M::ModeProjectFiles, Store::entry, {AUmlautEntry}, aUmlautFile, false, false},
        {M::ModeProjectFiles, Store::entry, {}, u"Report.txt", false, false},
        {M::ModeProjectFiles, Store::nullEntry, {}, u"Report.txt", false, false},

        {M::ModeOtherFiles, Store::none, {}, u"Report.txt", true, true},
        {M::ModeOtherFiles, Store::otherFolder, {}, u"Report.txt", true, true},
        {M::ModeOtherFiles, Store::folderInOtherCase, report, u"Report.txt", true, true},
        {M::ModeOtherFiles, Store::entry, report, u"Report.txt", false, false},
        {M::ModeOtherFiles, Store::entry, {u"REPORT.TXT"}, u"Report.txt", true, false},
        {M::ModeOtherFiles, Store::entry, {u"Report.tx", u"eport.txt"}, u"Report.txt", true, true},
        {M::ModeOtherFiles, Store::entry, {aUmlautFile}, aUmlautFile, false, false},
        {M::ModeOtherFiles, Store::entry, {AUmlautEntry}, aUmlautFile, true, true},
        {M::ModeOtherFiles, Store::entry, {}, u"Report.txt", true, true},
        {M::ModeOtherFiles, Store::nullEntry, {}, u"Report.txt", true, true},

        {M::ModeNoFiles, Store::none, {}, u"Report.txt", false, false},
        {M::ModeNoFiles, Store::otherFolder, {}, u"Report.txt", false, false},
        {M::ModeNoFiles, Store::entry, report, u"Report.txt", false, false},
        {M::ModeNoFiles, Store::entry, {u"other"}, u"Report.txt", false, false},
    };

    auto project = MakeProjectList(101);
    ASSERT_TRUE(project);
    const std::u16string path = Wide(root);
    for (const bool folding : {false, true})
        for (std::size_t index = 0; index < std::size(cases); ++index) {
            SCOPED_TRACE(folding ? "a file system that folds case" : "a case-telling file system");
            // Filled only in the folding round and destroyed with the iteration, so one loop body
            // serves both kinds of file system.
            std::optional<CaseFoldingFileSystem> folds;
            if (folding)
                folds.emplace(root);
            const Case& sample = cases[index];
            // New for each case, so no key is left over from the one before.
            CProjFilesArray store(10);
            std::u16string key = path;
            if (sample.store == Store::otherFolder)
                key += u"/sub";
            // Raises a to z only, so "/project" becomes "/PROJECT" and other characters stay as
            // they are.
            if (sample.store == Store::folderInOtherCase)
                std::transform(key.begin(), key.end(), key.begin(),
                               [](char16_t c) { return c >= u'a' && c <= u'z' ? c - 32 : c; });
            if (sample.store == Store::nullEntry) {
                store.SetAt(key.c_str(), nullptr);
            } else if (sample.store != Store::none) {
                auto* set = new CStringArray;
                for (const std::u16string& entry : sample.set)
                    set->Add(entry.c_str());
                store.SetAt(key.c_str(), set);
            }
            project->listMode = sample.mode;
            // No store is a null pointer, which is a different case from a store without a key for
            // this folder.
            project->projectFileMap = sample.store == Store::none ? nullptr : &store;

            ASSERT_EQ(Show(*project, root), S_OK);
            // The key was built from this same text. If the list kept its path in another form,
            // the lookups would miss for a reason the case does not test.
            ASSERT_EQ(project->folderPath.AsU16String(), path);
            const bool admitted = folding ? sample.admittedWhereCaseFolds : sample.admitted;
            EXPECT_EQ(RowOf(*project, sample.file) >= 0, admitted) << "case " << index;
            // Asks with the folder path left by the fill and the map still in place, so it has to
            // come before the pointer is cleared.
            EXPECT_EQ(project->IncludeItemName(sample.file) != FALSE, admitted)
                << "case " << index << ", asked directly";
            // The store ends with this iteration while the list lives on into the next.
            project->projectFileMap = nullptr;
        }
}

TEST_F(ProjectListTest, TwoListsOfOneFolderSplitItsFilesAndFollowTheSetFromFillToFill) {
    auto all = MakeProjectList(101);
    auto project = MakeProjectList(102);
    auto others = MakeProjectList(103);
    ASSERT_TRUE(all && project && others);
    CProjFilesArray store(10);
    // The pointer stays in use after SetAt: the test rewrites the set through it, and the next
    // fill reads the new content.
    auto* set = new CStringArray;
    set->Add(u"Report.txt");
    store.SetAt(Wide(root).c_str(), set);
    all->listMode = CProjectListCtrl::ModeAllFiles;
    project->listMode = CProjectListCtrl::ModeProjectFiles;
    others->listMode = CProjectListCtrl::ModeOtherFiles;
    for (CProjectListCtrl* list : {all.get(), project.get(), others.get()}) {
        list->projectFileMap = &store;
        ASSERT_EQ(Show(*list, root), S_OK);
    }
    EXPECT_EQ(SortedNames(*all),
              (std::vector<std::u16string>{u"Report.txt", u"notes.md", aUmlautFile}));
    EXPECT_EQ(ColumnTexts(*project, 0), (std::vector<std::u16string>{u"Report.txt"}));
    EXPECT_EQ(SortedNames(*others), (std::vector<std::u16string>{u"notes.md", aUmlautFile}));

    // The owner rewrites the set; nothing changes until the next fill, which sees it.
    set->RemoveAll();
    set->Add(u"notes.md");
    // Changing the mode alone must leave the rows as they are. It is put back before the refresh,
    // which would otherwise fill with the other files.
    project->listMode = CProjectListCtrl::ModeOtherFiles;
    EXPECT_EQ(ColumnTexts(*project, 0), (std::vector<std::u16string>{u"Report.txt"}));
    project->listMode = CProjectListCtrl::ModeProjectFiles;
    // Each list holds its own rows, so both need a refresh. Until then Report.txt and notes.md
    // would stand in the wrong lists.
    ASSERT_EQ(project->RefreshFolder(), S_OK);
    ASSERT_EQ(others->RefreshFolder(), S_OK);
    EXPECT_EQ(ColumnTexts(*project, 0), (std::vector<std::u16string>{u"notes.md"}));
    EXPECT_EQ(SortedNames(*others), (std::vector<std::u16string>{u"Report.txt", aUmlautFile}));

    // A move from the other files into the project files, as the main window makes it.
    CUIntArray indices;
    // Looked up after the refresh, because a refill can change the row numbers.
    indices.Add(static_cast<UINT>(RowOf(*others, aUmlautFile)));
    // The test adds nothing to the set and does not refill, so the new row in the project list
    // comes from the transfer.
    ASSERT_TRUE(project->TransferItemsFrom(others.get(), indices));
    EXPECT_EQ(SortedNames(*project), (std::vector<std::u16string>{u"notes.md", aUmlautFile}));
    for (CProjectListCtrl* list : {all.get(), project.get(), others.get()})
        list->projectFileMap = nullptr;
}

// Each list reads the status of the files it shows and of no other, whether the enumeration
// reads ahead on threads or not: a split folder costs one status read per file, and a list that
// admits nothing reads none.
TEST_F(ProjectListTest, TwoListsOfASplitFolderReadEachFilesStatusOnce) {
    const std::string folder = Fixture("split");
    constexpr int files = 700; // past the size at which threads read ahead
    // Sizes run from 0 to 8 bytes and repeat, which gives the size column both "0 KB" and "1 KB".
    for (int i = 0; i < files; ++i)
        WriteFixtureFile(folder + "/file" + std::to_string(i) + ".txt", std::string(i % 9, 'x'));
    // The total expected below is exactly the number of files, so the subfolder must not add to
    // the count.
    MakeFixtureFolder(folder + "/sub");
    auto project = MakeProjectList(101);
    auto others = MakeProjectList(102);
    ASSERT_TRUE(project && others);
    CProjFilesArray store(10);
    auto* set = new CStringArray;
    // Takes file0, file3 and so on up to file699: 234 names, which leaves 466 for the other list.
    for (int i = 0; i < files; i += 3)
        set->Add(Wide("file" + std::to_string(i) + ".txt").c_str());
    const int inSet = static_cast<int>(set->GetSize());
    store.SetAt(Wide(folder).c_str(), set);
    for (CProjectListCtrl* list : {project.get(), others.get()})
        list->projectFileMap = &store;
    for (const char* workers : {"0", "3"}) {
        SCOPED_TRACE(workers);
        // Set before the fills that are to use it: "0" for a run without reading threads, "3" for
        // one with them.
        setenv("QUILLMERE_STATUS_THREADS", workers, 1);
        // Needed in the second round too, since the first one leaves the list in ModeProjectFiles.
        project->listMode = CProjectListCtrl::ModeNoFiles;
        // The counter keeps running across fills, so the test compares differences and takes a new
        // starting value before the next pair.
        size_t before = EnumeratedStatusReads();
        ASSERT_EQ(Show(*project, folder), S_OK);
        EXPECT_EQ(project->GetItemCount(), 0);
        EXPECT_EQ(EnumeratedStatusReads() - before, 0u);

        project->listMode = CProjectListCtrl::ModeProjectFiles;
        others->listMode = CProjectListCtrl::ModeOtherFiles;
        before = EnumeratedStatusReads();
        ASSERT_EQ(Show(*project, folder), S_OK);
        ASSERT_EQ(Show(*others, folder), S_OK);
        // Both fills together cost 700 reads. If each list read the status of files it does not
        // show, the sum would be 1400.
        EXPECT_EQ(EnumeratedStatusReads() - before, static_cast<size_t>(files));
        ASSERT_EQ(project->GetItemCount(), inSet);
        ASSERT_EQ(others->GetItemCount(), files - inSet);
        // The status that was read is what the rows show.
        EXPECT_EQ(project->GetItemText(1, 1), CString(u"1 KB"));
        // Row 0 is file0.txt with 0 bytes. Row 1 above holds a file of a few bytes, which rounds
        // up to 1 KB.
        EXPECT_EQ(project->GetItemText(0, 1), CString(u"0 KB"));
    }
    // The environment belongs to the whole process, so the setting would otherwise reach the tests
    // that run later.
    unsetenv("QUILLMERE_STATUS_THREADS");
    for (CProjectListCtrl* list : {project.get(), others.get()})
        list->projectFileMap = nullptr;
}

} // namespace
