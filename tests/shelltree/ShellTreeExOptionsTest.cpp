// The extended tree's option bits and its two hooks.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "platform/win/MemoryApi.h"
#include "tests/shelltree/ShellTreeFixture.h"

namespace {

using Texts = std::vector<std::u16string>;

// Every item below `item`, the item included, in tree order.
void CollectItems(CShellTreeCtrl& tree, HTREEITEM item, std::vector<HTREEITEM>& items) {
    items.push_back(item);
    // The walk only follows children that are already in the tree and expands nothing. Children
    // under a collapsed item are listed too, while a folder that has not been filled adds just
    // itself.
    for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child))
        CollectItems(tree, child, items);
}

std::vector<HTREEITEM> AllItems(CShellTreeCtrl& tree) {
    // Only the first top-level item is followed, which is enough because a shell tree has one root
    // item. A tree without items gives an empty list.
    std::vector<HTREEITEM> items;
    if (tree.GetRootItem())
        CollectItems(tree, tree.GetRootItem(), items);
    return items;
}

// Each test builds its folders under base and makes its own tree where the options must differ,
// because options and root are set before the window is created.
class ShellTreeExOptionsTest : public ShellTreeExTest {
protected:
    void SetUp() override {
        ShellTreeExTest::SetUp();
        // The folder itself is not made here. It appears on the disk when a test makes something
        // below it, and the tree then shows it as the item "options" under the root.
        base = DesktopPath("options");
    }

    // Mounts a volume on a removable device (a card reader's disk, by sysfs).
    void MountRemovableVolume(const std::string& mountPoint) {
        // The mount point is an ordinary empty folder; only the faked sysfs tree and mount table
        // make it a volume.
        MakeFixtureFolder(mountPoint);
        const std::string sys = sourcesRoot + "/sys";
        // The removable flag is a file of the disk sdf, while the mounted device is its partition
        // sdf1. A lookup therefore has to go from the partition up to its parent folder to find
        // the 1.
        const std::string disk = sys + "/devices/pci0000:00/0000:00:1f.2/ata3/block/sdf";
        WriteFixtureFile(disk + "/removable", "1\n");
        WriteFixtureFile(disk + "/sdf1/partition", "1\n");
        MakeFixtureFolder(sys + "/dev/block");
        // The link's name is the device number that the mount line below repeats. 8:81 leads
        // through this link to sdf1, so the two numbers must stay equal. Making the link again in
        // the same fixture would throw, so call this once per test.
        std::filesystem::create_directory_symlink(disk + "/sdf1", sys + "/dev/block/8:81");
        SetMountInfo("51 22 8:81 / " + mountPoint + " rw - vfat /dev/sdf1 rw\n");
    }

    // Counts the entries for one item in the tree's log of fills. The log belongs to the tree
    // object, so a new tree starts again at 0.
    int FillsOf(HTREEITEM item) {
        int count = 0;
        for (const HTREEITEM filled : TreeEx().fills)
            count += filled == item;
        return count;
    }

    std::string base;
};

