// The tree's content: the Desktop root, lazy fills, collapses, paths and selection by path.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/framework/Exceptions.h"
#include "platform/win/MemoryApi.h"
#include "platform/win/WindowWidgets.h"
#include "tests/shelltree/ShellTreeFixture.h"

namespace {

using Texts = std::vector<std::u16string>;

// Adds to the tree fixture a walk that fills levels on its way down and a check of the drawing
// state. Tests use the check after an operation, also after one that failed, to see that drawing
// was switched on again.
class ShellTreeContentTest : public ShellTreeTest {
protected:
    // Expands every level down to the item at `texts` and returns it.
    HTREEITEM ExpandTo(const Texts& texts) {
        // The walk begins at the root, so an empty list of texts gives the root itself. The item
        // reached last is not expanded, which lets a test look at it before it is filled.
        HTREEITEM item = Tree().GetRootItem();
        for (const std::u16string& text : texts) {
            // A level that was not found ends the walk here, before the null item is used to look
            // for children. Callers get null and assert on it.
            if (!item)
                return nullptr;
            // An item that already has children is not expanded again, so repeated walks keep the
            // existing items and their handles.
            if (!Tree().GetChildItem(item))
                Tree().Expand(item, TVE_EXPAND);
            item = ChildNamed(Tree(), item, text);
        }
        return item;
    }
    bool RedrawSuspended() { return IsRedrawSuspended(Tree().windowHandle); }
};

// SHGFI_PIDL makes the function read its first argument as an ID list and not as a path, which is
// why the list is cast to a string pointer. The extra flags choose between the plain icon with its
// link overlay and the open one.
int IconIndexOf(PCIDLIST_ABSOLUTE list, UINT flags) {
    SHFILEINFOW info{};
    SHGetFileInfoW(reinterpret_cast<LPCWSTR>(list), 0, &info, sizeof info,
                   SHGFI_SYSICONINDEX | SHGFI_PIDL | SHGFI_SMALLICON | flags);
    return info.iIcon;
}

TEST_F(ShellTreeContentTest, NewTreeShowsTheDesktopRootExpandedToItsSubFoldersOnly) {
    // The folders are made in an order that matches no sort. The expected order needs numbers
    // compared as numbers, since folder2 would follow folder10 by characters, and case ignored,
    // since Beta would otherwise precede alpha.
    for (const char* folder : {"folder10", "Beta", "alpha/inner", "folder2", ".secret"})
        DesktopPath(folder);
    WriteFixtureFile(desktop + "/notes.txt");
    WriteFixtureFile(desktop + "/alpha/readme.txt");
    ASSERT_TRUE(CreateTree(Tree()));

    const HTREEITEM root = Tree().GetRootItem();
    ASSERT_TRUE(root);
    EXPECT_EQ(Tree().GetNextSiblingItem(root), nullptr) << "one root item";
    EXPECT_EQ(Tree().GetItemText(root), CString(u"Desktop"));
    EXPECT_TRUE(IsExpanded(Tree(), root));
    // The virtual items first, then the folders in the shell's natural order; no files and no
    // hidden folders.
    EXPECT_EQ(ChildTexts(Tree(), root),
              (Texts{u"Home", u"Computer", u"Trash", u"alpha", u"Beta", u"folder2", u"folder10"}));
    const HTREEITEM alpha = ChildNamed(Tree(), root, u"alpha");
    ASSERT_TRUE(alpha);
    EXPECT_EQ(Tree().GetChildItem(alpha), nullptr) << "a folder is filled only when expanded";
    // The folder also holds readme.txt, so the single child expected below shows that files are
    // left out at this level as well.
    Tree().Expand(alpha, TVE_EXPAND);
    EXPECT_EQ(ChildTexts(Tree(), alpha), Texts{u"inner"});

    // Icons are indices into the system's small image list, which is the tree's.
    SHFILEINFOW info{};
    const auto systemList = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoW(u"/", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    EXPECT_EQ(Tree().GetImageList(TVSIL_NORMAL), systemList);
    // The Desktop is the root of the namespace, so its record has no parent folder and its full
    // list holds no items.
    const ShellItemInfo* rootRecord = Tree().ItemRecordOf(root);
    ASSERT_TRUE(rootRecord);
    EXPECT_EQ(rootRecord->parentFolder, nullptr);
    EXPECT_EQ(manager->CountIdListItems(rootRecord->fullIdList), 0);
    // The mask limits the query to the two image indices, and the others of the structure's fields
    // are not asked for.
    TVITEMW images{};
    images.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    images.hItem = alpha;
    ASSERT_TRUE(Tree().GetItem(&images));
    const ShellItemInfo* alphaRecord = Tree().ItemRecordOf(alpha);
    EXPECT_EQ(images.iImage, IconIndexOf(alphaRecord->fullIdList, SHGFI_LINKOVERLAY));
    EXPECT_EQ(images.iSelectedImage, IconIndexOf(alphaRecord->fullIdList, SHGFI_OPENICON));
    EXPECT_NE(images.iImage, images.iSelectedImage) << "the open folder has an icon of its own";
    EXPECT_FALSE(RedrawSuspended());
}

TEST_F(ShellTreeContentTest, RecordsNameTheirItemsAndShareTheirParentFolder) {
    DesktopPath("alpha/one");
    DesktopPath("alpha/two");
    ASSERT_TRUE(CreateTree(Tree()));
    const HTREEITEM alpha = ExpandTo({u"alpha"});
    ASSERT_TRUE(alpha);
    Tree().Expand(alpha, TVE_EXPAND);
    const HTREEITEM one = ChildNamed(Tree(), alpha, u"one");
    const HTREEITEM two = ChildNamed(Tree(), alpha, u"two");
    ASSERT_TRUE(one && two);
    const ShellItemInfo* first = Tree().ItemRecordOf(one);
    const ShellItemInfo* second = Tree().ItemRecordOf(two);
    // The pointers are compared, not the folders they stand for: the siblings' records refer to
    // one and the same folder object.
    EXPECT_EQ(first->parentFolder, second->parentFolder);
    EXPECT_EQ(manager->CountIdListItems(first->relativeIdList), 1);
    // The record is a block of global memory with exactly the base size. GlobalSize takes a
    // non-const handle, hence the cast, and nothing is written through it.
    EXPECT_EQ(GlobalSize(const_cast<ShellItemInfo*>(first)), BaseShellItemInfoSize);
    // The full list is the parent's list followed by the relative one.
    const ShellItemInfo* alphaRecord = Tree().ItemRecordOf(alpha);
    // An ID list ends in a two-byte terminator, and the joined list needs just one. With a parent
    // list of 50 bytes and a relative list of 20, the full list has 48 + 20 = 68 bytes.
    const UINT parentBytes = manager->IdListByteSize(alphaRecord->fullIdList) - 2;
    EXPECT_EQ(manager->IdListByteSize(first->fullIdList),
              parentBytes + manager->IdListByteSize(first->relativeIdList));
    std::u16string path;
    ASSERT_TRUE(SHGetPathFromIDListW(first->fullIdList, &path));
    EXPECT_EQ(path, Wide(desktop + "/alpha/one"));
    EXPECT_THROW(Tree().ItemRecordOf(nullptr), CInvalidArgException);
}

TEST_F(ShellTreeContentTest, ExpandingShowsSubFoldersAndDropsTheButtonWhenThereAreNone) {
    struct Case {
        const char* name;
        std::vector<std::string> folders;
        std::vector<std::string> files;
        Texts children;
    };
    // The names in the first case tell the natural order from a plain one: B2 stands before b10
    // because 2 is less than 10 and case does not count.
    const std::vector<Case> cases = {
        {"sub-folders",
         {"z", "b10", "B2", "link-free"},
         {"f.txt"},
         {u"B2", u"b10", u"link-free", u"z"}},
        {"only a hidden sub-folder", {".hidden"}, {}, {}},
        {"only files", {}, {"x.txt", "y.png"}, {}},
        {"empty", {}, {}, {}},
    };
    for (size_t index = 0; index < cases.size(); ++index) {
        const std::string folder = DesktopPath("case" + std::to_string(index));
        for (const std::string& sub : cases[index].folders)
            MakeFixtureFolder(folder + "/" + sub);
        for (const std::string& file : cases[index].files)
            WriteFixtureFile(folder + "/" + file);
    }
    // The tree is made after the folders, because the Desktop level is listed at its creation and
    // would not hold case0 to case3 otherwise.
    ASSERT_TRUE(CreateTree(Tree()));
    for (size_t index = 0; index < cases.size(); ++index) {
        const Case& test = cases[index];
        SCOPED_TRACE(test.name);
        const std::u16string name = Wide("case" + std::to_string(index));
        const HTREEITEM item = ChildNamed(Tree(), Tree().GetRootItem(), name);
        ASSERT_TRUE(item);
        EXPECT_TRUE(Tree().ItemHasChildren(item)) << "a folder shows a button before it is filled";
        // The folder's attributes report a sub-folder although it is hidden and the fill skips it.
        // The button is therefore right by the attributes, and it takes an expansion to find out
        // that there is nothing to show.
        if (test.name == std::string("only a hidden sub-folder")) {
            const ShellItemInfo* record = Tree().ItemRecordOf(item);
            EXPECT_TRUE(
                AttributesOf(record->parentFolder, record->relativeIdList, SFGAO_HASSUBFOLDER) &
                SFGAO_HASSUBFOLDER);
        }
        Tree().Expand(item, TVE_EXPAND);
        EXPECT_EQ(ChildTexts(Tree(), item), test.children);
        // The expansion settles the button: it stays where children were added and goes where none
        // were.
        EXPECT_EQ(Tree().ItemHasChildren(item) != FALSE, !test.children.empty());
        EXPECT_FALSE(RedrawSuspended());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor went";
    }
}

TEST_F(ShellTreeContentTest, CollapsingMovesTheSelectionUpOnlyFromInsideTheItem) {
    struct Case {
        const char* name;
        Texts selected;
        Texts selectionAfter;
    };
    // The selection moves to alpha when it sits anywhere below alpha, however deep. On alpha
    // itself, on a sibling or on the root, it stays where it is.
    const std::vector<Case> cases = {
        {"selection two levels inside", {u"alpha", u"inner", u"deep"}, {u"alpha"}},
        {"selection on a child", {u"alpha", u"inner"}, {u"alpha"}},
        {"selection on the item", {u"alpha"}, {u"alpha"}},
        {"selection on a sibling", {u"Beta"}, {u"Beta"}},
        {"selection on the parent", {}, {}},
    };
    DesktopPath("alpha/inner/deep/deeper");
    DesktopPath("alpha/other");
    DesktopPath("Beta");
    ASSERT_TRUE(CreateTree(Tree()));
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const HTREEITEM alpha = ExpandTo({u"alpha"});
        // The collapse at the end of the round before removed alpha's children, so they are filled
        // again here. The walk expands alpha and inner, which creates inner, other and deep.
        ExpandTo({u"alpha", u"inner", u"deep"});
        const HTREEITEM selected = ExpandTo(test.selected);
        ASSERT_TRUE(selected);
        Tree().SelectItem(selected);
        // Counted after the walks and the selection, so that the difference measured below comes
        // from the collapse alone.
        const long recordsBefore = GlobalLiveBlocks();

        // The collapse reaches the tree as the notification that a control sends before it changes
        // an item, so the checks below show what the handler does with the children and the
        // selection.
        NotifyExpanding(Tree(), alpha, TVE_COLLAPSE);
        EXPECT_EQ(Tree().GetSelectedItem(), ItemAt(Tree(), test.selectionAfter));
        EXPECT_EQ(Tree().GetChildItem(alpha), nullptr) << "the children went";
        // inner, other and deep (deep itself was never filled).
        EXPECT_EQ(GlobalLiveBlocks(), recordsBefore - 3) << "their records went with them";
        EXPECT_FALSE(IsExpanded(Tree(), alpha));
        EXPECT_TRUE(Tree().ItemHasChildren(alpha)) << "the button stays for the next expansion";
    }
}

TEST_F(ShellTreeContentTest, ExpandingAgainListsTheFolderAfresh) {
    DesktopPath("alpha/inner");
    ASSERT_TRUE(CreateTree(Tree()));
    const HTREEITEM alpha = ExpandTo({u"alpha"});
    Tree().Expand(alpha, TVE_EXPAND);
    EXPECT_EQ(ChildTexts(Tree(), alpha), Texts{u"inner"});

    NotifyExpanding(Tree(), alpha, TVE_COLLAPSE);
    // The folder changes on disk while it is collapsed: one sub-folder is added and the empty
    // inner is removed. Had the old children been kept, the next expansion would still show inner.
    DesktopPath("alpha/created-in-between");
    ::rmdir((desktop + "/alpha/inner").c_str());
    Tree().Expand(alpha, TVE_EXPAND);
    EXPECT_EQ(ChildTexts(Tree(), alpha), Texts{u"created-in-between"});
    EXPECT_TRUE(IsExpanded(Tree(), alpha));
}

TEST_F(ShellTreeContentTest, ExpandingNotificationWithoutAnItemThrows) {
    ASSERT_TRUE(CreateTree(Tree()));
    // The structure is zeroed and its item is never filled in, so the handler sees an expansion of
    // a null item. The exception travels through SendMessage back to the test.
    NMTREEVIEWW notification{};
    notification.hdr.hwndFrom = Tree().windowHandle;
    notification.hdr.idFrom = kTreeId;
    notification.hdr.code = TVN_ITEMEXPANDINGW;
    notification.action = TVE_EXPAND;
    EXPECT_THROW(parent.SendMessage(WM_NOTIFY, kTreeId, reinterpret_cast<LPARAM>(&notification)),
                 CInvalidArgException);
}

TEST_F(ShellTreeContentTest, QueryItemPathGivesFileSystemPathsOnly) {
    struct Case {
        const char* name;
        Texts item;
        bool hasPath;
        std::string path;
    };
    DesktopPath("alpha");
    // Items of the file system have a path, including the drive under Computer, whose path is the
    // root directory. Computer and Trash exist only in the shell's namespace and have none.
    const std::vector<Case> cases = {
        {"the Desktop", {}, true, desktop},
        {"a folder of the Desktop", {u"alpha"}, true, desktop + "/alpha"},
        {"the home folder", {u"Home"}, true, home},
        {"the root drive", {u"Computer", u"File System"}, true, "/"},
        {"the computer item", {u"Computer"}, false, ""},
        {"the trash", {u"Trash"}, false, ""},
    };
    ASSERT_TRUE(CreateTree(Tree()));
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const HTREEITEM item = ExpandTo(test.item);
        ASSERT_TRUE(item);
        // The string starts with old text, because a query without a result must empty it and not
        // just return false. A caller that overlooks the result then can't go on with a path from
        // an earlier query.
        CString path(u"stale");
        EXPECT_EQ(Tree().QueryItemPath(path, item) != FALSE, test.hasPath);
        EXPECT_EQ(path.AsU16String(), Wide(test.path));
        // Without an item: the selected one.
        Tree().SelectItem(item);
        path = u"stale";
        EXPECT_EQ(Tree().QueryItemPath(path) != FALSE, test.hasPath);
        EXPECT_EQ(path.AsU16String(), Wide(test.path));
    }
    // With nothing selected the form without an item has nothing to fall back on. It answers false
    // and empties the string, and it does not throw.
    Tree().SelectItem(nullptr);
    ASSERT_EQ(Tree().GetSelectedItem(), nullptr);
    CString path(u"stale");
    EXPECT_FALSE(Tree().QueryItemPath(path));
    EXPECT_TRUE(path.IsEmpty());
}

