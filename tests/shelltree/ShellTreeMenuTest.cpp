// The tree's right button, context-menu requests by mouse and keyboard, the shell's commands and
// the menu messages, with the menu answered by a test hook in the user's place.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

#include "platform/win/WindowWidgets.h"
#include "shell/ShellCommands.h"
#include "tests/shelltree/ShellTreeFixture.h"
#include "tests/support/FakeContextMenu.h"
#include "tests/support/MenuAnswer.h"
#include "tests/support/RecordingXdgOpen.h"

namespace {

using Texts = std::vector<std::u16string>;

// A tree whose top-level items' menus come from a fake handler.
class FakeMenuTree : public CShellTreeCtrl {
public:
    // The members of this class are gone before the base destructor runs, so the window is
    // destroyed here, while the fake folder and handler still exist for whatever the items hold of
    // them. The window may already have gone with its parent, hence the check with IsWindow.
    ~FakeMenuTree() override {
        if (windowHandle && IsWindow(windowHandle))
            DestroyWindow();
        // Gives back the reference taken in FillChildren, as the forwarding folder itself never
        // counts on its inner one. Null when the root was never filled.
        if (fakeFolder)
            fakeFolder->inner->Release();
    }
    HRESULT FillChildren(HTREEITEM parent, IShellFolder* folder, LPCITEMIDLIST list) override {
        // Only the root's children get the wrapper as their folder. It forwards BindToObject to
        // the real folder, so deeper levels are bound to real folders and keep their real menus.
        if (parent != GetRootItem())
            return CShellTreeCtrl::FillChildren(parent, folder, list);
        // Made at the first fill and kept: a later fill of the root reuses it, since items may
        // still refer to it.
        if (!fakeFolder) {
            folder->AddRef();
            fakeFolder = std::make_unique<FakeMenuFolder>(folder, fake);
        }
        return CShellTreeCtrl::FillChildren(parent, fakeFolder.get(), list);
    }
    // Declared before the folder, which keeps a C++ reference to it, and therefore destroyed after
    // it.
    FakeContextMenu fake;
    std::unique_ptr<FakeMenuFolder> fakeFolder;
};

// Each test creates its tree's window itself, because one test puts its own tree in the place of
// the fixture's. The view helpers below need the fixture's tree to have its window.
class ShellTreeMenuTest : public ShellTreeTest {
protected:
    void SetUp() override {
        ShellTreeTest::SetUp();
        alphaPath = DesktopPath("alpha");
        // Called only for its effect of making the folder.
        DesktopPath("beta");
        xdgOpen = std::make_unique<RecordingXdgOpen>();
    }
    void TearDown() override {
        xdgOpen.reset();
        ShellTreeTest::TearDown();
    }
    QWidget* View() { return WidgetOfWindow(Tree().windowHandle); }
    QWidget* Viewport() { return static_cast<QAbstractScrollArea*>(View())->viewport(); }
    // The middle of the item's label, in the viewport's coordinates.
    QPoint LabelPoint(HTREEITEM item) {
        RECT label{};
        // TRUE asks for the label's rectangle instead of the whole row's. A label from x 40 to 100
        // gives 70. The point then goes through screen coordinates, so the client area and the
        // viewport need not share an origin.
        EXPECT_TRUE(Tree().GetItemRect(item, &label, TRUE));
        POINT screen{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
        ClientToScreen(Tree().windowHandle, &screen);
        return Viewport()->mapFromGlobal(QPoint(screen.x, screen.y));
    }
    // Where a keyboard request places the menu: the left end of the row, one pixel below it.
    POINT BelowRow(CShellTreeCtrl& tree, HTREEITEM item) {
        RECT row{};
        EXPECT_TRUE(tree.GetItemRect(item, &row, FALSE));
        // A row whose bottom is 36 gives y 37 in client coordinates, before the conversion to the
        // screen.
        POINT point{row.left, row.bottom + 1};
        ClientToScreen(tree.windowHandle, &point);
        return point;
    }

    std::string alphaPath;
    std::unique_ptr<RecordingXdgOpen> xdgOpen;
};

TEST_F(ShellTreeMenuTest, ARightClickSelectsTheItemAndShowsItsMenuAtThePointer) {
    ASSERT_TRUE(CreateTree(Tree()));
    ShowParentWindow();
    const HTREEITEM beta = ItemAt(Tree(), {u"beta"});
    ASSERT_TRUE(beta);
    // Drops what creating and showing the tree may have logged, so that the list below can hold
    // just the click's own change.
    parent.selectionChanges.clear();
    MenuAnswer answer; // dismissed
    HTREEITEM selectedWhileOpen = nullptr;
    // Runs while the menu is open; reading the selection after the click could not tell whether it
    // came before the menu.
    answer.whileOpen = [&] { selectedWhileOpen = Tree().GetSelectedItem(); };
    const QPoint click = LabelPoint(beta);
    QTest::mouseClick(Viewport(), Qt::RightButton, {}, click);

    EXPECT_EQ(parent.selectionChanges, std::vector<HTREEITEM>{beta});
    EXPECT_EQ(selectedWhileOpen, beta) << "the parent saw the selection before the menu opened";
    ASSERT_EQ(answer.shown, 1);
    const QPoint global = Viewport()->mapToGlobal(click);
    EXPECT_EQ(answer.position.x, global.x());
    EXPECT_EQ(answer.position.y, global.y());
    EXPECT_EQ(answer.owner, Tree().windowHandle);
    EXPECT_EQ(answer.texts,
              (Texts{u"Open", u"", u"Copy Location", u"Move to Trash", u"", u"Properties"}));
    // Dismissed: nothing ran, nothing was sent.
    EXPECT_TRUE(xdgOpen->Calls().empty());
    EXPECT_TRUE(parent.afterCommands.empty());
    // A static member: a value left here would outlive this tree and reach the next test.
    EXPECT_EQ(CShellTreeCtrl::activeTreeContextMenu, nullptr);
}

TEST_F(ShellTreeMenuTest, ARightClickBelowTheLastItemRemovesTheSelectionAndShowsNoMenu) {
    ASSERT_TRUE(CreateTree(Tree()));
    ShowParentWindow();
    // Something must be selected first, or the null selection below would prove nothing.
    Tree().SelectItem(ItemAt(Tree(), {u"alpha"}));
    MenuAnswer answer;
    // Four pixels above the viewport's bottom edge, which relies on the few rows ending higher up.
    QTest::mouseClick(Viewport(), Qt::RightButton, {}, QPoint(20, Viewport()->height() - 4));
    EXPECT_EQ(Tree().GetSelectedItem(), nullptr);
    EXPECT_EQ(answer.shown, 0);
}

TEST_F(ShellTreeMenuTest, KeyboardRequestsPlaceTheMenuBelowTheSelectedRow) {
    ASSERT_TRUE(CreateTree(Tree()));
    ShowParentWindow();
    const HTREEITEM alpha = ItemAt(Tree(), {u"alpha"});
    Tree().SelectItem(alpha);
    Tree().SetFocus();
    MenuAnswer answer;
    // The rectangle is taken before the key press, as the place the menu has to match.
    const POINT expected = BelowRow(Tree(), alpha);
    QTest::keyClick(View(), Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_EQ(answer.shown, 1);
    EXPECT_EQ(answer.position.x, expected.x);
    EXPECT_EQ(answer.position.y, expected.y);
    QTest::keyClick(View(), Qt::Key_Menu);
    EXPECT_EQ(answer.shown, 2);

    // Nothing selected: no menu.
    Tree().SelectItem(nullptr);
    QTest::keyClick(View(), Qt::Key_Menu);
    EXPECT_EQ(answer.shown, 2);
}

TEST_F(ShellTreeMenuTest, TheRootsMenuIsTheDesktopsOwn) {
    ASSERT_TRUE(CreateTree(Tree()));
    ShowParentWindow();
    Tree().SelectItem(Tree().GetRootItem());
    Tree().SetFocus();
    MenuAnswer answer(u"Copy Location");
    // Emptied so that the path found afterwards can only come from the chosen command.
    QGuiApplication::clipboard()->clear();
    Tree().OpenItemContextMenu(POINT{-1, -1});
    ASSERT_EQ(answer.shown, 1);
    EXPECT_EQ(answer.texts, (Texts{u"Open", u"", u"Copy Location", u"", u"Properties"}));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdU16String(), Wide(desktop));
    EXPECT_EQ(parent.afterCommands, std::vector<WPARAM>{answer.chosen});
}

TEST_F(ShellTreeMenuTest, ACarriedOutCommandTellsTheParentAndGivesTheFocusBack) {
    ASSERT_TRUE(CreateTree(Tree()));
    ShowParentWindow();
    const HTREEITEM alpha = ItemAt(Tree(), {u"alpha"});
    Tree().SelectItem(alpha);
    Tree().SetFocus();
    MenuAnswer answer(u"Open");
    // The menu's loop may leave the focus anywhere.
    answer.whileOpen = [&] { ::SetFocus(parent.windowHandle); };

    Tree().OpenItemContextMenu(POINT{-1, -1});
    const auto calls = xdgOpen->WaitForCalls(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::vector<std::string>{alphaPath});
    EXPECT_EQ(answer.chosen, 1u);
    EXPECT_EQ(parent.afterCommands, std::vector<WPARAM>{1});
    EXPECT_EQ(GetFocus(), Tree().windowHandle);

    // A command the shell fails to carry out sends nothing; the focus still comes back.
    xdgOpen->SetStartable(false);
    Tree().OpenItemContextMenu(POINT{-1, -1});
    xdgOpen->SetStartable(true);
    EXPECT_EQ(xdgOpen->Calls().size(), 1u) << "nothing started";
    EXPECT_EQ(parent.afterCommands, std::vector<WPARAM>{1});
    EXPECT_EQ(GetFocus(), Tree().windowHandle);
    // The wait cursor has to be balanced after the failed command as well as after the successful
    // one.
    EXPECT_EQ(WaitCursorDepth(), 0);
}

TEST_F(ShellTreeMenuTest, ARequestWhileATreesMenuIsOpenIsIgnored) {
    ASSERT_TRUE(CreateTree(Tree()));
    CShellTreeCtrl second;
    ASSERT_TRUE(CreateTree(second, kTreeId + 1));
    ShowParentWindow();
    Tree().SelectItem(ItemAt(Tree(), {u"alpha"}));
    second.SelectItem(ItemAt(second, {u"beta"}));
    MenuAnswer answer;
    answer.whileOpen = [&] {
        // The hook runs for every menu, so the guard limits the nested requests to the first one.
        // They cover both routes: a message to the other tree and a direct call on the same tree.
        if (answer.shown == 1) {
            ::SendMessageW(second.windowHandle, WM_CONTEXTMENU,
                           reinterpret_cast<WPARAM>(second.windowHandle), MAKELPARAM(-1, -1));
            Tree().OpenItemContextMenu(POINT{-1, -1});
        }
    };
    Tree().OpenItemContextMenu(POINT{-1, -1});
    EXPECT_EQ(answer.shown, 1);
    // Once it is closed, the other tree has its menu.
    ::SendMessageW(second.windowHandle, WM_CONTEXTMENU,
                   reinterpret_cast<WPARAM>(second.windowHandle), MAKELPARAM(-1, -1));
    EXPECT_EQ(answer.shown, 2);
    EXPECT_EQ(answer.owner, second.windowHandle);
    // The tree is a local object, so its window is destroyed while the object still exists.
    second.DestroyWindow();
}

TEST_F(ShellTreeMenuTest, MenuMessagesReachTheShellOnlyWhileItsMenuIsOpen) {
    auto fakeTree = std::make_unique<FakeMenuTree>();
    FakeMenuTree& fakeMenuTree = *fakeTree;
    ASSERT_TRUE(CreateTree(fakeMenuTree));
    ShowParentWindow();
    fakeMenuTree.SelectItem(ItemAt(fakeMenuTree, {u"alpha"}));
    const HWND window = fakeMenuTree.windowHandle;
    // The zero parameters suffice because the fake handler only counts messages and never reads
    // them.
    const auto sendMenuMessages = [&] {
        for (UINT message : {WM_INITMENUPOPUP, WM_DRAWITEM, WM_MEASUREITEM})
            ::SendMessageW(window, message, 0, 0);
    };
    MenuAnswer answer(u"Fake Other");
    answer.whileOpen = sendMenuMessages;
    fakeMenuTree.OpenItemContextMenu(POINT{-1, -1});
    FakeContextMenu& fake = fakeMenuTree.fake;
    // The menu's own WM_INITMENUPOPUP and the three sent while it was open.
    EXPECT_EQ(fake.menuMessages,
              (std::map<UINT, int>{{WM_INITMENUPOPUP, 2}, {WM_DRAWITEM, 1}, {WM_MEASUREITEM, 1}}));
    sendMenuMessages();
    EXPECT_EQ(fake.menuMessages[WM_DRAWITEM], 1) << "no menu open: the tree handles them itself";
    // The handler is given an offset, the parent a command id. Ids start at 1 here, so "Fake
    // Other", inserted at first + 1, has id 2 and offset 2 - 1 = 1.
    EXPECT_EQ(fake.invoked, std::vector<UINT>{1});
    EXPECT_EQ(fake.invokeOwners, std::vector<HWND>{parent.windowHandle});
    // The handler was asked for once so far, on behalf of the parent window and not the tree.
    EXPECT_EQ(fakeMenuTree.fakeFolder->owners, std::vector<HWND>{parent.windowHandle});
    EXPECT_EQ(parent.afterCommands, std::vector<WPARAM>{2});

    // A failing command: nothing is sent. A dismissed menu runs nothing.
    fake.invokeResult = E_FAIL;
    fakeMenuTree.OpenItemContextMenu(POINT{-1, -1});
    // The fake records the call before it returns the failure, so this count grows to 2 while the
    // parent's log keeps its single entry.
    EXPECT_EQ(fake.invoked.size(), 2u);
    // With no choice left, the next menu is dismissed.
    answer.choice.clear();
    fakeMenuTree.OpenItemContextMenu(POINT{-1, -1});
    EXPECT_EQ(fake.invoked.size(), 2u);
    EXPECT_EQ(parent.afterCommands, std::vector<WPARAM>{2});
    // The count starts at 0 and is unsigned: a missing release leaves it above 0, and one too many
    // wraps it to a huge value, so either fails here.
    EXPECT_EQ(fake.references, 0u) << "every reference to the handler was given back";
    // The parent goes first and takes the tree's window with it while the tree object is still
    // there to handle that; the tree's destructor then finds no window to destroy.
    parent.DestroyWindow();
    fakeTree.reset();
}

} // namespace
