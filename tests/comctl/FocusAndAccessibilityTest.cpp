// How the controls show the keyboard focus and their selection, and what a screen reader learns
// of them: roles, names and states through Qt's accessibility interfaces.

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTreeView>

#include "platform/comctl/CommonControls.h"
#include "platform/comctl/ViewRecords.h"
#include "tests/win/WindowTestSupport.h"

namespace {

// Creates native controls under one top-level window, drives them with window messages and focus
// calls, and checks the Qt widget behind each handle: its picture, its palette and its
// accessibility interface. SetUp makes the parent first, since each control is created as its
// child. The tests then add rows or items and call ShowAndActivate before reading anything that
// depends on the focus or on an active window.
class FocusAndAccessibilityTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        top = MakeTopLevel(WS_OVERLAPPED | WS_CAPTION, 500, 400);
    }
    HWND Control(LPCWSTR className, LPCWSTR text, int id, DWORD style, int y, int height = 24) {
        return MakeControl(top, className, text, id, style | WS_VISIBLE, 10, y, 200, height);
    }
    // Pending events run first, so that a repaint queued by the last focus change is in the
    // picture. The widget renders itself into it, so windows lying on top do not matter.
    static QImage Look(HWND control) {
        QApplication::processEvents();
        return WidgetOfWindow(control)->grab().toImage();
    }
    // Appends: the current row count serves as the new index, so the first call inserts at 0 and
    // the second at 1.
    static void AddListRow(HWND list, const char16_t* text) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        item.pszText = const_cast<LPWSTR>(text);
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    static void AddColumn(HWND list) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = 150;
        column.pszText = const_cast<LPWSTR>(u"Name");
        SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    }
    static HTREEITEM AddTreeItem(HWND tree, const char16_t* text) {
        TVINSERTSTRUCTW insert{};
        insert.hParent = TVI_ROOT;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        insert.item.pszText = const_cast<LPWSTR>(text);
        return reinterpret_cast<HTREEITEM>(
            SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    }
    // stateMask names the bits to change and state gives their new values; bits outside the mask
    // keep theirs, and other rows are not addressed.
    static void SelectListRow(HWND list, int row) {
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
    }
    // Reads the highlight from the colour group that fits the window's activation. Moving the
    // focus between controls of one window leaves that window active, so a different answer then
    // comes from the view's own palette.
    static QColor SelectionBack(HWND view) {
        const QWidget* widget = WidgetOfWindow(view);
        return widget->palette().color(widget->isActiveWindow() ? QPalette::Active
                                                                : QPalette::Inactive,
                                       QPalette::Highlight);
    }

    HWND top = nullptr;
};

TEST_F(FocusAndAccessibilityTest, EveryTabStopLooksDifferentWithTheFocus) {
    // The tree and list classes must be registered before a window of either can be created; the
    // structure's first field carries its own size.
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    const HWND elsewhere = Control(u"Button", u"Elsewhere", 1, BS_PUSHBUTTON | WS_TABSTOP, 10);
    const HWND push = Control(u"Button", u"Push", 2, BS_PUSHBUTTON | WS_TABSTOP, 40);
    const HWND radio =
        Control(u"Button", u"Radio", 3, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 70);
    const HWND edit = Control(u"Edit", u"", 4, WS_BORDER | ES_READONLY | WS_TABSTOP, 100);
    const HWND tree = Control(WC_TREEVIEWW, u"", 5, WS_BORDER | WS_TABSTOP, 130, 80);
    const HWND list = Control(WC_LISTVIEWW, u"", 6, WS_BORDER | WS_TABSTOP | LVS_REPORT, 220, 80);
    // The tree gets an item, while the list stays without rows or columns: even an empty list has
    // to look different with the focus.
    AddTreeItem(tree, u"item");
    ShowAndActivate(top);
    for (HWND control : {push, radio, edit, tree, list}) {
        SCOPED_TRACE(GetDlgCtrlID(control));
        // The reference picture is taken with the focus on a control outside the loop, so it shows
        // this control unfocused whichever one had the focus before.
        SetFocus(elsewhere);
        const QImage without = Look(control);
        SetFocus(control);
        // Without the focus on the widget the comparison of pictures would prove nothing, so the
        // test stops here.
        ASSERT_TRUE(WidgetOfWindow(control)->hasFocus());
        EXPECT_NE(Look(control), without);
        // The look does not hang on how the focus came: an activation keeps it.
        SetFocus(elsewhere);
        SetActiveWindow(top);
        SetFocus(control);
        EXPECT_NE(Look(control), without);
    }
}