TEST_F(ShellTreeExOptionsTest, RemovableButtonsGoByRemovableAndSubFoldersOnly) {
    // The two flags are the expected button before the item is ever expanded, without and with the
    // option. Only the folder without sub-folders differs between them.
    struct Case {
        const char* name;
        std::vector<std::u16string> item;
        bool buttonWithout;
        bool buttonWith;
    };
    const std::string stick = home + "/media/stick";
    // The volume has to be mounted before the trees are created, since its item is looked up below
    // Computer as soon as that is expanded.
    MountRemovableVolume(stick); // empty: no sub-folder
    MakeFixtureFolder(base + "/empty");
    MakeFixtureFolder(base + "/full/inner");
    const std::vector<Case> cases = {
        {"an empty removable drive", {u"Computer", u"stick"}, true, true},
        {"the fixed root drive", {u"Computer", u"File System"}, true, true},
        {"a folder without sub-folders", {u"options", u"empty"}, true, false},
        {"a folder with sub-folders", {u"options", u"full"}, true, true},
        {"the computer item", {u"Computer"}, true, true},
    };
    for (const bool removableButtons : {false, true}) {
        SCOPED_TRACE(removableButtons ? "with the option" : "without the option");
        tree = std::make_unique<RecordingTreeEx>();
        // The options are set between making the object and making the window, because creating
        // the window already inserts the first items and decides their buttons.
        TreeEx().treeOptions = removableButtons ? TREEEX_REMOVABLE_BUTTONS : 0;
        ASSERT_TRUE(CreateTree(Tree()));
        // Both parents are expanded first so that the second-level items of the table exist. The
        // items under test stay unexpanded, as an expansion could change their button.
        Tree().Expand(ItemAt(Tree(), {u"Computer"}), TVE_EXPAND);
        Tree().Expand(ItemAt(Tree(), {u"options"}), TVE_EXPAND);
        for (const Case& test : cases) {
            SCOPED_TRACE(test.name);
            const HTREEITEM item = ItemAt(Tree(), test.item);
            ASSERT_TRUE(item);
            EXPECT_EQ(Tree().ItemHasChildren(item) != FALSE,
                      removableButtons ? test.buttonWith : test.buttonWithout);
        }
        // What the two cases stand on: what the folders report.
        const auto attributes = [this](const Texts& item) {
            // The mask keeps just the three bits of interest, so the exact comparisons below also
            // prove that a bit left out there is not reported.
            const ShellItemInfo* record = Tree().ItemRecordOf(ItemAt(Tree(), item));
            return AttributesOf(record->parentFolder, record->relativeIdList,
                                SFGAO_HASSUBFOLDER | SFGAO_REMOVABLE | SFGAO_FILESYSANCESTOR);
        };
        // The drive reports no sub-folder, so with the option its button can only come from the
        // removable bit. The empty folder has neither bit and loses its button. Both report
        // SFGAO_FILESYSANCESTOR, so that bit cannot be what decides.
        EXPECT_EQ(attributes({u"Computer", u"stick"}), SFGAO_REMOVABLE | SFGAO_FILESYSANCESTOR);
        EXPECT_EQ(attributes({u"options", u"empty"}), SFGAO_FILESYSANCESTOR);
        // Expanding the empty removable drive finds nothing and drops its button.
        const HTREEITEM drive = ItemAt(Tree(), {u"Computer", u"stick"});
        // This comes after the button checks because it changes the state they look at. It holds
        // with and without the option: the button was a promise that the enumeration now takes
        // back.
        Tree().Expand(drive, TVE_EXPAND);
        EXPECT_FALSE(Tree().ItemHasChildren(drive));
        Tree().DestroyWindow();
    }
}

