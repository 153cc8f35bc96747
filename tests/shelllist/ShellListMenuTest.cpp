// Opening rows (double click, Enter), the shell's context menu for the selected rows by mouse
// and keyboard, the menu messages, and ShowParentFolder, with every menu answered by a test
// hook in the user's place and xdg-open replaced by a recording stand-in.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include "platform/win/WindowWidgets.h"
#include "tests/shelllist/ShellListFixture.h"
#include "tests/support/FakeContextMenu.h"
#include "tests/support/MenuAnswer.h"
#include "tests/support/RecordingXdgOpen.h"

namespace {

using Texts = std::vector<std::u16string>;

// Fixture for the menu tests: the inherited list shows a folder of four text files plus the
// subfolder sub, five rows in all. Input goes through the Qt view or as window messages to the
// list. Results are read from the rows, the parent's counters, the clipboard and the recorded
// xdg-open calls.
class ShellListMenuTest : public ShellListTest {
protected:
    void SetUp() override {
        ShellListTest::SetUp();
        folder = Fixture("rows");
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
            WriteFixtureFile(folder + "/" + name, name);
        WriteFixtureFile(folder + "/sub/inner.txt", "inner");
        ASSERT_EQ(Show(*list, folder), S_OK);
        xdgOpen = std::make_unique<RecordingXdgOpen>();
        parent.ShowWindow(SW_SHOW);
        QWidget* top = WidgetOfWindow(parent.windowHandle);
        // A fatal failure in SetUp makes gtest skip the test body, so no test sends input to a
        // window that never appeared.
        ASSERT_TRUE(top);
        top->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
        list->SetFocus();
        // The Show above already counted as a folder change; zeroing here lets tests compare
        // against absolute numbers.
        parent.folderChanges = 0;
    }
    void TearDown() override {
        // gtest calls TearDown even when SetUp stopped at an ASSERT. xdgOpen may then still be
        // null, and reset does nothing.
        xdgOpen.reset();
        ShellListTest::TearDown();
    }
    QAbstractItemView* View() {
        return dynamic_cast<QAbstractItemView*>(WidgetOfWindow(list->windowHandle));
    }
    // Gives a point inside the row's label, in the viewport coordinates QTest expects. The
    // rectangle is relative to the list window, whose origin need not be the viewport's, so the
    // point goes through screen coordinates.
    QPoint RowPoint(const std::u16string& name) {
        RECT bounds{};
        EXPECT_TRUE(list->GetItemRect(RowOf(*list, name), &bounds, LVIR_LABEL));
        POINT screen{bounds.left + 8, (bounds.top + bounds.bottom) / 2};
        ClientToScreen(list->windowHandle, &screen);
        return View()->viewport()->mapFromGlobal(QPoint(screen.x, screen.y));
    }
    // Makes the selection exactly `names`. Index -1 addresses every row, so old selection and
    // focus are cleared first. With `focused` left empty no row has the focus, and with no names
    // nothing is selected.
    void Select(const std::vector<std::u16string>& names, const std::u16string& focused = {}) {
        list->SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        for (const std::u16string& name : names)
            list->SetItemState(RowOf(*list, name), LVIS_SELECTED, LVIS_SELECTED);
        if (!focused.empty())
            list->SetItemState(RowOf(*list, focused), LVIS_FOCUSED, LVIS_FOCUSED);
    }
    std::u16string ClipboardText() { return QGuiApplication::clipboard()->text().toStdU16String(); }
    std::u16string PathOf(const char* name) { return Wide(folder + "/" + name); }

