// The extended tree's custom root: how paths resolve, which calls change nothing, a root that
// cannot be resolved, and a root stored before the window exists.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>

#include "platform/framework/Exceptions.h"
#include "platform/win/MemoryApi.h"
#include "tests/shelltree/ShellTreeFixture.h"

namespace {

using Texts = std::vector<std::u16string>;

std::u16string PathOf(CShellTreeCtrl& tree, HTREEITEM item) {
    CString path;
    tree.QueryItemPath(path, item);
    return path.AsU16String();
}

// Runs in another current directory for the object's lifetime.
class CurrentDirectory {
public:
    // The old directory is stored before the change. If the change throws, no object exists, the
    // destructor does not run and the directory is still the old one.
    explicit CurrentDirectory(const std::string& path) : previous(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    // Also runs when a failed ASSERT leaves the test early. The directory belongs to the whole
    // process, so later tests would otherwise start in the wrong place.
    ~CurrentDirectory() { std::filesystem::current_path(previous); }
    // A copy would restore the directory a second time, possibly while the first object is still
    // in use.
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    std::filesystem::path previous;
};

class ShellTreeExRootTest : public ShellTreeExTest {
protected:
    void SetUp() override {
        ShellTreeExTest::SetUp();
        base = DesktopPath("roots");
        // "Case" and "case" are two folders with different content, which needs a file system that
        // tells upper from lower case. The different child names show which of them was opened.
        for (const char* folder :
             {"x/y/z", "x/w", "star*/in", "17*/in", "Case/upper", "case/lower", ".hidden/in"})
            MakeFixtureFolder(base + "/" + folder);
        WriteFixtureFile(base + "/file.txt");
        // The target is relative to the link's own folder, so base/X and base/x lead to the same
        // place under names that differ only in case.
        std::filesystem::create_directory_symlink("x", base + "/X");
    }

    void SetRoot(const std::string& path) { TreeEx().SetRootFolderPath(Wide(path).c_str()); }

    // What a call that must change nothing compares.
    struct Snapshot {
        HTREEITEM root;
        UINT count;
        HTREEITEM selected;
        std::u16string rootPath;
    };
    Snapshot Take() {
        return {Tree().GetRootItem(), Tree().GetCount(), Tree().GetSelectedItem(),
                TreeEx().RootFolderPath().AsU16String()};
    }
    // The logs must have been cleared before the call under test; otherwise items from an earlier
    // root would look like changes. Empty logs also exclude a rebuild that happens to get the old
    // handles again.
    void ExpectUnchanged(const Snapshot& before) {
        EXPECT_EQ(Tree().GetRootItem(), before.root);
        EXPECT_EQ(Tree().GetCount(), before.count);
        EXPECT_EQ(Tree().GetSelectedItem(), before.selected);
        EXPECT_EQ(TreeEx().RootFolderPath().AsU16String(), before.rootPath);
        EXPECT_TRUE(TreeEx().removed.empty()) << "no item was deleted";
        EXPECT_TRUE(TreeEx().added.empty()) << "no item was added";
        EXPECT_TRUE(parent.selectionChanges.empty());
    }
    // Drops what earlier steps of the test recorded, including the selection changes that the
    // parent window collected.
    void ClearLogs() {
        TreeEx().added.clear();
        TreeEx().removed.clear();
        TreeEx().fills.clear();
        parent.selectionChanges.clear();
    }

