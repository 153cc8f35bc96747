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

// Each test creates controls under one top-level window, drives them with window messages as an
// application would, and reads the outcome back from the Qt widget behind each handle: its
// rendered image, its palette or its accessibility interface. SetUp makes that parent window
// first, because Control places its child windows in it. The static helpers pack the message
// records, so a test body reads as a list of steps. The window classes must be registered before a
// tree or list is created, and the window must be shown and activated before the focus is tested.
class FocusAndAccessibilityTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // WS_VISIBLE is not passed here: the tests call ShowAndActivate once their controls exist.
        top = MakeTopLevel(WS_OVERLAPPED | WS_CAPTION, 500, 400);
    }
    // The left edge and width are fixed, so callers keep controls apart by y and height alone: a
    // tree at 130 with height 80 ends at 210, clear of a list at 220.
    HWND Control(LPCWSTR className, LPCWSTR text, int id, DWORD style, int y, int height = 24) {
        return MakeControl(top, className, text, id, style | WS_VISIBLE, 10, y, 200, height);
    }
    // Pending events run first, so that a queued focus change or repaint is in the picture. The
    // widget is rendered by itself, so windows lying over it do not matter.
    static QImage Look(HWND control) {
        QApplication::processEvents();
        return WidgetOfWindow(control)->grab().toImage();
    }
    static void AddListRow(HWND list, const char16_t* text) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        // The current count is the index after the last row, so the row is appended: with two rows
        // present the new one gets index 2.
        item.iItem = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        item.pszText = const_cast<LPWSTR>(text);
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    static void AddColumn(HWND list, int index = 0, const char16_t* title = u"Name",
                          int width = 150) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = width;
        column.pszText = const_cast<LPWSTR>(title);
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&column));
    }
    // LVM_SETITEMTEXTW takes the row from wParam and only the sub-item and text from the record,
    // which is why no mask is set. The row must exist already.
    static void SetListCell(HWND list, int row, int column, const char16_t* text) {
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = const_cast<LPWSTR>(text);
        SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item));
    }
    // The header's sort arrow on a column, as a sortable list sets it.
    static void SetSortMark(HWND list, int column, int mark) {
        // The header is a window of its own inside the list, and the arrow is part of its item's
        // format, so the message goes there and not to the list.
        const auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        // The format is written whole, so HDF_STRING has to be given again for the title to stay a
        // text. A mark of 0 takes the arrow away.
        item.fmt = HDF_STRING | mark;
        SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(column),
                     reinterpret_cast<LPARAM>(&item));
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
    static void SelectListRow(HWND list, int row) {
        LVITEMW state{};
        // The mask names the bits to write, here both. Other rows are not addressed, so a row
        // selected earlier is not deselected by this message.
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
    }
    // The colour group follows the window's activation, not the view's focus. When the focus only
    // moves to a button in the same active window, a different answer must come from the palette
    // the view itself carries.
    static QColor SelectionBack(HWND view) {
        const QWidget* widget = WidgetOfWindow(view);
        return widget->palette().color(
            widget->isActiveWindow() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
    }

    HWND top = nullptr;
};