TEST_F(FocusAndAccessibilityTest, SelectionsShowAsTheShowSelectionAlwaysStyleSays) {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    const HWND elsewhere = Control(u"Button", u"Elsewhere", 1, BS_PUSHBUTTON | WS_TABSTOP, 10);
    // Each class has its own bit for showing the selection always, so the bit travels with the
    // class name.
    struct Case {
        LPCWSTR className;
        DWORD showAlways;
    };
    int id = 10;
    for (const Case& test : {Case{WC_TREEVIEWW, TVS_SHOWSELALWAYS},
                             Case{WC_LISTVIEWW, LVS_SHOWSELALWAYS}}) {
        const HWND plain = Control(test.className, u"", id++, WS_TABSTOP | LVS_REPORT, 40, 80);
        const HWND always = Control(test.className, u"", id++,
                                    WS_TABSTOP | LVS_REPORT | test.showAlways, 130, 80);
        ShowAndActivate(top);
        // This is the application's palette for the widget's class, not the widget's own, which
        // changes with the focus and could not serve as the reference.
        const QPalette standard = QApplication::palette(WidgetOfWindow(plain));
        const QColor highlight = standard.color(QPalette::Active, QPalette::Highlight);
        const QColor base = standard.color(QPalette::Active, QPalette::Base);
        for (HWND view : {plain, always}) {
            SetFocus(view);
            EXPECT_EQ(SelectionBack(view), highlight) << "a focused view shows its selection";
        }
        SetFocus(elsewhere);
        // A highlight equal to the base colour makes a selected row blend into the background.
        EXPECT_EQ(SelectionBack(plain), base) << "no selection shows without the focus";
        EXPECT_NE(SelectionBack(always), base);
        EXPECT_NE(SelectionBack(always), highlight) << "inactive colours without the focus";
        // The style may change while the window lives.
        SetWindowLongPtrW(plain, GWL_STYLE, GetWindowLongPtrW(plain, GWL_STYLE) | test.showAlways);
        EXPECT_EQ(SelectionBack(plain), SelectionBack(always));
        // The next round puts its pair at the same places, so this pair goes first.
        DestroyWindow(plain);
        DestroyWindow(always);
    }
}

TEST_F(FocusAndAccessibilityTest, AScreenReaderFindsRolesNamesAndStates) {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    // The ampersand marks a keyboard mnemonic and must not be read out: "&Add Files" is expected
    // as "Add Files" and "Cus&tom" as "Custom".
    const HWND push = Control(u"Button", u"&Add Files", 1, BS_PUSHBUTTON | WS_TABSTOP, 10);
    // WS_GROUP on the first radio button only puts the second into the same group, so checking one
    // clears the other.
    const HWND first = Control(u"Button", u"Default", 2, BS_AUTORADIOBUTTON | WS_GROUP, 40);
    const HWND second = Control(u"Button", u"Cus&tom", 3, BS_AUTORADIOBUTTON, 70);
    const HWND tree = Control(WC_TREEVIEWW, u"Folders", 4, WS_BORDER | WS_TABSTOP, 100, 80);
    const HWND list =
        Control(WC_LISTVIEWW, u"Other Files", 5, WS_BORDER | WS_TABSTOP | LVS_REPORT, 190, 80);
    AddColumn(list);
    AddListRow(list, u"a.txt");
    AddListRow(list, u"b.txt");
    SendMessageW(first, BM_SETCHECK, BST_CHECKED, 0);
    ShowAndActivate(top);

    struct Expected {
        HWND control;
        QAccessible::Role role;
        const char* name;
    };
    for (const Expected& expected : {Expected{push, QAccessible::Button, "Add Files"},
                                     Expected{first, QAccessible::RadioButton, "Default"},
                                     Expected{second, QAccessible::RadioButton, "Custom"},
                                     Expected{tree, QAccessible::Tree, "Folders"},
                                     Expected{list, QAccessible::List, "Other Files"}}) {
        // Qt keeps and owns the interface, so the test does not delete it.
        QAccessibleInterface* reader =
            QAccessible::queryAccessibleInterface(WidgetOfWindow(expected.control));
        ASSERT_TRUE(reader) << expected.name;
        EXPECT_EQ(reader->role(), expected.role) << expected.name;
        EXPECT_EQ(reader->text(QAccessible::Name), QString::fromUtf8(expected.name));
    }
    auto* radio = QAccessible::queryAccessibleInterface(WidgetOfWindow(second));
    EXPECT_TRUE(radio->state().checkable);
    EXPECT_FALSE(radio->state().checked);
    // The press goes through the accessibility action instead of a click, and must reach the state
    // that window messages report, including the clearing of the first button.
    radio->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(SendMessageW(second, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(first, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_TRUE(radio->state().checked);

    // The name has to follow the window text, not stay as it was when first read above.
    SetWindowTextW(tree, u"Root Folders");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(WidgetOfWindow(tree))->text(QAccessible::Name),
              QStringLiteral("Root Folders"));

    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(WidgetOfWindow(list));
    // The list was created without LVS_SINGLESEL, so it takes several selected rows.
    EXPECT_TRUE(rows->state().multiSelectable);
    // Only rows count as children: the header and the column add none to the two.
    ASSERT_EQ(rows->childCount(), 2);
    SetFocus(list);
    SelectListRow(list, 1);
    QAccessibleInterface* row = rows->child(1);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->role(), QAccessible::ListItem);
    EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("b.txt"));
    EXPECT_TRUE(row->state().selected);
    EXPECT_FALSE(rows->child(0)->state().selected);
    // Index, parent and focus must lead back to the same objects. The pointers themselves are
    // compared, so the list has to hand out one interface per row and not a new one for each
    // question.
    EXPECT_EQ(rows->indexOfChild(row), 1);
    EXPECT_EQ(row->parent(), rows);
    EXPECT_EQ(rows->focusChild(), row);
    // A deleted row's interface is dropped rather than left naming another row.
    SendMessageW(list, LVM_DELETEITEM, 0, 0);
    QApplication::processEvents();
    // With row 0 gone, "b.txt" moves from index 1 to 0. It is asked for again, because the
    // interface held in row may no longer exist.
    EXPECT_EQ(rows->childCount(), 1);
    EXPECT_EQ(rows->child(0)->text(QAccessible::Name), QStringLiteral("b.txt"));
}

} // namespace