    std::string base;
};

TEST_F(ShellTreeExRootTest, RootPathsResolveFromTheDriveDownComponentByComponent) {
    // "root" is the text passed in and "path" the folder it must resolve to. They differ only in
    // their slashes, and both are checked, since the tree keeps the text as given.
    struct Case {
        const char* name;
        std::string root;
        std::string path;
        std::u16string text;
        // The root's children; unset for "/", whose content is this machine's.
        std::optional<Texts> children;
    };
    // Turns "/a/x/" into "//a//x//", so empty components turn up at the start, between names and
    // at the end.
    std::string doubled;
    for (const char character : base + "/x/")
        doubled += character == '/' ? std::string("//") : std::string(1, character);
    const std::vector<Case> cases = {
        {"the file system's root", "/", "/", u"File System", std::nullopt},
        {"two slashes", "//", "/", u"File System", std::nullopt},
        {"nothing but slashes", "/////", "/", u"File System", std::nullopt},
        {"a folder", base + "/x", base + "/x", u"x", Texts{u"w", u"y"}},
        {"a trailing slash", base + "/x/", base + "/x", u"x", Texts{u"w", u"y"}},
        {"every slash doubled", doubled, base + "/x", u"x", Texts{u"w", u"y"}},
        {"a doubled slash inside", base + "/x//y", base + "/x/y", u"y", Texts{u"z"}},
        {"a name ending in the marker's star", base + "/star*", base + "/star*", u"star*",
         Texts{u"in"}},
        {"a name that reads as the marker", base + "/17*", base + "/17*", u"17*", Texts{u"in"}},
        // Names keep their case here: the exact one wins over the one that differs in case.
        {"a lower-case name beside an upper-case one", base + "/case", base + "/case", u"case",
         Texts{u"lower"}},
        {"an upper-case name beside a lower-case one", base + "/Case", base + "/Case", u"Case",
         Texts{u"upper"}},
    };
    // One tree goes through all cases, so each is a change from the case before. Several
    // neighbours lead to the same folder with different slashes, and the checks still expect a
    // rebuilt root with its path as given.
    ASSERT_TRUE(CreateTree(Tree()));
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ClearLogs();
        SetRoot(test.root);
        // The stored path keeps its extra slashes; the item's path, checked further down, has lost
        // them.
        EXPECT_EQ(TreeEx().RootFolderPath().AsU16String(), Wide(test.root));
        const HTREEITEM root = Tree().GetRootItem();
        ASSERT_TRUE(root);
        EXPECT_EQ(Tree().GetNextSiblingItem(root), nullptr) << "one root item";
        EXPECT_EQ(Tree().GetItemText(root).AsU16String(), test.text);
        EXPECT_EQ(PathOf(Tree(), root), Wide(test.path));
        EXPECT_TRUE(IsExpanded(Tree(), root));
        if (test.children) {
            EXPECT_EQ(ChildTexts(Tree(), root), *test.children);
        } else {
            // The content of "/" depends on the machine, so only a folder that is expected
            // everywhere is looked for.
            EXPECT_TRUE(ChildNamed(Tree(), root, u"tmp"));
        }
        EXPECT_EQ(Tree().GetSelectedItem(), root);
        // Exactly one change is reported, for the new root. Removing the old items must not send
        // further ones as the selection moves through them.
        EXPECT_EQ(parent.selectionChanges, std::vector<HTREEITEM>{root});

        const ShellItemInfo* record = Tree().ItemRecordOf(root);
        ASSERT_TRUE(record);
        EXPECT_EQ(GlobalSize(const_cast<ShellItemInfo*>(record)), ExtendedShellItemInfoSize);
        EXPECT_EQ(record->userWord, 0u);
        // The root is named from its own folder: the drive's from the computer item.
        ASSERT_TRUE(record->parentFolder);
        // The record's relative list is a single step from its parent folder, while the full list
        // leads from the Desktop to the path. Both have to be right for the root to be named and
        // opened.
        EXPECT_EQ(manager->CountIdListItems(record->relativeIdList), 1);
        std::u16string fullPath;
        EXPECT_TRUE(SHGetPathFromIDListW(record->fullIdList, &fullPath));
        EXPECT_EQ(fullPath, Wide(test.path));
        ASSERT_FALSE(TreeEx().added.empty());
        EXPECT_EQ(TreeEx().added.front().item, root);
        // The hook sees the text of the call, so for "/////" it gets all five slashes although the
        // item's path is "/".
        EXPECT_EQ(TreeEx().added.front().path, Wide(test.root)) << "the root path as given";
    }
}

TEST_F(ShellTreeExRootTest, PathsThatNameTheCurrentRootOrNothingChangeNothing) {
    struct Case {
        const char* name;
        std::string path;
    };
    const std::vector<Case> cases = {
        {"the same path", base + "/x"},
        {"a path at which nothing exists", base + "/missing"},
        {"a missing folder below the root", base + "/x/missing"},
        // X is a link to x: another case of A to Z that leads to the same folder.
        {"the same folder in another case", base + "/X"},
    };
    ASSERT_TRUE(CreateTree(Tree()));
    SetRoot(base + "/x");
    // Set while the root is already in place, so that the next call can be seen to clear it even
    // though that call leaves the tree alone.
    TreeEx().rootPathAsText = TRUE;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ClearLogs();
        // Taken after the logs are cleared and directly before the call, so any difference comes
        // from that call.
        const Snapshot before = Take();
        SetRoot(test.path);
        ExpectUnchanged(before);
        EXPECT_FALSE(TreeEx().rootPathAsText) << "every call clears it";
    }
    // The same for no root at all: null or the empty path while the Desktop is the root.
    SetRoot("");
    ASSERT_EQ(Tree().GetItemText(Tree().GetRootItem()), CString(u"Desktop"));
    // The cast gives both list elements the same type; with a bare nullptr the loop's list could
    // not be deduced.
    for (const LPCWSTR path : {static_cast<LPCWSTR>(nullptr), u""}) {
        SCOPED_TRACE(path ? "empty" : "null");
        ClearLogs();
        const Snapshot before = Take();
        // Called directly, because the helper takes a std::string and could not pass a null
        // pointer on.
        TreeEx().SetRootFolderPath(path);
        ExpectUnchanged(before);
    }
}