    std::string folder;
    std::unique_ptr<RecordingXdgOpen> xdgOpen;
};

TEST_F(ShellListMenuTest, DoubleClickAndEnterShowAFolderInTheListItself) {
    MenuAnswer answer;
    Select({u"sub"}, u"sub");
    QTest::mouseDClick(View()->viewport(), Qt::LeftButton, {}, RowPoint(u"sub"));
    EXPECT_EQ(ColumnTexts(*list, 0), Texts{u"inner.txt"});
    EXPECT_EQ(parent.folderChanges, 1);

    ASSERT_EQ(Show(*list, folder), S_OK);
    Select({u"sub"}, u"sub");
    QTest::keyClick(View(), Qt::Key_Return);
    EXPECT_EQ(ColumnTexts(*list, 0), Texts{u"inner.txt"});
    // One change from the double click, one from the Show that went back, one from Enter.
    EXPECT_EQ(parent.folderChanges, 3);
    EXPECT_TRUE(xdgOpen->Calls().empty()) << "no shell command for a folder";
    EXPECT_TRUE(parent.afterCommands.empty());
    EXPECT_EQ(answer.shown, 0);
}

TEST_F(ShellListMenuTest, DoubleClickOnAFileRunsItsDefaultCommand) {
    Select({u"b.txt"}, u"b.txt");
    QTest::mouseDClick(View()->viewport(), Qt::LeftButton, {}, RowPoint(u"b.txt"));
    const auto calls = xdgOpen->WaitForCalls(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::vector<std::string>{folder + "/b.txt"});
    EXPECT_EQ(parent.afterCommands, std::vector<WPARAM>{1}) << "Open is the first command";

    // b.txt still has the focus, so Enter asks for the same command again, this time with a
    // program that can't start. Both the call count and the parent's messages must stay as they
    // were.
    xdgOpen->SetStartable(false);
    QTest::keyClick(View(), Qt::Key_Return);
    xdgOpen->SetStartable(true);
    EXPECT_EQ(xdgOpen->Calls().size(), 1u) << "nothing started";
    EXPECT_EQ(parent.afterCommands, std::vector<WPARAM>{1}) << "a failed command is not told";
    EXPECT_EQ(parent.folderChanges, 0);
}

TEST_F(ShellListMenuTest, EnterWithoutAFocusedRowDoesNothing) {
    Select({});
    QTest::keyClick(View(), Qt::Key_Return);
    EXPECT_TRUE(xdgOpen->Calls().empty());
    EXPECT_EQ(parent.folderChanges, 0);
    // Still the four files and sub, so the list has not moved to another folder.
    EXPECT_EQ(list->GetItemCount(), 5);
}

TEST_F(ShellListMenuTest, ARightClickBelowTheRowsShowsNoMenu) {
    MenuAnswer answer;
    // Four pixels above the viewport's bottom edge; this relies on the five rows not filling the
    // list's height.
    QTest::mouseClick(View()->viewport(), Qt::RightButton, {},
                      QPoint(20, View()->viewport()->height() - 4));
    EXPECT_EQ(answer.shown, 0);
}

TEST_F(ShellListMenuTest, ShiftF10ShowsOneMenuForTheSelectedRowsBelowTheLastOne) {
    Select({u"a.txt", u"b.txt", u"d.txt"}, u"a.txt");
    MenuAnswer answer(u"Copy Location");
    RECT bounds{};
    ASSERT_TRUE(list->GetItemRect(RowOf(*list, u"d.txt"), &bounds, LVIR_BOUNDS));
    // The expected position is the left edge of d.txt, the lowest selected row, one pixel below
    // its bottom. It is converted to screen coordinates because the menu's position is given in
    // them.
    POINT below{bounds.left, bounds.bottom + 1};
    ClientToScreen(list->windowHandle, &below);
    QTest::keyClick(View(), Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_EQ(answer.shown, 1);
    EXPECT_EQ(answer.position.x, below.x);
    EXPECT_EQ(answer.position.y, below.y);
    EXPECT_EQ(answer.owner, list->windowHandle);
    EXPECT_EQ(ClipboardText(), PathOf("a.txt") + u"\n" + PathOf("b.txt") + u"\n" + PathOf("d.txt"));
    EXPECT_EQ(parent.afterCommands, std::vector<WPARAM>{answer.chosen});

    // Nothing selected: no menu.
    Select({});
    QTest::keyClick(View(), Qt::Key_Menu);
    EXPECT_EQ(answer.shown, 1);
}

TEST_F(ShellListMenuTest, TheRowUnderThePointerComesFirst) {
    Select({u"a.txt", u"c.txt", u"d.txt"}, u"a.txt");
    MenuAnswer answer(u"Copy Location");
    // The focus is on a.txt and c.txt is in the middle of the selection, so only the pointer can
    // put c.txt first. The other rows follow in list order: c, a, d.
    QTest::mouseClick(View()->viewport(), Qt::RightButton, {}, RowPoint(u"c.txt"));
    ASSERT_EQ(answer.shown, 1);
    EXPECT_EQ(ClipboardText(), PathOf("c.txt") + u"\n" + PathOf("a.txt") + u"\n" + PathOf("d.txt"));

    // A row outside the selection: the click selects it, and the menu is its own.
    QTest::mouseClick(View()->viewport(), Qt::RightButton, {}, RowPoint(u"b.txt"));
    ASSERT_EQ(answer.shown, 2);
    EXPECT_EQ(ClipboardText(), PathOf("b.txt"));
    EXPECT_EQ(list->GetSelectedCount(), 1u);
}

TEST_F(ShellListMenuTest, TheDefaultCommandOfOneFolderShowsItAndOfOneFileRunsIt) {
    MenuAnswer answer(u"(default)");
    Select({u"sub"}, u"sub");
    // Coordinates of -1, -1 are how Windows marks a context menu asked for by keyboard, so the
    // selection alone decides the rows.
    list->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list->windowHandle),
                      MAKELPARAM(-1, -1));
    ASSERT_EQ(answer.shown, 1);
    EXPECT_EQ(ColumnTexts(*list, 0), Texts{u"inner.txt"});
    EXPECT_EQ(parent.folderChanges, 1);
    EXPECT_TRUE(xdgOpen->Calls().empty());
    EXPECT_TRUE(parent.afterCommands.empty());