TEST_F(ShellTreeContentTest, PathsAreNeverCut) {
    // Far beyond 260 characters.
    std::string relative;
    // Twelve names of 40 letters and eleven separators make 491 characters, and the Desktop's own
    // path in front takes the total over 500. Each single name stays short enough for common file
    // systems.
    for (int level = 0; level < 12; ++level)
        relative += (level ? "/" : "") + std::string(40, static_cast<char>('a' + level));
    const std::string folder = DesktopPath(relative);
    ASSERT_GT(folder.size(), 500u);
    ASSERT_TRUE(CreateTree(Tree()));
    HTREEITEM item = Tree().GetRootItem();
    // The first round expands the root and finds the folder of a's, and the twelfth finds the
    // folder of l's. A missing level leaves the item null and ends the loop, and the assertion
    // after it reports that.
    for (int level = 0; level < 12 && item; ++level) {
        Tree().Expand(item, TVE_EXPAND);
        item = ChildNamed(Tree(), item, Wide(std::string(40, static_cast<char>('a' + level))));
    }
    ASSERT_TRUE(item);
    CString path;
    EXPECT_TRUE(Tree().QueryItemPath(path, item));
    EXPECT_EQ(path.AsU16String(), Wide(folder));
}

TEST_F(ShellTreeContentTest, SelectingTheDesktopsOwnListSelectsTheRoot) {
    ASSERT_TRUE(CreateTree(Tree()));
    PIDLIST_ABSOLUTE desktopList = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktopList), S_OK);
    // The caller has to free the list that SHGetSpecialFolderLocation allocates. The wrapper is
    // created at once, so the list is covered however the test ends.
    const IdList owned(desktopList);
    // The selection is cleared first so that selecting the root is a real change. The recorded
    // changes are emptied after that, so the single entry expected below can't stem from the
    // clearing.
    Tree().SelectItem(nullptr);
    parent.selectionChanges.clear();
    EXPECT_TRUE(Tree().SelectFolderByIdList(desktopList, FALSE));
    EXPECT_EQ(Tree().GetSelectedItem(), Tree().GetRootItem());
    EXPECT_EQ(parent.selectionChanges, std::vector<HTREEITEM>{Tree().GetRootItem()});
    // A null list is answered with false, unlike a null path, for which SelectFolderByPath throws.
    EXPECT_FALSE(Tree().SelectFolderByIdList(nullptr, FALSE));
    EXPECT_FALSE(RedrawSuspended());
}