TEST_F(ShellTreeExRootTest, NullOrEmptyPathReturnsToTheDesktop) {
    ASSERT_TRUE(CreateTree(Tree()));
    // The count of the first Desktop tree is the yardstick: a return must build the same number of
    // items again.
    const UINT desktopCount = Tree().GetCount();
    for (const LPCWSTR path : {static_cast<LPCWSTR>(nullptr), u""}) {
        SCOPED_TRACE(path ? "empty" : "null");
        SetRoot(base + "/x");
        ASSERT_EQ(PathOf(Tree(), Tree().GetRootItem()), Wide(base + "/x"));
        const UINT customCount = Tree().GetCount();
        // Cleared after the custom root is in place. Otherwise the Desktop items removed on the
        // way there would be in the log and the comparison with customCount would fail.
        ClearLogs();
        TreeEx().SetRootFolderPath(path);
        const HTREEITEM root = Tree().GetRootItem();
        ASSERT_TRUE(root);
        EXPECT_TRUE(TreeEx().RootFolderPath().IsEmpty());
        EXPECT_EQ(Tree().GetItemText(root), CString(u"Desktop"));
        EXPECT_EQ(Tree().GetCount(), desktopCount);
        EXPECT_EQ(Tree().GetSelectedItem(), root);
        EXPECT_EQ(parent.selectionChanges, std::vector<HTREEITEM>{root});
        EXPECT_EQ(TreeEx().removed.size(), customCount) << "every item of the old root went";
        ASSERT_FALSE(TreeEx().added.empty());
        EXPECT_EQ(TreeEx().added.front().item, root);
        EXPECT_EQ(TreeEx().added.front().path, Wide(desktop)) << "the Desktop's parsing name";
    }
}