    ASSERT_EQ(Show(*list, folder), S_OK);
    Select({u"c.txt"}, u"c.txt");
    list->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list->windowHandle),
                      MAKELPARAM(-1, -1));
    const auto calls = xdgOpen->WaitForCalls(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::vector<std::string>{folder + "/c.txt"});
    EXPECT_EQ(parent.afterCommands, std::vector<WPARAM>{1});

    // Dismissed: nothing runs, nothing is sent.
    answer.choice.clear();
    list->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list->windowHandle),
                      MAKELPARAM(-1, -1));
    EXPECT_EQ(xdgOpen->Calls().size(), 1u);
    EXPECT_EQ(parent.afterCommands.size(), 1u);
}

TEST_F(ShellListMenuTest, ARequestWhileAnotherListsMenuIsOpenIsIgnored) {
    std::unique_ptr<TestShellList> second = MakeList(LVS_REPORT);
    ASSERT_TRUE(second);
    ASSERT_EQ(Show(*second, folder), S_OK);
    // The second list needs a selected row, otherwise its request would show no menu for that
    // reason alone and the test would prove nothing.
    second->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    Select({u"a.txt"});
    MenuAnswer answer;
    answer.whileOpen = [&] {
        // Limits the nested request to the first menu; the second list's own menu, opened later,
        // sends none.
        if (answer.shown == 1)
            second->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(second->windowHandle),
                                MAKELPARAM(-1, -1));
    };
    list->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list->windowHandle),
                      MAKELPARAM(-1, -1));
    EXPECT_EQ(answer.shown, 1);
    // This pointer is shared by all lists. It must be null again once the menu closes, or the
    // second list's request below would be ignored too.
    EXPECT_EQ(CShellListCtrl::activeContextMenu, nullptr);
    second->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(second->windowHandle),
                        MAKELPARAM(-1, -1));
    EXPECT_EQ(answer.shown, 2);
    EXPECT_EQ(answer.owner, second->windowHandle);
}