// The same steps run with and without TREEEX_KEEP_CHILDREN. A folder made between collapse and
// expansion tells a second enumeration from children that were kept.
TEST_F(ShellTreeExOptionsTest, KeepingChildrenEnumeratesEachFolderOnce) {
    MakeFixtureFolder(base + "/a/one/deep");
    MakeFixtureFolder(base + "/a/two");
    MakeFixtureFolder(base + "/b");
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "keeping children" : "not keeping children");
        tree = std::make_unique<RecordingTreeEx>();
        TreeEx().treeOptions = keep ? TREEEX_KEEP_CHILDREN : 0;
        ASSERT_TRUE(CreateTree(Tree()));
        Tree().Expand(ItemAt(Tree(), {u"options"}), TVE_EXPAND);
        const HTREEITEM a = ItemAt(Tree(), {u"options", u"a"});
        ASSERT_TRUE(a);
        Tree().Expand(a, TVE_EXPAND);
        const HTREEITEM one = ChildNamed(Tree(), a, u"one");
        ASSERT_TRUE(one);
        // The selection is put inside a so that the collapse has to move it. The key press further
        // down relies on that move.
        Tree().SelectItem(one);
        // The handles are kept to tell surviving items from new ones with the same texts. The
        // order is that of the tree, so front() is "one".
        const std::vector<HTREEITEM> children = {one, ChildNamed(Tree(), a, u"two")};
        ASSERT_EQ(FillsOf(a), 1);
        // Taken while a has its two children. Each item owns one record block, so deleting both
        // children must lower the number by exactly 2.
        const long records = GlobalLiveBlocks();

        // The user collapses a (the selection inside moves up to it) and expands it again,
        // after a folder was made in between.
        NotifyExpanding(Tree(), a, TVE_COLLAPSE);
        EXPECT_EQ(Tree().GetSelectedItem(), a);
        EXPECT_FALSE(IsExpanded(Tree(), a));
        // Made only after the collapse, so the first fill cannot have seen it. It shows up below
        // only if a is enumerated again.
        MakeFixtureFolder(base + "/a/three");
        if (keep) {
            EXPECT_EQ(Tree().GetChildItem(a), children.front()) << "the children stay";
            EXPECT_EQ(GlobalLiveBlocks(), records);
        } else {
            EXPECT_EQ(Tree().GetChildItem(a), nullptr);
            EXPECT_EQ(GlobalLiveBlocks(), records - 2);
        }
        // The key goes to whichever item is selected, so without this the next line could expand
        // some other item.
        ASSERT_EQ(Tree().GetSelectedItem(), a);
        // The key takes the route of a user's action. A tree-view sends no expanding notification
        // for a programmatic expansion of an item that was expanded once before, so Expand might
        // not reach the owner here.
        Tree().SendMessage(WM_KEYDOWN, VK_ADD, 0); // the user's expansion asks the owner again
        EXPECT_TRUE(IsExpanded(Tree(), a));
        // Kept children need no second fill, so the count stays 1 and "three" is missing from the
        // texts. Otherwise the second fill makes it 2 and "three" is sorted in between "one" and
        // "two".
        EXPECT_EQ(FillsOf(a), keep ? 1 : 2);
        EXPECT_EQ(ChildTexts(Tree(), a),
                  keep ? (Texts{u"one", u"two"}) : (Texts{u"one", u"three", u"two"}));
        if (keep) {
            EXPECT_EQ(Tree().GetChildItem(a), children.front()) << "the same items";
        }
        // The folder made during this pass is removed after the window is gone. If it stayed, the
        // next pass would start with three children in a, and the expected drop of 2 records would
        // be wrong.
        Tree().DestroyWindow();
        ::rmdir((base + "/a/three").c_str());
    }
}

// Keeping children must not be confused with having some: an empty folder is filled once, gets no
// child and loses its button as it does without the option.
TEST_F(ShellTreeExOptionsTest, KeepingChildrenStillDropsTheButtonOfAnEmptyFolder) {
    MakeFixtureFolder(base + "/empty");
    TreeEx().treeOptions = TREEEX_KEEP_CHILDREN;
    ASSERT_TRUE(CreateTree(Tree()));
    Tree().Expand(ItemAt(Tree(), {u"options"}), TVE_EXPAND);
    const HTREEITEM empty = ItemAt(Tree(), {u"options", u"empty"});
    ASSERT_TRUE(empty);
    // Without TREEEX_REMOVABLE_BUTTONS a folder gets its button unchecked, so the empty one starts
    // with a button that can be dropped.
    ASSERT_TRUE(Tree().ItemHasChildren(empty));
    NotifyExpanding(Tree(), empty, TVE_EXPAND);
    EXPECT_FALSE(Tree().ItemHasChildren(empty));
    // One fill shows that the button went because the folder was enumerated and not because its
    // attributes were read.
    EXPECT_EQ(FillsOf(empty), 1);
}