TEST_F(ShellTreeExRootTest, RootsThatCannotBeResolvedLeaveTheTreeEmpty) {
    struct Case {
        const char* name;
        std::string path;
    };
    // Relative paths exist from the current directory, but no drive is called "x/".
    const std::vector<Case> cases = {
        {"a relative path", "x"},
        {"a relative path of two levels", "x/y"},
        {"a relative path with a leading dot", "./x"},
        {"a hidden folder on the way", base + "/.hidden/in"},
        {"a file", base + "/file.txt"},
    };
    ASSERT_TRUE(CreateTree(Tree()));
    // Below base the relative paths do name existing folders. They fail only because a root is
    // resolved from the drive down and never from the current directory.
    const CurrentDirectory inBase(base);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Every case starts from a good root, so there are items to lose. After the previous
        // failure the tree would be empty and the removal checks would compare 0 with 0.
        SetRoot(base + "/x");
        ClearLogs();
        const long records = GlobalLiveBlocks();
        // The root x with its children w and y makes 3 items, so 3 records and 3 removals are
        // expected.
        const UINT count = Tree().GetCount();
        SetRoot(test.path);
        // The failed path is kept as the current root text although nothing is shown for it. A
        // path at which nothing exists behaves differently and leaves the old root in place.
        EXPECT_EQ(TreeEx().RootFolderPath().AsU16String(), Wide(test.path));
        EXPECT_EQ(Tree().GetRootItem(), nullptr);
        EXPECT_EQ(Tree().GetCount(), 0u);
        EXPECT_EQ(GlobalLiveBlocks(), records - static_cast<long>(count)) << "no record is left";
        EXPECT_EQ(TreeEx().removed.size(), count);
        EXPECT_TRUE(TreeEx().added.empty());
        EXPECT_EQ(Tree().GetSelectedItem(), nullptr);
    }
    // The next good root fills the tree again.
    SetRoot(base + "/x");
    // The failure is not lasting: the object can still build a root from an empty tree.
    EXPECT_EQ(PathOf(Tree(), Tree().GetRootItem()), Wide(base + "/x"));
}

TEST_F(ShellTreeExRootTest, ARootStoredBeforeTheWindowExistsIsTheFirstOneShown) {
    // The window is either created by the object or taken over from an existing control. Both ways
    // must end in the same set-up with the stored root.
    struct Case {
        const char* name;
        bool subclass;
        bool pathAsText;
    };
    const std::vector<Case> cases = {
        {"created by its object", false, false},
        {"an existing tree-view subclassed", true, false},
        {"created, the root showing its path", false, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        tree = std::make_unique<RecordingTreeEx>();
        SetRoot(base + "/x/");
        EXPECT_EQ(TreeEx().RootFolderPath().AsU16String(), Wide(base + "/x/"));
        // Has to follow SetRoot, because each call of SetRootFolderPath clears the flag and the
        // root would then show its name.
        TreeEx().rootPathAsText = test.pathAsText ? TRUE : FALSE;
        if (test.subclass) {
            // A plain tree-view made without the class, so the root can only be built when the
            // object attaches to it.
            const HWND window = CreateWindowExW(
                0, WC_TREEVIEWW, nullptr, WS_CHILD | TVS_HASBUTTONS, 0, 0, 200, 300,
                parent.windowHandle, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kTreeId)),
                GetModuleHandleW(nullptr), nullptr);
            ASSERT_TRUE(window);
            ASSERT_TRUE(Tree().SubclassWindow(window));
        } else {
            ASSERT_TRUE(CreateTree(Tree()));
        }
        const HTREEITEM root = Tree().GetRootItem();
        ASSERT_TRUE(root);
        EXPECT_EQ(Tree().GetNextSiblingItem(root), nullptr) << "set up once";
        EXPECT_EQ(PathOf(Tree(), root), Wide(base + "/x"));
        // With the flag the item shows the stored text including its trailing slash, otherwise the
        // folder's name. The path checked above is the same in both cases.
        EXPECT_EQ(Tree().GetItemText(root).AsU16String(),
                  test.pathAsText ? Wide(base + "/x/") : u"x");
        EXPECT_EQ(ChildTexts(Tree(), root), (Texts{u"w", u"y"}));
        // The call returns the time in force until now, so the 100 is what a finished set-up
        // leaves behind. The 250 is merely some other value.
        EXPECT_EQ(Tree().SetScrollTime(250), 100u);
        // A second set-up would log the items again even if the tree had been emptied in between.
        EXPECT_EQ(TreeEx().added.size(), 3u) << "the root and its two children";
        Tree().DestroyWindow();
    }
}