TEST_F(ShellListMenuTest, MenuMessagesReachTheShellOnlyWhileItsMenuIsOpen) {
    FakeContextMenu fake;
    IShellFolder* real = list->currentFolder;
    FakeMenuFolder fakeFolder(real, fake);
    // The list now points at an object on this test's stack, so the real folder must be put back
    // before the end. Keep the checks in between as EXPECT: an ASSERT would return early and skip
    // that.
    list->currentFolder = &fakeFolder;
    Select({u"a.txt", u"b.txt"});
    const auto sendMenuMessages = [&] {
        for (UINT message : {WM_INITMENUPOPUP, WM_DRAWITEM, WM_MEASUREITEM})
            list->SendMessage(message, 0, 0);
    };
    MenuAnswer answer(u"Fake Other");
    answer.whileOpen = sendMenuMessages;
    list->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list->windowHandle),
                      MAKELPARAM(-1, -1));
    // Opening a popup sends WM_INITMENUPOPUP by itself, and the hook adds one more, hence 2. The
    // other two messages come only from the hook.
    EXPECT_EQ(fake.menuMessages,
              (std::map<UINT, int>{{WM_INITMENUPOPUP, 2}, {WM_DRAWITEM, 1}, {WM_MEASUREITEM, 1}}));
    sendMenuMessages();
    EXPECT_EQ(fake.menuMessages[WM_MEASUREITEM], 1);
    // One request for a menu, covering the two selected rows.
    EXPECT_EQ(fakeFolder.counts, std::vector<UINT>{2});
    EXPECT_EQ(fakeFolder.owners, std::vector<HWND>{list->windowHandle});
    // The handler receives a zero-based command offset while the parent is told the menu id, which
    // starts at 1: the second command is 1 here and 2 below.
    EXPECT_EQ(fake.invoked, std::vector<UINT>{1});
    EXPECT_EQ(fake.invokeOwners, std::vector<HWND>{parent.windowHandle});
    EXPECT_EQ(parent.afterCommands, std::vector<WPARAM>{2});

    // A handler without IContextMenu2 gets no menu.
    fake.offersMenu2 = false;
    list->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list->windowHandle),
                      MAKELPARAM(-1, -1));
    EXPECT_EQ(answer.shown, 1);
    // Every reference taken on the handler has been released, also on the path that showed no
    // menu.
    EXPECT_EQ(fake.references, 0u);
    list->currentFolder = real;
}

TEST_F(ShellListMenuTest, ShowParentFolderGoesOneLevelUpAndStopsAtTheDesktop) {
    // The folder's parent lists the folder itself.
    ASSERT_EQ(list->ShowParentFolder(), S_OK);
    // The text after the last slash is the folder's own name, which must now be a row.
    EXPECT_GE(RowOf(*list, Wide(folder.substr(folder.rfind('/') + 1))), 0);
    EXPECT_EQ(parent.folderChanges, 1);

    // From a folder directly under the Desktop (Home) to the Desktop, and no further.
    ASSERT_EQ(list->ShowFolderPath(u"~"), S_OK);
    ASSERT_EQ(list->ShowParentFolder(), S_OK);
    EXPECT_GE(RowOf(*list, u"Computer"), 0);
    EXPECT_GE(RowOf(*list, u"Trash"), 0);
    // Rows and change count are saved so that the failing call can be shown to leave the list
    // alone and send the parent nothing.
    const Texts desktopRows = ColumnTexts(*list, 0);
    const int changes = parent.folderChanges;
    EXPECT_EQ(list->ShowParentFolder(), E_FAIL);
    EXPECT_EQ(ColumnTexts(*list, 0), desktopRows);
    EXPECT_EQ(parent.folderChanges, changes);
}

} // namespace
