/*
 * Sets up and takes down the surroundings of the shell tree tests, and holds the helpers that read
 * the tree. SetUp prepares folders and environment, then the shell manager, then the parent
 * window; the tree stays an object without a window until a test calls CreateTree. From then on
 * the parent logs selection changes and shell commands in vectors that the tests compare, and
 * RecordingTreeEx logs its hooks in the same way. TearDown undoes this in reverse and compares the
 * window count with the one taken at the start.
 */
#include "tests/shelltree/ShellTreeFixture.h"

#include <QTest>
#include <QWidget>

#include "platform/win/WindowWidgets.h"
#include "shell/ShellCommands.h"

const MessageTable* TreeParentWindow::GetMessageTable() const {
    static const MessageTable table = MessageTable::Of<TreeParentWindow>(
        CWnd::GetMessageTable(),
        OnNotify(TVN_SELCHANGEDW, kTreeId, &TreeParentWindow::OnSelectionChanged));
    return &table;
}

LRESULT TreeParentWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Returning here keeps this message from the base class; the others go on to it.
    if (message == AfterShellCommandMessage()) {
        afterCommands.push_back(wParam);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void TreeParentWindow::OnSelectionChanged(NMHDR* header, LRESULT* result) {
    selectionChanges.push_back(reinterpret_cast<NMTREEVIEWW*>(header)->itemNew.hItem);
    *result = 0;
}

void ShellTreeTest::SetUp() {
    NamespaceTest::SetUp();
    home = Fixture("home");
    desktop = home + "/Desktop";
    MakeFixtureFolder(desktop);
    MakeFixtureFolder(home + "/.config");
    SetEnvironment("HOME", home);
    SetEnvironment("XDG_CONFIG_HOME", home + "/.config");
    SetEnvironment("XDG_DATA_HOME", home + "/.local/share");
    // Counted before the parent window exists; taken later, the count would include the parent and
    // TearDown's comparison would fail.
    windowsAtStart = LiveWindowCount();
    manager = std::make_unique<CShellManager>();
    // On failure this leaves SetUp with `tree` still null. TearDown runs all the same, hence its
    // check of the parent's handle.
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"Shell tree test", WS_OVERLAPPED | WS_CAPTION, 0, 0,
                                420, 640, nullptr, 0));
    tree = std::make_unique<CShellTreeCtrl>();
}

void ShellTreeTest::TearDown() {
    // The normal order: the windows go first (each deletion frees its record), then the objects,
    // then the shell manager.
    if (parent.windowHandle)
        parent.DestroyWindow();
    tree.reset();
    manager.reset();
    EXPECT_EQ(LiveWindowCount(), windowsAtStart) << "a window outlived its test";
    NamespaceTest::TearDown();
}

// The parent window must exist already. Its message table names kTreeId alone, so a tree made with
// kTreeId + 1 adds nothing to `selectionChanges`.
BOOL ShellTreeTest::CreateTree(CShellTreeCtrl& made, UINT id) {
    const RECT rect{0, 0, 400, 600};
    return made.CreateEx(0, WC_TREEVIEWW, nullptr,
                         WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES |
                             TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                         rect, &parent, id);
}

void ShellTreeTest::ShowParentWindow() {
    parent.ShowWindow(SW_SHOW);
    QWidget* top = WidgetOfWindow(parent.windowHandle);
    ASSERT_TRUE(top);
    top->activateWindow();
    // A failed assertion ends this method, not the calling test.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
}

std::string ShellTreeTest::DesktopPath(const std::string& relative) const {
    const std::string path = desktop + "/" + relative;
    MakeFixtureFolder(path);
    return path;
}

void ShellTreeTest::MountVolume(const std::string& mountPoint) {
    MakeFixtureFolder(mountPoint);
    // The layout is that of Linux's mountinfo, whose fields are split at spaces; the mount point
    // is the fifth.
    SetMountInfo("50 22 8:65 / " + mountPoint + " rw - ext4 /dev/sde1 rw\n");
}

// Once the base destructor runs, the logs are gone and virtual calls no longer reach this class.
// The copy comes after DestroyWindow so that it includes the last deletions; its target must
// outlive the tree.
RecordingTreeEx::~RecordingTreeEx() {
    if (windowHandle && IsWindow(windowHandle))
        DestroyWindow();
    if (removedAfterwards)
        *removedAfterwards = removed;
}

void RecordingTreeEx::OnItemAdded(HTREEITEM item, const CString& path) {
    added.push_back({item, path.AsU16String()});
}

void RecordingTreeEx::OnItemRemoved(HTREEITEM item, DWORD_PTR userWord) {
    // The record is still there when the hook runs.
    EXPECT_EQ(ItemRecordOf(item)->userWord, userWord);
    removed.push_back({item, userWord});
}

HRESULT RecordingTreeEx::FillChildren(HTREEITEM parentItem, IShellFolder* folder,
                                      LPCITEMIDLIST parentAbsoluteList) {
    // Logged before the base class does the work, so a fill that fails counts too.
    fills.push_back(parentItem);
    return CShellTreeCtrlEx::FillChildren(parentItem, folder, parentAbsoluteList);
}

void ShellTreeExTest::SetUp() {
    ShellTreeTest::SetUp();
    // Replaces the plain tree, which has no window yet. TreeEx's cast relies on this type.
    tree = std::make_unique<RecordingTreeEx>();
}

std::vector<std::u16string> ChildTexts(CShellTreeCtrl& tree, HTREEITEM item) {
    std::vector<std::u16string> texts;
    for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child))
        texts.push_back(tree.GetItemText(child).AsU16String());
    return texts;
}

HTREEITEM ChildNamed(CShellTreeCtrl& tree, HTREEITEM item, const std::u16string& text) {
    for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child))
        if (tree.GetItemText(child).AsU16String() == text)
            return child;
    return nullptr;
}

// An empty list gives the root itself. {u"Computer", u"File System"} goes from the root to
// Computer, then to its child, which is found only if Computer has been filled.
HTREEITEM ItemAt(CShellTreeCtrl& tree, const std::vector<std::u16string>& texts) {
    HTREEITEM item = tree.GetRootItem();
    for (const std::u16string& text : texts) {
        if (!item)
            return nullptr;
        item = ChildNamed(tree, item, text);
    }
    return item;
}

bool IsExpanded(CShellTreeCtrl& tree, HTREEITEM item) {
    return (tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

void NotifyExpanding(CShellTreeCtrl& tree, HTREEITEM item, UINT action) {
    NMTREEVIEWW notification{};
    notification.hdr.hwndFrom = tree.windowHandle;
    notification.hdr.idFrom = static_cast<UINT_PTR>(tree.GetDlgCtrlID());
    notification.hdr.code = TVN_ITEMEXPANDINGW;
    notification.action = action;
    notification.itemNew.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    notification.itemNew.hItem = item;
    notification.itemNew.lParam = static_cast<LPARAM>(tree.GetItemData(item));
    // Sent synchronously, so the local struct lives long enough. The item itself is not expanded
    // here; the parent is merely told of it.
    SendMessageW(GetParent(tree.windowHandle), WM_NOTIFY, notification.hdr.idFrom,
                 reinterpret_cast<LPARAM>(&notification));
}