// Storing the path needs no window. The missing manager shows up as a failed creation, and as an
// exception when the root is built directly.
TEST_F(ShellTreeExRootTest, WithoutAShellManagerThereIsNoWindowAndNoRoot) {
    TreeEx().SetRootFolderPath(Wide(base + "/x").c_str());
    // Dropped after the path is stored and before the window is created, so the failure falls into
    // the creation.
    manager.reset();
    EXPECT_FALSE(CreateTree(Tree()));
    EXPECT_EQ(Tree().windowHandle, nullptr);
    EXPECT_THROW(TreeEx().BuildRootItem(), CInvalidArgException);
}

TEST_F(ShellTreeExRootTest, SelectingByPathBelowACustomRootFindsNothing) {
    ASSERT_TRUE(CreateTree(Tree()));
    for (const std::string& root : {base + "/x", std::string("/")}) {
        SCOPED_TRACE(root);
        SetRoot(root);
        // Setting the root selects it, and a failed search has to leave that selection where it
        // is.
        const HTREEITEM selected = Tree().GetSelectedItem();
        ASSERT_EQ(selected, Tree().GetRootItem());
        // The change of root reported a selection itself, which must not be taken for one made by
        // the searches.
        parent.selectionChanges.clear();
        // The walk looks for the path's first ancestor among the root's children.
        for (const std::string& path : {base + "/x/y", base + "/x", std::string("/tmp")}) {
            // Even "/tmp" is not found below the root "/", although the tree has an item for it
            // there. The return value, the selection and the parent's log must all show that
            // nothing happened.
            EXPECT_FALSE(Tree().SelectFolderByPath(Wide(path).c_str(), TRUE)) << path;
            EXPECT_EQ(Tree().GetSelectedItem(), selected);
        }
        EXPECT_TRUE(parent.selectionChanges.empty());
    }
}

TEST_F(ShellTreeExRootTest, MatchingAComponentTakesTheFolderOverAndChecksTheIndex) {
    ASSERT_TRUE(CreateTree(Tree()));
    CStringArray components;
    // Passed directly as a component, this text is read as a marker for the computer folder. In a
    // path below a real folder the same text is an ordinary name.
    components.Add(CString(u"17*"));
    // Counted before any folder is handed over, so that a reference left behind by a throwing call
    // would show.
    const long objects = LiveShellObjects();
    ShellItemInfo* record = AllocateShellItemInfo(ExtendedShellItemInfoSize);
    ASSERT_TRUE(record);
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &record->relativeIdList), S_OK);
    // The record starts at the Desktop, with a separate list in each field so that the two never
    // share one allocation.
    record->fullIdList = manager->DuplicateIdList(record->relativeIdList);

    // release() gives the reference to the callee, which must drop it on the error path too. With
    // one component the index 0 is the only valid one, so 1 and -1 test both ends.
    EXPECT_THROW(TreeEx().MatchRootComponent(DesktopFolder().release(), components, 1, record),
                 CInvalidArgException);
    EXPECT_THROW(TreeEx().MatchRootComponent(DesktopFolder().release(), components, -1, record),
                 CInvalidArgException);
    EXPECT_EQ(LiveShellObjects(), objects) << "the folder was released";
    // The failed calls must not leave the folder in the record, since its reference is already
    // gone.
    EXPECT_EQ(record->parentFolder, nullptr);

    ASSERT_TRUE(TreeEx().MatchRootComponent(DesktopFolder().release(), components, 0, record));
    PIDLIST_ABSOLUTE computer = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer), S_OK);
    const IdList ownedComputer(computer);
    // The full list now has the size of the computer folder's own list, and the relative list is
    // one step from the Desktop.
    EXPECT_EQ(manager->IdListByteSize(record->fullIdList), manager->IdListByteSize(computer));
    EXPECT_EQ(manager->CountIdListItems(record->relativeIdList), 1);
    EXPECT_TRUE(record->parentFolder) << "the Desktop, kept by the record";
    // A negative number before the star is a name, and no child is called so.
    components.SetAt(0, CString(u"-3*"));
    // Starts from the Desktop again, with a record already filled by the match before. A failed
    // match returns FALSE and does not throw, and the record stays the caller's to free.
    EXPECT_FALSE(TreeEx().MatchRootComponent(DesktopFolder().release(), components, 0, record));
    FreeShellItemInfo(record);
}

} // namespace