TEST_F(FocusAndAccessibilityTest, EveryTabStopLooksDifferentWithTheFocus) {
    // Registers the tree and list classes; creating those controls needs them.
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    // Takes the focus away from the control under test, so that its unfocused look can be
    // captured.
    const HWND elsewhere = Control(u"Button", u"Elsewhere", 1, BS_PUSHBUTTON | WS_TABSTOP, 10);
    const HWND push = Control(u"Button", u"Push", 2, BS_PUSHBUTTON | WS_TABSTOP, 40);
    const HWND radio =
        Control(u"Button", u"Radio", 3, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 70);
    const HWND edit = Control(u"Edit", u"", 4, WS_BORDER | ES_READONLY | WS_TABSTOP, 100);
    const HWND tree = Control(WC_TREEVIEWW, u"", 5, WS_BORDER | WS_TABSTOP, 130, 80);
    // The list gets no rows, so its focus has to show on the empty view itself; the tree below
    // gets one item.
    const HWND list = Control(WC_LISTVIEWW, u"", 6, WS_BORDER | WS_TABSTOP | LVS_REPORT, 220, 80);
    AddTreeItem(tree, u"item");
    ShowAndActivate(top);
    for (HWND control : {push, radio, edit, tree, list}) {
        // Names the failing control by its id, from 2 for the push button to 6 for the list.
        SCOPED_TRACE(GetDlgCtrlID(control));
        SetFocus(elsewhere);
        const QImage without = Look(control);
        SetFocus(control);
        // Without the focus the comparison would say nothing about its look, so the test stops
        // here.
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
    // The two classes define their own bits for this style, so each class name travels with its
    // own.
    struct Case {
        LPCWSTR className;
        DWORD showAlways;
    };
    // Runs on through both rounds: the trees get 10 and 11, the lists 12 and 13.
    int id = 10;
    for (const Case& test :
         {Case{WC_TREEVIEWW, TVS_SHOWSELALWAYS}, Case{WC_LISTVIEWW, LVS_SHOWSELALWAYS}}) {
        // Each class reads the low style bits its own way: the bit of LVS_REPORT is TVS_HASBUTTONS
        // on a tree.
        const HWND plain = Control(test.className, u"", id++, WS_TABSTOP | LVS_REPORT, 40, 80);
        const HWND always =
            Control(test.className, u"", id++, WS_TABSTOP | LVS_REPORT | test.showAlways, 130, 80);
        ShowAndActivate(top);
        // The application's palette for the widget's class, not the widget's own, so it stays a
        // fixed reference while the view changes its colours.
        const QPalette standard = QApplication::palette(WidgetOfWindow(plain));
        const QColor highlight = standard.color(QPalette::Active, QPalette::Highlight);
        // A selection painted in the background colour cannot be seen, which is how a hidden one
        // is recognised.
        const QColor base = standard.color(QPalette::Active, QPalette::Base);
        for (HWND view : {plain, always}) {
            SetFocus(view);
            EXPECT_EQ(SelectionBack(view), highlight) << "a focused view shows its selection";
        }
        SetFocus(elsewhere);
        EXPECT_EQ(SelectionBack(plain), base) << "no selection shows without the focus";
        // The unfocused view must show a third colour, neither the background nor the focused
        // highlight.
        EXPECT_NE(SelectionBack(always), base);
        EXPECT_NE(SelectionBack(always), highlight) << "inactive colours without the focus";
        // The style may change while the window lives.
        SetWindowLongPtrW(plain, GWL_STYLE, GetWindowLongPtrW(plain, GWL_STYLE) | test.showAlways);
        // The focus is still on the button, so the view must take up the new style at once,
        // without a focus change to prompt it.
        EXPECT_EQ(SelectionBack(plain), SelectionBack(always));
        // The next round puts its views in the same places.
        DestroyWindow(plain);
        DestroyWindow(always);
    }
}

TEST_F(FocusAndAccessibilityTest, AScreenReaderFindsRolesNamesAndStates) {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    // The ampersand marks the access key and must not be read out: the expected name is "Add
    // Files", and "Cus&tom" becomes "Custom".
    const HWND push = Control(u"Button", u"&Add Files", 1, BS_PUSHBUTTON | WS_TABSTOP, 10);
    // WS_GROUP stands on the first radio button only, so the second belongs to its group and
    // checking one by a press clears the other.
    const HWND first = Control(u"Button", u"Default", 2, BS_AUTORADIOBUTTON | WS_GROUP, 40);
    const HWND second = Control(u"Button", u"Cus&tom", 3, BS_AUTORADIOBUTTON, 70);
    const HWND tree = Control(WC_TREEVIEWW, u"Folders", 4, WS_BORDER | WS_TABSTOP, 100, 80);
    const HWND list =
        Control(WC_LISTVIEWW, u"Other Files", 5, WS_BORDER | WS_TABSTOP | LVS_REPORT, 190, 80);
    AddColumn(list);
    AddListRow(list, u"a.txt");
    AddListRow(list, u"b.txt");
    // Gives the group a known start, so that the press below has something to change in both
    // buttons.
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
                                     Expected{list, QAccessible::Table, "Other Files"}}) {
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
    // Presses the button the way a screen reader does. The messages after it ask the controls
    // themselves, to show that the press reached them and the group rule ran.
    radio->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(SendMessageW(second, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(first, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_TRUE(radio->state().checked);

    // The name must follow the window text when it changes later, not stay as first read.
    SetWindowTextW(tree, u"Root Folders");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(WidgetOfWindow(tree))->text(QAccessible::Name),
              QStringLiteral("Root Folders"));
}

// The report view is read as a table: every column of a row, the headers with their titles and
// the sort direction they show, the selection and the focused cell.
TEST_F(FocusAndAccessibilityTest, AReportViewReadsAsATableOfCells) {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    const HWND list =
        Control(WC_LISTVIEWW, u"Other Files", 5, WS_BORDER | WS_TABSTOP | LVS_REPORT, 10, 200);
    const char16_t* titles[] = {u"Name", u"Size", u"Modified"};
    for (int column = 0; column < 3; ++column)
        AddColumn(list, column, titles[column], column == 0 ? 60 : 80);
    const std::u16string longName = u"a name far longer than its narrow column shows.txt";
    // The second name is too long for its column of 60 pixels, and the last row has empty cells,
    // which must still exist as cells.
    const std::vector<std::vector<std::u16string>> rows = {
        {u"a.txt", u"1 KB", u"1/2/2024 10:05 AM"},
        {longName, u"12,345 KB", u"3/4/2024 11:00 PM"},
        {u"c.txt", u"", u""},
    };
    for (const auto& texts : rows) {
        AddListRow(list, texts[0].c_str());
        // The row just appended. Its first text came with the insertion, so the loop fills columns
        // 1 and 2.
        const int row = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) - 1;
        for (int column = 1; column < 3; ++column)
            SetListCell(list, row, column, texts[static_cast<size_t>(column)].c_str());
    }
    // Only the arrow is set; no row moves, so the cells can still be compared with rows by index.
    SetSortMark(list, 0, HDF_SORTUP);
    ShowAndActivate(top);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(WidgetOfWindow(list));
    ASSERT_TRUE(table);
    QAccessibleTableInterface* cells = table->tableInterface();
    ASSERT_TRUE(cells);
    EXPECT_EQ(table->role(), QAccessible::Table);
    EXPECT_TRUE(table->state().multiSelectable);
    EXPECT_EQ(cells->rowCount(), 3);
    EXPECT_EQ(cells->columnCount(), 3);
    EXPECT_EQ(table->childCount(), 4 * 3) << "a header row, then a row per item";
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            SCOPED_TRACE(testing::Message() << "row " << row << ", column " << column);
            QAccessibleInterface* cell = cells->cellAt(row, column);
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->role(), QAccessible::Cell);
            EXPECT_EQ(cell->text(QAccessible::Name).toStdU16String(),
                      rows[static_cast<size_t>(row)][static_cast<size_t>(column)])
                << "the whole text, however much the column shows";
            EXPECT_EQ(cell->parent(), table);
            QAccessibleTableCellInterface* place = cell->tableCellInterface();
            ASSERT_TRUE(place);
            EXPECT_EQ(place->rowIndex(), row);
            EXPECT_EQ(place->columnIndex(), column);
            const int index = table->indexOfChild(cell);
            // The headers take the first three child numbers, then the cells follow row by row:
            // row 1, column 2 is child (1 + 1) * 3 + 2 = 8.
            EXPECT_EQ(index, (row + 1) * 3 + column);
            // Compares pointers: asking by child number must give the same interface object as
            // cellAt, not an equal copy.
            EXPECT_EQ(table->child(index), cell);
            // front() below needs a non-empty list.
            ASSERT_EQ(place->columnHeaderCells().size(), 1);
            QAccessibleInterface* header = place->columnHeaderCells().front();
            EXPECT_EQ(header->role(), QAccessible::ColumnHeader);
            EXPECT_EQ(header->text(QAccessible::Name), QString::fromStdU16String(titles[column]));
            EXPECT_EQ(table->child(column), header);
            EXPECT_EQ(cells->columnDescription(column), QString::fromStdU16String(titles[column]));
        }

    // Headers come first among the children, so a column's number is also its header's child
    // number.
    const auto sortOf = [&](int column) {
        return table->child(column)->text(QAccessible::Description);
    };
    EXPECT_EQ(sortOf(0), QStringLiteral("sorted ascending"));
    EXPECT_TRUE(sortOf(2).isEmpty());
    // Each header item keeps its own mark, so moving the arrow takes two messages: one to clear,
    // one to set.
    SetSortMark(list, 0, 0);
    SetSortMark(list, 2, HDF_SORTDOWN);
    EXPECT_TRUE(sortOf(0).isEmpty());
    EXPECT_EQ(sortOf(2), QStringLiteral("sorted descending"));

    SetFocus(list);
    SelectListRow(list, 1);
    EXPECT_EQ(cells->selectedRows(), QList<int>{1});
    EXPECT_TRUE(cells->isRowSelected(1));
    // One selected row of three columns counts as three cells.
    EXPECT_EQ(cells->selectedCellCount(), 3);
    EXPECT_TRUE(cells->cellAt(1, 2)->state().selected);
    EXPECT_FALSE(cells->cellAt(0, 0)->state().selected);
    QAccessibleInterface* focused = table->focusChild();
    // The list's focus belongs to a row; the reader is given that row's first cell. A null result
    // is reported here, and the assertion after it stops before it is used.
    EXPECT_EQ(focused, cells->cellAt(1, 0));
    ASSERT_TRUE(focused);
    EXPECT_TRUE(focused->state().focused);
    // The view announced the focus with a child number that names that cell.

    // A reader that selects a row selects it in the list.
    EXPECT_TRUE(cells->selectRow(2));
    // The message returns only the bits asked for in its last argument, so the answer is exactly
    // LVIS_SELECTED or 0.
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 2, LVIS_SELECTED), LVIS_SELECTED);
    EXPECT_TRUE(cells->unselectRow(1));
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 1, LVIS_SELECTED), 0);

    // A deleted row's cells are dropped rather than left naming another row.
    SendMessageW(list, LVM_DELETEITEM, 0, 0);
    QApplication::processEvents();
    // The same table interface is used after the deletion: three rows become two, and the long
    // name moves up from row 1 to row 0.
    EXPECT_EQ(cells->rowCount(), 2);
    EXPECT_EQ(cells->cellAt(0, 0)->text(QAccessible::Name).toStdU16String(), longName);
}

} // namespace