// The option opens everything below a custom root while the window is created. Below the Desktop
// it has no effect; that subtree also holds Computer and, through File System, the whole disk.
TEST_F(ShellTreeExOptionsTest, ExpandingUnderTheRootOpensTheWholeSubtreeOfACustomRootOnly) {
    for (const char* folder : {"a/b/c", "a/d", "e"})
        MakeFixtureFolder(base + "/tree/" + folder);
    // A link back to the root: expanded on its own it would never end.
    std::filesystem::create_directory_symlink(base + "/tree", base + "/tree/a/loop");
    struct Case {
        const char* name;
        DWORD options;
        std::string root;
        bool wholeSubtree;
    };
    // An empty root string stands for the Desktop. The last case has the option set, so it fails
    // if the option alone were enough to expand the subtree.
    const std::vector<Case> cases = {
        {"with the option below a custom root", TREEEX_EXPAND_UNDER_ROOT, base + "/tree", true},
        {"without the option", 0, base + "/tree", false},
        {"with the option below the Desktop", TREEEX_EXPAND_UNDER_ROOT, "", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        tree = std::make_unique<RecordingTreeEx>();
        TreeEx().treeOptions = test.options;
        // Set before the window exists, so the whole expansion is done when CreateTree returns and
        // no Expand call is needed.
        TreeEx().SetRootFolderPath(Wide(test.root).c_str());
        ASSERT_TRUE(CreateTree(Tree()));
        const HTREEITEM root = Tree().GetRootItem();
        ASSERT_TRUE(root);
        // The root item is expanded in all three cases; the option only decides about the levels
        // below it.
        EXPECT_TRUE(IsExpanded(Tree(), root));
        if (test.wholeSubtree) {
            const HTREEITEM a = ItemAt(Tree(), {u"a"});
            ASSERT_TRUE(a);
            EXPECT_TRUE(IsExpanded(Tree(), a));
            EXPECT_EQ(ChildTexts(Tree(), a), (Texts{u"b", u"d", u"loop"}));
            EXPECT_TRUE(IsExpanded(Tree(), ItemAt(Tree(), {u"a", u"b"})));
            EXPECT_TRUE(ItemAt(Tree(), {u"a", u"b", u"c"}));
            // Expanded and found empty: no button.
            for (const Texts& leaf : {Texts{u"a", u"b", u"c"}, Texts{u"a", u"d"}, Texts{u"e"}})
                EXPECT_FALSE(Tree().ItemHasChildren(ItemAt(Tree(), leaf)));
            const HTREEITEM loop = ItemAt(Tree(), {u"a", u"loop"});
            ASSERT_TRUE(loop);
            EXPECT_FALSE(IsExpanded(Tree(), loop)) << "a link is expanded only when asked";
            // The link was not enumerated, so it keeps the button with which the user can still
            // open it.
            EXPECT_TRUE(Tree().ItemHasChildren(loop));
            // The seven are the root, a, b, c, d, loop and e. Following the link even once would
            // add another a and e and raise the count.
            EXPECT_EQ(Tree().GetCount(), 7u);
        } else {
            // Without the expansion the children must be collapsed and also have no items of their
            // own, which shows that nothing was enumerated ahead of need.
            for (HTREEITEM child = Tree().GetChildItem(root); child;
                 child = Tree().GetNextSiblingItem(child)) {
                EXPECT_FALSE(IsExpanded(Tree(), child));
                EXPECT_EQ(Tree().GetChildItem(child), nullptr);
            }
        }
        // No item has been deleted since the object was made, so the log of added items and the
        // tree must agree in number, however deep the expansion went.
        EXPECT_EQ(TreeEx().added.size(), Tree().GetCount());
        Tree().DestroyWindow();
    }
}

TEST_F(ShellTreeExOptionsTest, EveryInsertedItemIsAddedOnceWithItsPath) {
    for (const char* folder : {"r/a/x", "r/b", "r/c d"})
        MakeFixtureFolder(base + "/" + folder);
    WriteFixtureFile(base + "/r/file.txt");
    const std::string root = base + "/r";
    struct Case {
        const char* name;
        std::string root;
        std::vector<Texts> expand;
    };
    // The custom root is given with a trailing slash so that the path as given differs from the
    // folder's own path. The items to expand are listed parents first, as a child can be looked up
    // only after its parent was filled.
    const std::vector<Case> cases = {
        {"a custom root", root + "/", {{u"a"}}},
        {"the Desktop", "", {{u"options"}, {u"options", u"r"}, {u"Computer"}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        tree = std::make_unique<RecordingTreeEx>();
        TreeEx().SetRootFolderPath(Wide(test.root).c_str());
        ASSERT_TRUE(CreateTree(Tree()));
        for (const Texts& item : test.expand)
            Tree().Expand(ItemAt(Tree(), item), TVE_EXPAND);

        // Each item of the tree once, the root first, each with its parsing name.
        const std::vector<HTREEITEM> items = AllItems(Tree());
        // Equal sizes, no handle twice in the log and every tree item found in it together prove
        // that log and tree match one to one.
        ASSERT_EQ(TreeEx().added.size(), items.size());
        EXPECT_EQ(TreeEx().added.front().item, Tree().GetRootItem());
        std::map<HTREEITEM, std::u16string> paths;
        for (const RecordingTreeEx::Added& added : TreeEx().added)
            EXPECT_TRUE(paths.emplace(added.item, added.path).second) << "added twice";
        for (const HTREEITEM item : items) {
            ASSERT_EQ(paths.count(item), 1u);
            const ShellItemInfo* record = Tree().ItemRecordOf(item);
            // The block has the extended size, so the owner's word lies within it. It must start
            // at 0, since the owner has stored nothing yet.
            EXPECT_EQ(GlobalSize(const_cast<ShellItemInfo*>(record)), ExtendedShellItemInfoSize);
            EXPECT_EQ(record->userWord, 0u);
            // The root is checked separately below, because for a custom root the hook gets the
            // path as it was given and not the name its folder reports.
            if (item == Tree().GetRootItem())
                continue;
            EXPECT_EQ(paths[item],
                      NameOf(record->parentFolder, record->relativeIdList, SHGDN_FORPARSING));
        }
        if (test.root.empty()) {
            EXPECT_EQ(paths[Tree().GetRootItem()], Wide(desktop));
            EXPECT_EQ(paths[ItemAt(Tree(), {u"Computer"})], u"computer:///");
            EXPECT_EQ(paths[ItemAt(Tree(), {u"Computer", u"File System"})], u"/");
            EXPECT_EQ(paths[ItemAt(Tree(), {u"options", u"r", u"c d"})], Wide(root + "/c d"));
        } else {
            // Here the trailing slash is still there, whereas the paths of the children are built
            // from the resolved folder and have single slashes.
            EXPECT_EQ(paths[Tree().GetRootItem()], Wide(test.root));
            EXPECT_EQ(paths[ItemAt(Tree(), {u"a", u"x"})], Wide(root + "/a/x"));
            EXPECT_EQ(paths[ItemAt(Tree(), {u"c d"})], Wide(root + "/c d"));
        }
        Tree().DestroyWindow();
    }
}

// Compares the removals the hook reports with the words stored in the records, first for a
// collapse and then for four ways of losing the whole tree.
TEST_F(ShellTreeExOptionsTest, EveryDeletedItemIsRemovedOnceWithTheOwnersWord) {
    for (const char* folder : {"r/a/x", "r/a/y", "r/b"})
        MakeFixtureFolder(base + "/" + folder);
    const std::string root = base + "/r";
    // The owner's values, one per item; one item keeps the 0 it was made with.
    const auto storeWords = [this](std::map<HTREEITEM, DWORD_PTR>& words) {
        // Distinct values let a word reported for the wrong item be noticed. In tree order the
        // root gets 0, a 0x1000, x 0x1001, y 0x1002 and b 0x1003.
        DWORD_PTR next = 0x1000;
        for (const HTREEITEM item : AllItems(Tree())) {
            ShellItemInfo* record = Tree().ItemRecordOf(item);
            record->userWord = item == Tree().GetRootItem() ? 0 : next++;
            words[item] = record->userWord;
        }
    };
    const auto expectRemoved = [](const std::vector<RecordingTreeEx::Removed>& removed,
                                  const std::map<HTREEITEM, DWORD_PTR>& words) {
        // No item twice, no item unknown and the same number of items mean that exactly the
        // expected set was removed. A failed ASSERT leaves only this lambda, and the test goes on.
        std::set<HTREEITEM> seen;
        for (const RecordingTreeEx::Removed& entry : removed) {
            EXPECT_TRUE(seen.insert(entry.item).second) << "removed twice";
            ASSERT_EQ(words.count(entry.item), 1u);
            EXPECT_EQ(entry.userWord, words.at(entry.item));
        }
        EXPECT_EQ(seen.size(), words.size());
    };
    struct Case {
        const char* name;
        std::function<void()> removeAll;
    };
    // Declared outside the loop because it has to outlive the tree object, whose own log is gone
    // once the object is deleted.
    std::vector<RecordingTreeEx::Removed> removedByObject;
    const std::vector<Case> cases = {
        {"a change of root", [this] { TreeEx().SetRootFolderPath(nullptr); }},
        {"the tree's window destroyed", [this] { Tree().DestroyWindow(); }},
        {"the parent window destroyed", [this] { parent.DestroyWindow(); }},
        {"the tree object deleted",
         [&] {
             TreeEx().removedAfterwards = &removedByObject;
             tree.reset();
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The case that destroys the parent leaves no window for the next tree, so the parent is
        // created again when its handle is gone.
        if (!parent.windowHandle) {
            ASSERT_TRUE(parent.CreateEx(0, nullptr, u"Shell tree test", WS_OVERLAPPED, 0, 0, 300,
                                        300, nullptr, 0));
        }
        tree = std::make_unique<RecordingTreeEx>();
        TreeEx().SetRootFolderPath(Wide(root).c_str());
        ASSERT_TRUE(CreateTree(Tree()));
        const HTREEITEM a = ItemAt(Tree(), {u"a"});
        Tree().Expand(a, TVE_EXPAND);
        std::map<HTREEITEM, DWORD_PTR> words;
        storeWords(words);
        // The five are the root, a, x, y and b. Only a was expanded, and x and y came from that.
        ASSERT_EQ(words.size(), 5u);

        // A collapse deletes a's children first, each with its word.
        NotifyExpanding(Tree(), a, TVE_COLLAPSE);
        std::map<HTREEITEM, DWORD_PTR> children;
        for (const RecordingTreeEx::Removed& entry : TreeEx().removed)
            children[entry.item] = words[entry.item];
        EXPECT_EQ(children.size(), 2u);
        expectRemoved(TreeEx().removed, children);
        // Their removal is done with, so the root, a and b remain as the three items that
        // removeAll must still report.
        for (const auto& [item, word] : children)
            words.erase(item);
        // Without this the two children would be counted again among the items removed by the case
        // itself.
        TreeEx().removed.clear();

        const long recordsBefore = GlobalLiveBlocks();
        test.removeAll();
        // In the last case the tree pointer is null by now, so the removals are read from the
        // vector that was handed to the object beforehand.
        const std::vector<RecordingTreeEx::Removed>& removed =
            tree ? TreeEx().removed : removedByObject;
        expectRemoved(removed, words);
        // Only the change of root leaves a living tree. It frees the 3 old records and makes one
        // for each item of the new Desktop tree, so the new count is added back. The null test
        // must come first.
        if (tree && Tree().windowHandle)
            EXPECT_EQ(GlobalLiveBlocks(), recordsBefore - 3 + static_cast<long>(Tree().GetCount()));
        else
            EXPECT_EQ(GlobalLiveBlocks(), recordsBefore - 3);
    }
}

} // namespace