TEST_F(ShellTreeContentTest, SelectingAPathExpandsEveryLevelDownToIt) {
    const std::string volume = home + "/vol";
    MountVolume(volume);
    MakeFixtureFolder(volume + "/a/b/c");
    MakeFixtureFolder(volume + "/a/sibling");
    ASSERT_TRUE(CreateTree(Tree()));
    for (const bool expand : {true, false}) {
        SCOPED_TRACE(expand ? "expand" : "no expand");
        // The rebuild drops the levels that the round before had opened, so the second round has
        // to expand its way down again. The recorded changes are cleared after it, to count the
        // selection call alone.
        Tree().RebuildTree();
        parent.selectionChanges.clear();
        EXPECT_TRUE(Tree().SelectFolderByPath(Wide(volume + "/a/b").c_str(), expand));

        const HTREEITEM computer = ItemAt(Tree(), {u"Computer"});
        const HTREEITEM drive = ItemAt(Tree(), {u"Computer", u"vol"});
        const HTREEITEM a = ItemAt(Tree(), {u"Computer", u"vol", u"a"});
        const HTREEITEM b = ItemAt(Tree(), {u"Computer", u"vol", u"a", u"b"});
        ASSERT_TRUE(computer && drive && a && b);
        EXPECT_TRUE(IsExpanded(Tree(), computer));
        EXPECT_TRUE(IsExpanded(Tree(), drive));
        EXPECT_TRUE(IsExpanded(Tree(), a));
        EXPECT_EQ(Tree().GetSelectedItem(), b);
        // The levels on the way down are expanded without being selected, so the parent hears of
        // one change, the one to the target.
        EXPECT_EQ(parent.selectionChanges, std::vector<HTREEITEM>{b});
        // The flag concerns the target alone: the levels above it are opened in both rounds, while
        // b is filled with c only when the flag is set.
        EXPECT_EQ(IsExpanded(Tree(), b), expand);
        EXPECT_EQ(ChildTexts(Tree(), b), expand ? Texts{u"c"} : Texts{});
        EXPECT_EQ(ChildTexts(Tree(), ItemAt(Tree(), {u"Computer"})),
                  (Texts{u"File System", u"vol"}));
        CString path;
        EXPECT_TRUE(Tree().QueryItemPath(path));
        EXPECT_EQ(path.AsU16String(), Wide(volume + "/a/b"));
        EXPECT_FALSE(RedrawSuspended());
    }
    // Selecting an item that is already filled does not fill it again.
    const HTREEITEM b = ItemAt(Tree(), {u"Computer", u"vol", u"a", u"b"});
    // The last round ran without the flag, so b is filled here. The child's handle is kept because
    // a second fill would put new items in place of the old ones.
    Tree().Expand(b, TVE_EXPAND);
    const HTREEITEM c = Tree().GetChildItem(b);
    EXPECT_TRUE(Tree().SelectFolderByPath(Wide(volume + "/a/b").c_str(), TRUE));
    EXPECT_EQ(Tree().GetChildItem(b), c);
}

// "Case" and "case" are two folders where the file system tells case apart: the walk takes the
// one named exactly, whichever comes first in the tree.
TEST_F(ShellTreeContentTest, SelectingAPathTakesTheFolderOfExactlyThatName) {
    const std::string volume = home + "/vol";
    MountVolume(volume);
    MakeFixtureFolder(volume + "/Case/upper");
    MakeFixtureFolder(volume + "/case/lower");
    ASSERT_TRUE(CreateTree(Tree()));
    // The sequence goes from one folder to the other and back. A search that ignored case and took
    // the first match would end at the same folder for both names and fail for one of them.
    for (const char* name : {"case", "Case", "case"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Tree().SelectFolderByPath(Wide(volume + "/" + name).c_str(), TRUE));
        CString path;
        EXPECT_TRUE(Tree().QueryItemPath(path));
        EXPECT_EQ(path.AsU16String(), Wide(volume + "/" + name));
        // The children confirm the choice independently of the path: lower exists under case and
        // upper under Case.
        EXPECT_EQ(ChildTexts(Tree(), Tree().GetSelectedItem()),
                  Texts{std::string(name) == "case" ? u"lower" : u"upper"});
    }
}

TEST_F(ShellTreeContentTest, PathsThatAreNotInTheTreeLeaveTheSelection) {
    const std::string volume = home + "/vol";
    MountVolume(volume);
    MakeFixtureFolder(volume + "/a/b");
    MakeFixtureFolder(volume + "/a/.hidden");
    WriteFixtureFile(volume + "/a/file.txt");
    ASSERT_TRUE(CreateTree(Tree()));
    ASSERT_TRUE(Tree().SelectFolderByPath(Wide(volume + "/a/b").c_str(), FALSE));
    const HTREEITEM selected = Tree().GetSelectedItem();
    parent.selectionChanges.clear();

    // The paths fail for different reasons: a missing last level, a missing level in the middle, a
    // folder that exists but is hidden and so not in the tree, a file, a relative path and an
    // empty one. For none of them may the walk end with the nearest existing parent selected.
    for (const std::string& path :
         {volume + "/a/missing", volume + "/a/missing/deeper", volume + "/a/.hidden",
          volume + "/a/file.txt", std::string("relative/path"), std::string("")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(Tree().SelectFolderByPath(Wide(path).c_str(), TRUE));
        EXPECT_EQ(Tree().GetSelectedItem(), selected);
        EXPECT_FALSE(RedrawSuspended());
    }
    // Checked once after the loop, so it covers the six failed calls together: not even a brief
    // change of selection was reported.
    EXPECT_TRUE(parent.selectionChanges.empty());
    EXPECT_THROW(Tree().SelectFolderByPath(nullptr, TRUE), CInvalidArgException);
}

TEST_F(ShellTreeContentTest, SharedFoldersCarryTheShareOverlay) {
    DesktopPath("shared");
    DesktopPath("plain");
    // The share is described by a file whose path line names the folder. It is written before the
    // tree is made, because the Desktop's children get their state when they are filled in.
    WriteFixtureFile(sourcesRoot + "/usershares/public", "path=" + desktop + "/shared\n");
    ASSERT_TRUE(CreateTree(Tree()));
    const HTREEITEM shared = ItemAt(Tree(), {u"shared"});
    const HTREEITEM plain = ItemAt(Tree(), {u"plain"});
    ASSERT_TRUE(shared && plain);
    // The overlay lives in the state, so it shows over the normal and the selected image.
    EXPECT_EQ(Tree().GetItemState(shared, TVIS_OVERLAYMASK), 0x100u);
    EXPECT_EQ(Tree().GetItemState(plain, TVIS_OVERLAYMASK), 0u);
}

TEST_F(ShellTreeContentTest, RebuildingReturnsToTheInitialContent) {
    DesktopPath("alpha/inner");
    ASSERT_TRUE(CreateTree(Tree()));
    // The counts are taken directly after the creation, before anything is opened, and serve as
    // the measure of the initial content.
    const long recordsAtStart = GlobalLiveBlocks();
    const UINT countAtStart = Tree().GetCount();
    ExpandTo({u"alpha", u"inner"});
    ExpandTo({u"Computer", u"File System"});
    ASSERT_GT(Tree().GetCount(), countAtStart);
    Tree().RebuildTree();
    EXPECT_EQ(Tree().GetCount(), countAtStart);
    // Equal item counts alone would not reveal records left over from removed items, so the live
    // memory blocks are compared as well.
    EXPECT_EQ(GlobalLiveBlocks(), recordsAtStart);
    EXPECT_TRUE(IsExpanded(Tree(), Tree().GetRootItem()));
    // The scroll time is set once more; the control answers the previous one.
    EXPECT_EQ(Tree().SetScrollTime(200), 100u);
}

TEST_F(ShellTreeContentTest, RefusedRecordLeavesEarlierItemsAndRestoresDrawingAndCursor) {
    DesktopPath("alpha/one");
    DesktopPath("alpha/two");
    ASSERT_TRUE(CreateTree(Tree()));
    const HTREEITEM alpha = ItemAt(Tree(), {u"alpha"});
    ASSERT_TRUE(alpha);
    // The refusal spans a single call. EXPECT_THROW carries on when it fails, where an ASSERT
    // would leave the test with allocations still refused.
    SetGlobalAllocRefused(true);
    EXPECT_THROW(Tree().LoadChildItems(alpha), CInvalidArgException);
    SetGlobalAllocRefused(false);
    // The first record was already refused, so no child was added. Drawing and the wait cursor,
    // both changed for the fill, have to be back although the exception cut it short.
    EXPECT_EQ(Tree().GetChildItem(alpha), nullptr);
    EXPECT_FALSE(RedrawSuspended());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // And it works once memory is there again.
    EXPECT_TRUE(Tree().LoadChildItems(alpha));
    EXPECT_EQ(ChildTexts(Tree(), alpha), (Texts{u"one", u"two"}));
}

TEST_F(ShellTreeContentTest, ItemsTheTreeRefusesLeaveNoRecordBehind) {
    DesktopPath("alpha/one");
    ASSERT_TRUE(CreateTree(Tree()));
    // An item handle that is gone: the tree refuses children under it.
    const HTREEITEM alpha = ItemAt(Tree(), {u"alpha"});
    ASSERT_TRUE(alpha);
    const ShellItemInfo* record = Tree().ItemRecordOf(alpha);
    // The record goes away with its item, so the list is copied and the folder bound while alpha
    // still exists. After the deletion the record pointer must not be used.
    const IdList fullList = Copy(record->fullIdList);
    Folder folder = BindPath(desktop + "/alpha");
    ASSERT_TRUE(folder);
    Tree().DeleteItem(alpha);
    // Both counts are taken after the deletion, so they measure the effect of FillChildren alone.
    const UINT count = Tree().GetCount();
    const long records = GlobalLiveBlocks();
    // The fill reports success although the tree took no item, so the result can't reveal the
    // refusal. What counts is that the record made for one was freed again, which the equal number
    // of live blocks shows.
    EXPECT_EQ(Tree().FillChildren(alpha, folder.get(), fullList.get()), S_OK);
    EXPECT_EQ(Tree().GetCount(), count);
    EXPECT_EQ(GlobalLiveBlocks(), records);
}

} // namespace
