// The list view and its header, driven by messages and by real Qt input on the offscreen
// platform.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/comctl/CommonControls.h"
#include "platform/comctl/ViewRecords.h"
#include "platform/win/DialogApi.h"
#include "platform/win/ImageListApi.h"
#include "platform/win/ImageListQt.h"
#include "platform/win/WindowWidgets.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TipProbe.h"
#include "tests/win/WindowTestSupport.h"

namespace {

// What the parent heard from the list, one entry per notification.
struct Notice {
    UINT code = 0;
    // The row, or -1 for none. For LVN_KEYDOWN it holds the virtual key code instead, and for
    // custom drawing the item the stage is about.
    int item = -1;
    int subItem = 0;
    // The row's own lParam, taken from NMLISTVIEW or from the custom draw record. Click notices
    // leave it at 0.
    LPARAM param = 0;
    UINT oldState = 0;
    UINT newState = 0;
    // Filled for the four click codes only, in client coordinates of the list.
    POINT point{};
    DWORD stage = 0;
};

// Gives a test a top-level window with a report list as its child. What the list sends to its
// parent arrives at the window handler, which passes WM_NOTIFY to Record; that stores a Notice and
// then lets onNotify answer. The helpers talk to the list by messages alone, while Tree and
// Viewport reach the Qt widgets behind it, so a test can act on one side and check the other.
class ListViewTest : public ReleasedResourcesTest {
protected:
    void SetUp() override {
        ReleasedResourcesTest::SetUp();
        RegisterTestWindowClasses();
        // Messages left from earlier work are handled before the windows are counted, so they
        // cannot change the number TearDown compares with.
        PumpPendingMessages();
        windowsAtStart = LiveWindowCount();
        MessageLog().clear();
        // While CreateWindowExW runs for the top window, top is still null, so the comparison
        // keeps the messages of its creation out of the record. The handler captures this and must
        // therefore be taken away in TearDown.
        TestWindowHandler() = [this](HWND window, UINT message, WPARAM /*wParam*/,
                                     LPARAM lParam) -> std::optional<LRESULT> {
            if (message == WM_NOTIFY && window == top)
                return Record(reinterpret_cast<NMHDR*>(lParam));
            return std::nullopt;
        };
        top = CreateWindowExW(0, kTestWindowClass, u"Lists", WS_OVERLAPPED | WS_CAPTION, 20, 20,
                              420, 320, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(top);
        list = MakeList(LVS_REPORT);
    }

    void TearDown() override {
        // From here on the notifications of the closing windows are no longer recorded. A test
        // that wants to see them destroys the list itself.
        TestWindowHandler() = nullptr;
        // GoogleTest runs TearDown even after a fatal failure in SetUp, when there may be no
        // window to destroy.
        if (IsWindow(top))
            DestroyWindow(top);
        // Work that the destruction put off is done before the count, or it would look like a
        // leaked window.
        PumpPendingMessages();
        EXPECT_EQ(LiveWindowCount(), windowsAtStart) << "a window outlived its test";
        MessageLog().clear();
        ReleasedResourcesTest::TearDown();
    }

    // Makes a child list of the top window. For a child window the menu argument carries the
    // control id, so a second list in a test takes another one, such as 101. The parent destroys
    // its children, so callers need not clean up.
    HWND MakeList(DWORD style, int id = 100) {
        return CreateWindowExW(0, WC_LISTVIEWW, nullptr,
                               WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | style, 10, 10, 380,
                               260, top, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               GetModuleHandleW(nullptr), nullptr);
    }

    // Turns a notification into a Notice. Every notification starts with an NMHDR and only its
    // code tells which larger record surrounds it, so the code has to be looked at before the
    // cast. The notice is stored before onNotify runs: a callback that destroys the list or sends
    // it messages still finds the current notification recorded ahead of those it causes.
    LRESULT Record(NMHDR* header) {
        Notice notice;
        notice.code = header->code;
        switch (header->code) {
        case NM_CLICK:
        case NM_DBLCLK:
        case NM_RCLICK:
        case NM_RDBLCLK: {
            const auto* activation = reinterpret_cast<NMITEMACTIVATE*>(header);
            notice.item = activation->iItem;
            notice.subItem = activation->iSubItem;
            notice.point = activation->ptAction;
            break;
        }
        case NM_CUSTOMDRAW: {
            const auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
            notice.stage = draw->nmcd.dwDrawStage;
            // For the item stages dwItemSpec is the row. At CDDS_PREPAINT it names no row, so
            // tests look at the stage first.
            notice.item = static_cast<int>(draw->nmcd.dwItemSpec);
            notice.subItem = draw->iSubItem;
            notice.param = draw->nmcd.lItemlParam;
            break;
        }
        // These come with the bare header. Falling into the default branch would read an
        // NMLISTVIEW past the end of what was sent.
        case NM_RETURN:
        case NM_SETFOCUS:
        case NM_KILLFOCUS:
            break;
        case LVN_KEYDOWN:
            notice.item = reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey;
            break;
        default:
            // Header notifications carry an NMHEADER, whose layout differs from NMLISTVIEW, so
            // only their code is kept. What is left for the cast below are the list's own row and
            // column notices, such as LVN_ITEMCHANGED or LVN_COLUMNCLICK.
            if (header->code == HDN_ITEMCLICKW || header->code == HDN_ITEMCHANGEDW)
                break;
            const auto* view = reinterpret_cast<NMLISTVIEW*>(header);
            notice.item = view->iItem;
            notice.subItem = view->iSubItem;
            notice.param = view->lParam;
            notice.oldState = view->uOldState;
            notice.newState = view->uNewState;
            break;
        }
        // A second list in the same parent is left out of the record. While list is null, as
        // during its creation in SetUp, the sender is not compared and its notices are kept.
        if (header->hwndFrom == list || !list)
            notices.push_back(notice);
        // An empty optional means that the callback only watched, and the parent answers 0. A
        // value goes back to the list as the answer, for example TRUE to LVN_DELETEALLITEMS or the
        // CDRF flags of custom drawing.
        if (onNotify)
            if (std::optional<LRESULT> answer = onNotify(header))
                return *answer;
        return 0;
    }

    // Returns copies in the order of arrival, so a result stays valid after notices is cleared.
    std::vector<Notice> NoticesOf(UINT code) const {
        std::vector<Notice> found;
        for (const Notice& notice : notices)
            if (notice.code == code)
                found.push_back(notice);
        return found;
    }

    // Inserts a row and returns the position it really got, or -1 if the list refused it. The
    // state is sent only with a non-zero stateMask; without one the row starts with no state asked
    // for. The cast drops const because LVITEMW uses the same pointer for reading texts back,
    // though here it only hands one in.
    int Insert(int position, const std::u16string& text, LPARAM param = 0, UINT state = 0,
               UINT stateMask = 0, HWND target = nullptr) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM | (stateMask ? LVIF_STATE : 0);
        item.iItem = position;
        item.pszText = const_cast<LPWSTR>(text.c_str());
        item.lParam = param;
        item.state = state;
        item.stateMask = stateMask;
        return static_cast<int>(SendMessageW(target ? target : list, LVM_INSERTITEMW, 0,
                                             reinterpret_cast<LPARAM>(&item)));
    }

    // A format of 0 is LVCFMT_LEFT, so columns are left-aligned unless the caller says otherwise.
    void AddColumn(int index, const std::u16string& title, int width = 80, int format = 0,
                   HWND target = nullptr) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        column.pszText = const_cast<LPWSTR>(title.c_str());
        column.cx = width;
        column.fmt = format;
        SendMessageW(target ? target : list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&column));
    }

    // For this message the row travels in wParam and only the sub-item and the text in the record,
    // so iItem and mask stay zero. The result is FALSE for a row or a column that does not exist.
    BOOL SetText(int row, int subItem, const std::u16string& text, HWND target = nullptr) {
        LVITEMW item{};
        item.iSubItem = subItem;
        item.pszText = const_cast<LPWSTR>(text.c_str());
        return static_cast<BOOL>(SendMessageW(target ? target : list, LVM_SETITEMTEXTW,
                                              static_cast<WPARAM>(row),
                                              reinterpret_cast<LPARAM>(&item)));
    }

    // Reads a text through the message, at most 255 characters and the terminator. The zeroed
    // buffer gives an empty string for a row that is not there.
    std::u16string Text(int row, int subItem = 0, HWND target = nullptr) {
        WCHAR buffer[256] = {};
        LVITEMW item{};
        item.iSubItem = subItem;
        item.pszText = buffer;
        item.cchTextMax = 256;
        const auto length = SendMessageW(target ? target : list, LVM_GETITEMTEXTW,
                                         static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        // The returned length has to agree with the place of the terminator, so each read also
        // checks the count the list reports.
        EXPECT_EQ(static_cast<size_t>(length), std::u16string(buffer).size());
        return buffer;
    }

    // Returns -1 for a missing row, so rows in these tests carry params of 0 or more to keep the
    // two apart.
    LPARAM Param(int row) {
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        return SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) ? item.lParam
                                                                                    : -1;
    }

    // The default mask takes in the low sixteen bits: selection, focus and cut as well as the
    // overlay index.
    UINT State(int row, UINT mask = 0xFFFF) {
        return static_cast<UINT>(
            SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), mask));
    }

    // Changes only the bits set in mask. Row -1 stands for all rows; going through INT_PTR widens
    // it with its sign, so the list sees -1 and not a large positive number.
    void SetState(int row, UINT state, UINT mask) {
        LVITEMW item{};
        item.state = state;
        item.stateMask = mask;
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(static_cast<INT_PTR>(row)),
                     reinterpret_cast<LPARAM>(&item));
    }

    // Walks the selection as an owner does: LVM_GETNEXTITEM looks strictly after the given row, so
    // starting with -1 includes row 0 and feeding each result back moves on. The rows come out in
    // ascending order, and the -1 at the end is not added.
    std::vector<int> Selected(HWND target = nullptr) {
        std::vector<int> rows;
        for (int row = -1;;) {
            row = static_cast<int>(SendMessageW(target ? target : list, LVM_GETNEXTITEM,
                                                static_cast<WPARAM>(static_cast<INT_PTR>(row)),
                                                LVNI_SELECTED));
            if (row < 0)
                return rows;
            rows.push_back(row);
        }
    }

    // Searching from -1 covers the list from its top; the answer is -1 when no row has the focus.
    int Focused() {
        return static_cast<int>(SendMessageW(
            list, LVM_GETNEXTITEM, static_cast<WPARAM>(static_cast<INT_PTR>(-1)), LVNI_FOCUSED));
    }

    // Fills two columns, 120 and 80 wide, which makes a row 200 wide in total. Params start at
    // 100, so row 3 carries 103 and a test can tell a param from a row number in a notice.
    void Fill(const std::vector<std::u16string>& names) {
        AddColumn(0, u"Name", 120);
        AddColumn(1, u"Size", 80, LVCFMT_RIGHT);
        for (size_t index = 0; index < names.size(); ++index) {
            const int row =
                Insert(static_cast<int>(index), names[index], static_cast<LPARAM>(100 + index));
            SetText(row, 1, std::u16string(u"size ") + names[index]);
        }
    }

    // The widget of the list's window is the report view itself. The icon view is a child of it,
    // so this also works after a switch to icons.
    QTreeView* Tree() { return qobject_cast<QTreeView*>(WidgetOfWindow(list)); }
    // Mouse events go here and not to the tree: the points from visualRect are relative to the
    // viewport, which starts below the header.
    QWidget* Viewport() { return Tree()->viewport(); }

    // Simulated keys and focus need an active window, so this waits up to two seconds for it and
    // only then gives the list the focus. The assertion leaves just this helper when the wait
    // fails. Call it after onNotify is set if the first painting is to be heard.
    void Show() {
        ShowWindow(top, SW_SHOW);
        QWidget* widget = WidgetOfWindow(top);
        widget->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(widget, 2000));
        SetFocus(list);
        PumpPendingMessages();
    }

    // The centre of a row's first cell, in viewport coordinates.
    QPoint RowPoint(int row) {
        QTreeView* tree = Tree();
        // Only column 0 is measured, so the point lies in the name cell however wide the row is.
        return tree->visualRect(tree->model()->index(row, 0)).center();
    }

    HWND top = nullptr;
    HWND list = nullptr;
    // Grows through the whole test. Clear it before the step to be checked, or count on the
    // earlier notices being there, as some tests do.
    std::vector<Notice> notices;
    // Runs inside the notification, with the list still in the middle of its call. It can
    // therefore ask the list for its state at that moment or even destroy it.
    std::function<std::optional<LRESULT>(NMHDR*)> onNotify;

private:
    // Taken before the first window of the test, so TearDown expects exactly this number again.
    int windowsAtStart = 0;
};

TEST_F(ListViewTest, InsertsRowsWithTextsParamsAndImagesAtClampedPositions) {
    AddColumn(0, u"Name");
    AddColumn(1, u"Size");
    // How the positions work out: "b" asked for 5 in a list of one row and lands at 1; "c" at -3
    // goes to 0 and pushes the others down; "d" at 3 equals the row count and so is appended.
    struct Case {
        int position;
        const char16_t* text;
        int expected;
    };
    // Rows end as: [c, a, b, d]; positions past the end append, negative ones clamp to 0.
    for (const Case& test :
         {Case{0, u"a", 0}, Case{5, u"b", 1}, Case{-3, u"c", 0}, Case{3, u"d", 3}})
        EXPECT_EQ(Insert(test.position, test.text, 7), test.expected) << test.position;
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 4);
    EXPECT_EQ(Text(0), u"c");
    EXPECT_EQ(Text(1), u"a");
    EXPECT_EQ(Text(2), u"b");
    EXPECT_EQ(Text(3), u"d");
    // The clamped insertions are announced too, one notice for each of the four rows.
    EXPECT_EQ(NoticesOf(LVN_INSERTITEM).size(), 4u);

    EXPECT_TRUE(SetText(1, 1, u"12 KB"));
    EXPECT_EQ(Text(1, 1), u"12 KB");
    EXPECT_EQ(Text(1, 0), u"a") << "other sub-items keep their texts";
    // Only sub-items 0 and 1 have columns, so 2 is refused instead of being stored out of sight.
    EXPECT_FALSE(SetText(1, 2, u"no such column"));
    EXPECT_FALSE(SetText(9, 0, u"no such row"));
    EXPECT_TRUE(SetText(1, 0, u"")) << "an empty text is a text";
    EXPECT_EQ(Text(1), u"");

    // A short buffer gets the start of the text and its length.
    SetText(2, 0, u"a longer name");
    WCHAR small[5] = {};
    LVITEMW read{};
    read.pszText = small;
    read.cchTextMax = 5;
    // A buffer of 5 holds 4 characters and the terminator. The result is the number copied, 4, and
    // not the 13 characters of the whole text.
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMTEXTW, 2, reinterpret_cast<LPARAM>(&read)), 4);
    EXPECT_EQ(std::u16string(small), u"a lo");

    LVITEMW full{};
    full.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
    // Going in at 0 moves the earlier rows down by one: the row whose text was emptied is now row
    // 2, the one changed at the end of this test.
    full.iItem = 0;
    full.pszText = const_cast<LPWSTR>(u"e");
    full.iImage = 5;
    full.lParam = 99;
    full.state = INDEXTOOVERLAYMASK(1) | LVIS_CUT;
    // Only state bits that the mask names are taken over, so the overlay index needs its whole
    // field in the mask.
    full.stateMask = LVIS_OVERLAYMASK | LVIS_CUT;
    EXPECT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&full)), 0);
    WCHAR buffer[16] = {};
    LVITEMW back{};
    back.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
    back.iItem = 0;
    back.pszText = buffer;
    back.cchTextMax = 16;
    // Asking for all sixteen bits also proves that the insertion set nothing besides the overlay
    // and the cut mark, such as a selection.
    back.stateMask = 0xFFFF;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&back)));
    EXPECT_EQ(std::u16string(buffer), u"e");
    EXPECT_EQ(back.iImage, 5);
    EXPECT_EQ(back.lParam, 99);
    EXPECT_EQ(back.state, INDEXTOOVERLAYMASK(1) | LVIS_CUT);

    LVITEMW bad{};
    bad.mask = LVIF_TEXT;
    // An insertion makes a whole row, so it must name sub-item 0; other texts are set afterwards.
    bad.iSubItem = 1;
    EXPECT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&bad)), -1);
    EXPECT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, 0), -1);
    // The record still points to a valid buffer, so the failure comes from the row number alone.
    back.iItem = 17;
    EXPECT_FALSE(SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&back)));

    LVITEMW change{};
    // The mask leaves out LVIF_TEXT, so the null text pointer in this record is not a text to set.
    change.mask = LVIF_PARAM | LVIF_IMAGE;
    change.iItem = 2;
    change.lParam = 1234;
    change.iImage = 3;
    EXPECT_TRUE(SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&change)));
    EXPECT_EQ(Param(2), 1234);
}

// Checks texts on both sides of a character limit: U+00FF is the last character Latin-1 can hold
// and U+0100 the first beyond it. Each kind sits next to a plain text in its row, and both the Qt
// model and the messages must return it unchanged.
TEST_F(ListViewTest, TheViewsAndReadersGetLatinAndWiderTextsAlike) {
    AddColumn(0, u"Name");
    AddColumn(1, u"Type");
    const std::u16string latin = u"caf\u00e9 cr\u00e8me \u00ff";
    const std::u16string wider = u"\u65e5\u672c\u8a9e \u0100 text";
    Insert(0, latin, 1);
    SetText(0, 1, u"plain");
    Insert(1, u"plain", 2);
    SetText(1, 1, wider);
    // The Qt views read through this model and window code reads through messages; the two paths
    // are compared with the same strings.
    QAbstractItemModel* model = Tree()->model();
    EXPECT_EQ(model->index(0, 0).data().toString(), QString::fromStdU16String(latin));
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("plain"));
    EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("plain"));
    EXPECT_EQ(model->index(1, 1).data().toString(), QString::fromStdU16String(wider));
    EXPECT_EQ(Text(0), latin);
    EXPECT_EQ(Text(1, 1), wider);
    for (int row : {0, 1}) {
        // The buffer is filled with marks first, so a missing terminator would show as a fourth
        // character in the comparison.
        WCHAR small[4] = {u'#', u'#', u'#', u'#'};
        LVITEMW read{};
        // Row and sub-item are the same number here because the two long texts lie on the
        // diagonal: the Latin one at 0, 0 and the wider one at 1, 1.
        read.iSubItem = row;
        read.pszText = small;
        read.cchTextMax = 4;
        EXPECT_EQ(SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                               reinterpret_cast<LPARAM>(&read)),
                  3);
        EXPECT_EQ(std::u16string(small), (row == 0 ? latin : wider).substr(0, 3));
    }
}

TEST_F(ListViewTest, StateBitsRoundTripAndFindSelectedAndFocusedRows) {
    for (int row = 0; row < 6; ++row)
        Insert(row, u"row", row);
    struct Case {
        UINT state;
        UINT mask;
    };
    for (const Case& test : {Case{INDEXTOOVERLAYMASK(1), LVIS_OVERLAYMASK},
                             Case{INDEXTOOVERLAYMASK(3) | LVIS_CUT, LVIS_OVERLAYMASK | LVIS_CUT},
                             Case{LVIS_SELECTED, LVIS_SELECTED},
                             Case{LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED}}) {
        // Clears the bits of the case before, so the state read next can be compared as a whole.
        // Without this the cut mark of the second case would still be set in the third. The last
        // case stays in place and leaves row 2 focused and selected for the checks below.
        SetState(2, 0, 0xFFFF);
        SetState(2, test.state, test.mask);
        EXPECT_EQ(State(2), test.state);
        EXPECT_EQ(State(2, test.mask), test.state);
    }
    SetState(4, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(Selected(), (std::vector<int>{2, 4}));
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 2);
    EXPECT_EQ(Focused(), 2);
    // The start row itself is not considered: from 2 the next selected row is 4, and from 4 there
    // is none. With LVNI_ALL the next row is simply the following one.
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, 2, LVNI_SELECTED), 4);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, 4, LVNI_SELECTED), -1);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, 3, LVNI_ALL), 4);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_ALL), 0);

    // One row has the focus at a time.
    SetState(5, LVIS_FOCUSED, LVIS_FOCUSED);
    EXPECT_EQ(Focused(), 5);
    EXPECT_EQ(State(2, LVIS_FOCUSED), 0u);

    // The views' selection mirrors the rows.
    QItemSelectionModel* selection = Tree()->selectionModel();
    EXPECT_TRUE(selection->isRowSelected(2, QModelIndex()));
    EXPECT_TRUE(selection->isRowSelected(4, QModelIndex()));
    EXPECT_EQ(selection->currentIndex().row(), 5);

    const auto changes = NoticesOf(LVN_ITEMCHANGED);
    ASSERT_FALSE(changes.empty());
    // The row that gains the focus is reported last; a notice about row 2 losing it can only come
    // earlier. The param is 5 because these rows were inserted with their number as param.
    EXPECT_EQ(changes.back().item, 5);
    EXPECT_EQ(changes.back().param, 5);
    EXPECT_EQ(changes.back().newState & LVIS_FOCUSED, LVIS_FOCUSED);

    // Row -1 changes every row and is announced once.
    notices.clear();
    SetState(-1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 6);
    ASSERT_EQ(NoticesOf(LVN_ITEMCHANGED).size(), 1u);
    EXPECT_EQ(NoticesOf(LVN_ITEMCHANGED)[0].item, -1);
    EXPECT_EQ(selection->selectedRows().size(), 6);
    // Row -1 clears as well as it sets, and a search for selected rows must then find nothing,
    // whatever it found before.
    SetState(-1, 0, LVIS_SELECTED);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), -1);
}

TEST_F(ListViewTest, TheFirstSelectedRowIsFoundThroughDeletionsSelectionsAndSorts) {
    // Against a plain vector of selected marks: owners delete the first selected row again and
    // again, and select, insert and sort in between.
    std::vector<bool> selected;
    // A fixed seed gives the same steps in each run, so the step number in a failure trace is
    // enough to reproduce it.
    std::mt19937 random(5);
    for (int row = 0; row < 300; ++row) {
        // Drawn once and kept, as the list and the vector must get the same mark.
        const bool mark = random() % 3 == 0;
        Insert(row, u"row", row, mark ? LVIS_SELECTED : 0, LVIS_SELECTED);
        selected.push_back(mark);
    }
    // The first selected row at or after from. The list's search excludes its start row, so
    // next(row) corresponds to firstSelected(row + 1), and next(-1) to firstSelected(0).
    auto firstSelected = [&](size_t from) {
        for (size_t row = from; row < selected.size(); ++row)
            if (selected[row])
                return static_cast<int>(row);
        return -1;
    };
    auto next = [&](int start) {
        return static_cast<int>(
            SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(start), LVNI_SELECTED));
    };
    for (int step = 0; step < 600; ++step) {
        SCOPED_TRACE(step);
        const int found = next(-1);
        ASSERT_EQ(found, firstSelected(0));
        // Two of the six outcomes delete the first selected row, and the others change the list
        // around it. Whatever is done to the list is done to the vector too, and the search at the
        // top of the next round compares them.
        switch (random() % 6) {
        case 0:
        case 1:
            if (found >= 0) {
                SendMessageW(list, LVM_DELETEITEM, static_cast<WPARAM>(found), 0);
                selected.erase(selected.begin() + found);
            }
            break;
        case 2:
            // With no rows left the remainder below would divide by zero.
            if (!selected.empty()) {
                const size_t row = random() % selected.size();
                const bool mark = random() % 2 == 0;
                SetState(static_cast<int>(row), mark ? LVIS_SELECTED : 0, LVIS_SELECTED);
                selected[row] = mark;
            }
            break;
        case 3: {
            // One more position than there are rows, so appending at the end is also drawn.
            const size_t at = random() % (selected.size() + 1);
            const bool mark = random() % 4 == 0;
            Insert(static_cast<int>(at), u"row", 0, mark ? LVIS_SELECTED : 0, LVIS_SELECTED);
            selected.insert(selected.begin() + static_cast<std::ptrdiff_t>(at), mark);
            break;
        }
        case 4:
            if (!selected.empty()) {
                const size_t row = random() % selected.size();
                // A search from the middle comes before the deletion, so the next search from the
                // top has to be right after both.
                ASSERT_EQ(next(static_cast<int>(row)), firstSelected(row + 1));
                SendMessageW(list, LVM_DELETEITEM, row, 0);
                selected.erase(selected.begin() + static_cast<std::ptrdiff_t>(row));
            }
            break;
        default:
            // Selects everything again in those rounds that draw this case and are a multiple of
            // 50, which refills a selection that the deletions wear down.
            if (step % 50 == 0) {
                SetState(-1, LVIS_SELECTED, LVIS_SELECTED);
                selected.assign(selected.size(), true);
            }
            break;
        }
    }
    // A sort moves the selected rows anywhere.
    SetState(-1, 0, LVIS_SELECTED);
    // Ten rows go in at the top, so the last one, with param 9, ends as row 0, and row r carries 9
    // - r. Row 5 thus has param 4, which is the value looked for after the sort.
    for (int row = 0; row < 10; ++row)
        Insert(0, u"row", row, row == 9 ? LVIS_SELECTED : 0, LVIS_SELECTED);
    ASSERT_EQ(next(-1), 0);
    SetState(0, 0, LVIS_SELECTED);
    SetState(5, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_EQ(next(-1), 5);
    // The leading plus turns the lambda into a plain function pointer, which can be passed as an
    // LPARAM. It sorts by falling param, so the selected row moves far from position 5 among the
    // rows left from the rounds above.
    SendMessageW(list, LVM_SORTITEMS, 0,
                 reinterpret_cast<LPARAM>(
                     +[](LPARAM a, LPARAM b, LPARAM) -> int { return static_cast<int>(b - a); }));
    const int after = next(-1);
    ASSERT_GE(after, 0);
    EXPECT_EQ(Param(after), 4) << "the row inserted fifth from the top, row 5 before the sort";
}

TEST_F(ListViewTest, SingleSelectionKeepsOneSelectedRow) {
    // A second list beside the one from SetUp. Its rows are all inserted as selected, and each
    // must take the selection from the one before, so row 2 is left.
    HWND single = MakeList(LVS_REPORT | LVS_SINGLESEL, 101);
    for (int row = 0; row < 3; ++row)
        Insert(row, u"row", row, LVIS_SELECTED, LVIS_SELECTED, single);
    EXPECT_EQ(Selected(single), std::vector<int>{2});
}

TEST_F(ListViewTest, EveryDeletedRowIsAnnouncedOnceBeforeItGoes) {
    // The params run from 10 to 14, so a notice shows which row it meant even after the positions
    // have shifted.
    for (int row = 0; row < 5; ++row)
        Insert(row, u"row", 10 + row);
    std::vector<int> countsSeen;
    // Asks the list for its row count from inside the notification. The count still includes the
    // row being deleted, so an owner may read the row at that moment.
    onNotify = [&](NMHDR* header) -> std::optional<LRESULT> {
        if (header->code == LVN_DELETEITEM)
            countsSeen.push_back(static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)));
        return std::nullopt;
    };
    // Row 3 becomes row 2 once row 1 is deleted, and its selection and focus have to move with it.
    SetState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_TRUE(SendMessageW(list, LVM_DELETEITEM, 1, 0));
    // A row that does not exist is refused without a notice; the count of one below depends on
    // that.
    EXPECT_FALSE(SendMessageW(list, LVM_DELETEITEM, 9, 0));
    EXPECT_EQ(Selected(), std::vector<int>{2});
    // The list's own answers are right at once, as the line before shows, but the Qt side is only
    // checked after pending messages have run.
    PumpPendingMessages();
    EXPECT_EQ(Tree()->model()->rowCount(), 4) << "the views catch up with the removal";
    EXPECT_TRUE(Tree()->selectionModel()->isRowSelected(2, QModelIndex()));
    EXPECT_EQ(Tree()->selectionModel()->currentIndex().row(), 2);
    auto deleted = NoticesOf(LVN_DELETEITEM);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].item, 1);
    EXPECT_EQ(deleted[0].param, 11);
    EXPECT_EQ(countsSeen, std::vector<int>{5}) << "the row is still there when announced";
    EXPECT_EQ(Param(1), 12);

    notices.clear();
    countsSeen.clear();
    // The parent is asked with LVN_DELETEALLITEMS first. The callback gives no answer, so 0 goes
    // back and the rows are then announced one by one from the top.
    EXPECT_TRUE(SendMessageW(list, LVM_DELETEALLITEMS, 0, 0));
    ASSERT_EQ(NoticesOf(LVN_DELETEALLITEMS).size(), 1u);
    deleted = NoticesOf(LVN_DELETEITEM);
    ASSERT_EQ(deleted.size(), 4u);
    // 11 went with the single deletion. The rows keep their positions 0 to 3 during the
    // announcements, and the count seen stays 4, so nothing is removed until all have been told.
    const std::vector<LPARAM> params{10, 12, 13, 14};
    for (size_t index = 0; index < deleted.size(); ++index) {
        EXPECT_EQ(deleted[index].item, static_cast<int>(index));
        EXPECT_EQ(deleted[index].param, params[index]);
    }
    EXPECT_EQ(countsSeen, (std::vector<int>{4, 4, 4, 4}));
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(ListViewTest, AParentAnsweringDeleteAllItemsHearsOfNoSingleRow) {
    for (int row = 0; row < 3; ++row)
        Insert(row, u"row", row);
    // TRUE tells the list that the parent needs no notice for single rows. The rows are still
    // removed, only silently.
    onNotify = [](NMHDR* header) -> std::optional<LRESULT> {
        if (header->code == LVN_DELETEALLITEMS)
            return TRUE;
        return std::nullopt;
    };
    EXPECT_TRUE(SendMessageW(list, LVM_DELETEALLITEMS, 0, 0));
    EXPECT_TRUE(NoticesOf(LVN_DELETEITEM).empty());
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(ListViewTest, DestroyingTheWindowAnnouncesEveryRowOnce) {
    for (int row = 0; row < 4; ++row) {
        // Even with drawing still held for the last rows.
        if (row == 2)
            SendMessageW(list, WM_SETREDRAW, FALSE, 0);
        // The first two rows are inserted while drawing is on and the last two while it is held,
        // so the destruction has to announce rows that the views have not been shown.
        Insert(0, u"row", 20 + row);
    }
    // The handle stays in list until the call returns, because Record compares the sender with it
    // while the destruction sends its notices.
    DestroyWindow(list);
    list = nullptr;
    // Counting by param shows a row told twice as 2 and a forgotten one as missing. The order of
    // the notices is left open.
    std::map<LPARAM, int> seen;
    for (const Notice& notice : NoticesOf(LVN_DELETEITEM))
        ++seen[notice.param];
    EXPECT_EQ(seen, (std::map<LPARAM, int>{{20, 1}, {21, 1}, {22, 1}, {23, 1}}));
}

TEST_F(ListViewTest, AParentThatDestroysTheListWhileHearingOfAChangeEndsTheCallCleanly) {
    // The list's calls that notify stop once the list is gone, even from inside the
    // notifications its destruction sends itself (the sanitizers see any use of the freed list).
    struct Case {
        const char* name;
        // The notification during which the parent destroys the list.
        UINT destroyOn;
        std::function<LRESULT()> call;
        // What the interrupted call has to return: its failure value, since the row or change it
        // was about is gone with the list.
        LRESULT expected;
        size_t rowsGone; // the four rows, and the inserted one
    };
    const std::vector<Case> cases{
        {"insertion", LVN_INSERTITEM,
         [this] { return static_cast<LRESULT>(Insert(1, u"new", 99)); }, -1, 5},
        {"deleting one row", LVN_DELETEITEM,
         [this] { return SendMessageW(list, LVM_DELETEITEM, 1, 0); }, FALSE, 4},
        {"deleting all rows", LVN_DELETEITEM,
         [this] { return SendMessageW(list, LVM_DELETEALLITEMS, 0, 0); }, FALSE, 4},
        {"a state change", LVN_ITEMCHANGED,
         [this] {
             // SetState returns nothing, so the case reports whether the window still exists, and
             // FALSE is the expected answer.
             SetState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
             return static_cast<LRESULT>(IsWindow(list));
         },
         FALSE, 4},
    };
    for (const Case& each : cases) {
        // In the first round this removes the list made by SetUp. In later rounds the case before
        // has already destroyed it.
        if (IsWindow(list))
            DestroyWindow(list);
        list = MakeList(LVS_REPORT);
        for (int row = 0; row < 4; ++row)
            Insert(row, u"row", row);
        notices.clear();
        HWND doomed = list;
        // The handle is captured by value, and list keeps the same value, so Record goes on
        // storing the notices of the destruction. The callback is entered again when the
        // destruction announces rows; IsWindow keeps it from destroying a window that no longer
        // exists.
        onNotify = [&, doomed](NMHDR* header) -> std::optional<LRESULT> {
            if (header->code == each.destroyOn && IsWindow(doomed))
                DestroyWindow(doomed);
            return std::nullopt;
        };
        EXPECT_EQ(each.call(), each.expected) << each.name;
        EXPECT_FALSE(IsWindow(doomed)) << each.name;
        // The callback refers to the case of this round and must not be called once the loop moves
        // on.
        onNotify = nullptr;
        // Every row was announced as it went with the window.
        std::map<LPARAM, int> deleted;
        // The size of the map is the number of different rows announced. The inserted row with
        // param 99 is already in the list when LVN_INSERTITEM arrives, hence five in the first
        // case and four in the others.
        for (const Notice& notice : NoticesOf(LVN_DELETEITEM))
            ++deleted[notice.param];
        EXPECT_EQ(deleted.size(), each.rowsGone) << each.name;
    }
    list = nullptr;
}

// Compares the tens of two params and counts its calls through sortData, which must point to an
// int. 31 and 30 compare as equal, and so do 22 and 20.
int CompareByParam(LPARAM first, LPARAM second, LPARAM sortData) {
    // Only the tens count, so equal keys show whether the sort keeps their order.
    *reinterpret_cast<int*>(sortData) += 1;
    return static_cast<int>(first / 10) - static_cast<int>(second / 10);
}

TEST_F(ListViewTest, SortingUsesTheCallersComparisonAndMovesWholeRows) {
    AddColumn(0, u"Name");
    AddColumn(1, u"Size");
    // By tens these are 3, 1, 2, 1, 3, 2. A stable sort gives 10, 11, 22, 20, 31, 30: 22 stays
    // before 20 and 31 before 30, which sorting by the full number would turn round.
    const std::vector<LPARAM> params{31, 10, 22, 11, 30, 20};
    for (size_t index = 0; index < params.size(); ++index) {
        // The digit marks the original position in both columns, "n0" with "s0" and so on, so a
        // text that did not move with its row is noticed.
        const auto digit = static_cast<char16_t>(u'0' + index);
        const int row = Insert(static_cast<int>(index), std::u16string{u'n', digit}, params[index]);
        SetText(row, 1, std::u16string{u's', digit});
    }
    // This row has param 22, the first of the twenties, and comes to rest at position 2 again
    // after the two tens.
    SetState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    int calls = 0;
    // wParam is handed to the comparison as its third argument, and lParam is the comparison
    // itself.
    EXPECT_TRUE(SendMessageW(list, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&calls),
                             reinterpret_cast<LPARAM>(&CompareByParam)));
    EXPECT_GT(calls, 0) << "lParamSort reaches the comparison";
    const std::vector<LPARAM> sorted{10, 11, 22, 20, 31, 30};
    const std::vector<std::u16string> names{u"n1", u"n3", u"n2", u"n5", u"n0", u"n4"};
    for (size_t row = 0; row < sorted.size(); ++row) {
        EXPECT_EQ(Param(static_cast<int>(row)), sorted[row]) << row;
        EXPECT_EQ(Text(static_cast<int>(row)), names[row]);
        EXPECT_EQ(Text(static_cast<int>(row), 1), (std::u16string{u's', names[row][1]}));
    }
    EXPECT_EQ(Selected(), std::vector<int>{2}) << "the selection goes with its row";
    EXPECT_EQ(Focused(), 2);
    EXPECT_TRUE(Tree()->selectionModel()->isRowSelected(2, QModelIndex()));
    // Without a comparison there is nothing to sort by, and the message fails instead of calling a
    // null pointer.
    EXPECT_FALSE(SendMessageW(list, LVM_SORTITEMS, 0, 0));
}

// Compares only the remainders by 7, so 300 rows fall into seven groups of about 43 equal ones and
// their order within a group is well tested.
int CompareBySeventh(LPARAM first, LPARAM second, LPARAM /*sortData*/) {
    return static_cast<int>(first % 7) - static_cast<int>(second % 7);
}

TEST_F(ListViewTest, ALongSortKeepsEqualRowsInTheirOrderWithTheirTexts) {
    AddColumn(0, u"Name");
    AddColumn(1, u"Size");
    constexpr int kRows = 300; // long enough for merges, not only the short runs' insertion
    std::vector<LPARAM> inserted;
    // 37 and 300 have no common factor, so the params are the numbers 0 to 299, each once, in a
    // mixed order: 0, 37, 74 and on to 296, then 33.
    for (int index = 0; index < kRows; ++index) {
        // Rows go in at the top, as the shell inserts them, with params out of order.
        const LPARAM param = (index * 37) % kRows;
        // Decimal digits are ASCII, so widening them one by one gives the right UTF-16 text.
        const std::u16string digits = [&] {
            const std::string text = std::to_string(param);
            return std::u16string(text.begin(), text.end());
        }();
        Insert(0, u"row " + digits, param);
        SetText(0, 1, digits + u" KB");
        // Put in front as in the list, so the vector holds the rows from top to bottom before the
        // sort.
        inserted.insert(inserted.begin(), param);
    }
    EXPECT_TRUE(SendMessageW(list, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&CompareBySeventh)));
    // The standard stable sort with the same key is the reference for the order.
    std::vector<LPARAM> expected = inserted;
    std::stable_sort(expected.begin(), expected.end(),
                     [](LPARAM a, LPARAM b) { return a % 7 < b % 7; });
    for (int row = 0; row < kRows; ++row) {
        // The texts expected below are derived from the param read here, which checks that both
        // columns travelled with their row.
        const LPARAM param = Param(row);
        ASSERT_EQ(param, expected[static_cast<size_t>(row)]) << row;
        const std::string digits = std::to_string(param);
        EXPECT_EQ(Text(row), u"row " + std::u16string(digits.begin(), digits.end()));
        EXPECT_EQ(Text(row, 1), std::u16string(digits.begin(), digits.end()) + u" KB");
    }
}

// Fails on the row with param 0. A sort has to compare each row at least once when there are
// several, so the exception is certain to come, though possibly after other comparisons.
int ThrowingComparison(LPARAM first, LPARAM second, LPARAM /*sortData*/) {
    if (first == 0 || second == 0)
        throw std::invalid_argument("no record");
    return static_cast<int>(first - second);
}

TEST_F(ListViewTest, AComparisonThatThrowsLeavesTheRowsAsTheyWere) {
    const std::vector<LPARAM> params{3, 0, 2, 1};
    for (size_t index = 0; index < params.size(); ++index)
        Insert(static_cast<int>(index), u"row", params[index]);
    // The exception passes through SendMessageW to the sender. Comparisons made before it must not
    // have moved rows yet, which the loop below verifies against the original order.
    EXPECT_THROW(
        SendMessageW(list, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&ThrowingComparison)),
        std::invalid_argument);
    for (size_t row = 0; row < params.size(); ++row)
        EXPECT_EQ(Param(static_cast<int>(row)), params[row]);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 4);
}

TEST_F(ListViewTest, TheHeaderIsARealWindowOverTheViewsHeader) {
    AddColumn(0, u"Name", 140);
    AddColumn(1, u"Size", 75, LVCFMT_RIGHT);
    AddColumn(2, u"Type", 140);
    const HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    ASSERT_TRUE(IsWindow(header));
    WCHAR className[32] = {};
    GetClassNameW(header, className, 32);
    EXPECT_EQ(std::u16string(className), u"SysHeader32");
    EXPECT_EQ(GetDlgCtrlID(header), 0);
    EXPECT_EQ(GetParent(header), list);
    // The header window stands for the tree's own header view and not for a second widget, so a
    // change made by message shows in the view and the other way round.
    EXPECT_EQ(WidgetOfWindow(header), Tree()->header());
    EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 3);

    WCHAR title[32] = {};
    HDITEMW item{};
    item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
    item.pszText = title;
    item.cchTextMax = 32;
    // The text is copied into the caller's buffer; the width and the format come back in the
    // record itself.
    ASSERT_TRUE(SendMessageW(header, HDM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(std::u16string(title), u"Size");
    EXPECT_EQ(item.cxy, 75);
    // The format holds other flags beside the alignment, so only the alignment bits are compared.
    EXPECT_EQ(item.fmt & HDF_JUSTIFYMASK, HDF_RIGHT);
    EXPECT_EQ(Tree()->header()->sectionSize(1), 75);

    QHeaderView* view = Tree()->header();
    // Reads the format, replaces the two arrow bits and writes it back. Writing the arrow alone
    // would lose the column's alignment, as HDI_FORMAT sets the whole value.
    auto mark = [&](int column, int sortBits) {
        HDITEMW format{};
        format.mask = HDI_FORMAT;
        SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column),
                     reinterpret_cast<LPARAM>(&format));
        format.fmt = (format.fmt & ~(HDF_SORTUP | HDF_SORTDOWN)) | sortBits;
        SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(column),
                     reinterpret_cast<LPARAM>(&format));
    };
    mark(0, HDF_SORTUP);
    EXPECT_TRUE(view->isSortIndicatorShown());
    EXPECT_EQ(view->sortIndicatorSection(), 0);
    EXPECT_EQ(view->sortIndicatorOrder(), Qt::AscendingOrder);
    // The arrow is taken from column 0 before column 2 gets one, since the view can show just one
    // indicator.
    mark(0, 0);
    mark(2, HDF_SORTDOWN);
    EXPECT_EQ(view->sortIndicatorSection(), 2);
    EXPECT_EQ(view->sortIndicatorOrder(), Qt::DescendingOrder);
    mark(2, 0);
    EXPECT_FALSE(view->isSortIndicatorShown());

    // Columns go and the header follows.
    EXPECT_TRUE(SendMessageW(list, LVM_DELETECOLUMN, 0, 0));
    EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 2);
    // With the first column gone "Size" is column 0, so its width of 75 is now found there and
    // "Type" is column 1.
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), 75);
    // The new width is in the low word of lParam.
    EXPECT_TRUE(SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(90, 0)));
    EXPECT_EQ(view->sectionSize(1), 90);
}

TEST_F(ListViewTest, HeaderClicksAndDragsReachTheParent) {
    AddColumn(0, u"Name", 100);
    AddColumn(1, u"Size", 80);
    AddColumn(2, u"Type", 80);
    Show();
    QHeaderView* header = Tree()->header();
    ASSERT_TRUE(header->isVisible());
    for (int column : {1, 2, 0}) {
        notices.clear();
        // The middle of the section is well away from its edges, where a press would begin a
        // resize instead of a click.
        const QPoint centre(header->sectionViewportPosition(column) +
                                header->sectionSize(column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
        const auto clicks = NoticesOf(LVN_COLUMNCLICK);
        ASSERT_EQ(clicks.size(), 1u) << column;
        // A column click concerns no row, so the item is -1 and the column is in the sub-item.
        EXPECT_EQ(clicks[0].item, -1);
        EXPECT_EQ(clicks[0].subItem, column);
    }
    EXPECT_FALSE(header->isSortIndicatorShown()) << "only the columns' formats show the arrow";

    // Dragging the edge of column 0 resizes it.
    const int edge = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
    const int y = header->height() / 2;
    // The press lands on the last pixel of column 0, which belongs to the resize handle.
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    // The move is built by hand so that it carries the held left button, which makes it part of a
    // drag. Going 30 pixels to the right takes the width from 100 to 130.
    QMouseEvent move(QEvent::MouseMove, QPointF(edge + 30, y),
                     header->viewport()->mapToGlobal(QPointF(edge + 30, y)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &move);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 30, y));
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), 130);
}

TEST_F(ListViewTest, ClicksSelectAsUsersExpect) {
    Fill({u"alpha", u"beta", u"gamma", u"delta", u"epsilon"});
    Show();
    QWidget* viewport = Viewport();
    struct Step {
        int row;
        Qt::KeyboardModifiers modifiers;
        // The whole selection expected after the click, as the steps build on each other.
        std::vector<int> selected;
    };
    // The plain click on row 1 selects it alone, Ctrl adds row 3, and Ctrl on row 1 takes it out
    // again, though the focus still goes there. The plain click on row 0 starts over and becomes
    // the anchor from which Shift reaches to row 2.
    const std::vector<Step> steps{
        {1, Qt::NoModifier, {1}}, {3, Qt::ControlModifier, {1, 3}},  {1, Qt::ControlModifier, {3}},
        {0, Qt::NoModifier, {0}}, {2, Qt::ShiftModifier, {0, 1, 2}}, {4, Qt::NoModifier, {4}}};
    for (const Step& step : steps) {
        QTest::mouseClick(viewport, Qt::LeftButton, step.modifiers, RowPoint(step.row));
        EXPECT_EQ(Selected(), step.selected) << "click on " << step.row;
        EXPECT_EQ(Focused(), step.row);
    }
    const auto clicks = NoticesOf(NM_CLICK);
    // One notice for each click, whatever the modifier.
    ASSERT_EQ(clicks.size(), steps.size());
    EXPECT_EQ(clicks.back().item, 4);
    const auto changes = NoticesOf(LVN_ITEMCHANGED);
    ASSERT_FALSE(changes.empty());
    // Looks for the notice in which row 4 went from not selected to selected; one that only
    // repeats the state does not count.
    bool sawSelect = false;
    for (const Notice& change : changes)
        if (change.item == 4 && (change.newState & LVIS_SELECTED) &&
            !(change.oldState & LVIS_SELECTED))
            sawSelect = true;
    EXPECT_TRUE(sawSelect);
    EXPECT_EQ(changes.back().param, 104);
}

TEST_F(ListViewTest, APressThatTurnsIntoADragTellsTheParentAndKeepsTheSelection) {
    Fill({u"alpha", u"beta", u"gamma", u"delta", u"epsilon"});
    Show();
    QWidget* viewport = Viewport();
    // Sends a move with the left button held, which the view needs to take it as part of a drag.
    const auto moveTo = [viewport](QPoint point) {
        QMouseEvent move(QEvent::MouseMove, QPointF(point), viewport->mapToGlobal(QPointF(point)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    };
    // Presses on a row, moves sideways in four steps and releases. A distance of 30 gives the
    // offsets 7, 15, 22 and 30, so the pointer stays in the same row and crosses the drag limit on
    // its way, not in one jump.
    const auto dragFrom = [&](int row, int distance) {
        const QPoint start = RowPoint(row);
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        for (int step = 1; step <= 4; ++step)
            moveTo(start + QPoint(distance * step / 4, 0));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, start + QPoint(distance, 0));
    };
    // What the parent would drag: the selection as the drag begins.
    std::vector<std::vector<int>> dragged;
    onNotify = [&](NMHDR* header) -> std::optional<LRESULT> {
        if (header->code == LVN_BEGINDRAG)
            dragged.push_back(Selected());
        return std::nullopt;
    };
    QTest::mouseClick(viewport, Qt::LeftButton, {}, RowPoint(1));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, RowPoint(3));
    ASSERT_EQ(Selected(), (std::vector<int>{1, 3}));

    // Within the drag distance a press is a click: it selects the pressed row alone.
    dragFrom(3, QApplication::startDragDistance() - 1);
    EXPECT_TRUE(NoticesOf(LVN_BEGINDRAG).empty());
    EXPECT_EQ(Selected(), std::vector<int>{3});

    // The short press left row 3 selected alone. Adding row 1 makes a selection of two again, and
    // the pressed row is part of it.
    SetState(1, LVIS_SELECTED, LVIS_SELECTED);
    dragFrom(3, QApplication::startDragDistance() * 3);
    std::vector<Notice> drags = NoticesOf(LVN_BEGINDRAG);
    // Several moves go past the limit during one press, but the parent hears of the drag once.
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0].item, 3);
    EXPECT_EQ(drags[0].param, 103);
    EXPECT_EQ(dragged.back(), (std::vector<int>{1, 3})) << "a drag of the selected rows";

    // A row that was not selected is selected alone, then dragged.
    dragFrom(4, QApplication::startDragDistance() * 3);
    drags = NoticesOf(LVN_BEGINDRAG);
    // The notices were not cleared, so the first drag is still there and the new one is the
    // second.
    ASSERT_EQ(drags.size(), 2u);
    EXPECT_EQ(drags[1].item, 4);
    EXPECT_EQ(dragged.back(), std::vector<int>{4});
}

TEST_F(ListViewTest, ATipShowsTheWholeTextOfExactlyTheCellsThatAreCut) {
    const std::u16string longName = u"a name far too long for the width of its column.txt";
    const std::u16string longType = u"Document in a format whose name is long";
    AddColumn(0, u"Name", 120);
    AddColumn(1, u"Type", 90);
    Insert(0, u"short.txt");
    SetText(0, 1, u"Text");
    Insert(1, longName);
    SetText(1, 1, longType);
    Show();
    QTreeView* tree = Tree();
    // Asks the tree for the cell's place at each call, because widening a column moves the
    // centres.
    const auto cellPoint = [tree](int row, int column) {
        return tree->visualRect(tree->model()->index(row, column)).center();
    };
    struct Case {
        int row;
        int column;
        // An empty tip stands for a cell whose text fits.
        std::u16string tip;
    };
    for (const Case& each :
         {Case{0, 0, u""}, Case{0, 1, u""}, Case{1, 0, longName}, Case{1, 1, longType}})
        EXPECT_EQ(TipAt(Viewport(), cellPoint(each.row, each.column)).toStdU16String(), each.tip)
            << "row " << each.row << ", column " << each.column;
    EXPECT_EQ(TipAt(Viewport(), QPoint(5, Viewport()->height() - 5)), QString()) << "no row";

    // Wide enough, the long name fits and has no tip.
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(360, 0));
    // The text did not change, only the room for it, so whether a tip is due must be worked out
    // from the present width.
    EXPECT_EQ(TipAt(Viewport(), cellPoint(1, 0)), QString());
}

TEST_F(ListViewTest, KeysMoveTheSelectionAndTypingFindsARow) {
    Fill({u"apple", u"banana", u"cherry", u"date", u"elder", u"fig"});
    Show();
    QWidget* target = Tree();
    // Puts both the selection and the focus on row 0, from which the steps below count.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowPoint(0));
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<int> selected;
        int focused;
    };
    // The steps continue from each other. Shift with Down extends from row 1 to 2, and End then
    // drops that range. PageDown from row 0 goes to the last row, as six rows fit on one page.
    // Ctrl+A selects everything but leaves the focus on row 4, where Up had put it.
    for (const Step& step :
         {Step{Qt::Key_Down, Qt::NoModifier, {1}, 1},
          Step{Qt::Key_Down, Qt::ShiftModifier, {1, 2}, 2},
          Step{Qt::Key_End, Qt::NoModifier, {5}, 5}, Step{Qt::Key_Home, Qt::NoModifier, {0}, 0},
          Step{Qt::Key_PageDown, Qt::NoModifier, {5}, 5}, Step{Qt::Key_Up, Qt::NoModifier, {4}, 4},
          Step{Qt::Key_A, Qt::ControlModifier, {0, 1, 2, 3, 4, 5}, 4}}) {
        QTest::keyClick(target, step.key, step.modifiers);
        EXPECT_EQ(Selected(), step.selected) << step.key;
        EXPECT_EQ(Focused(), step.focused) << step.key;
    }
    EXPECT_FALSE(NoticesOf(LVN_KEYDOWN).empty());
    // For letters the virtual key code is the capital's character code, so it can be compared with
    // 'A'.
    EXPECT_EQ(NoticesOf(LVN_KEYDOWN).back().item, 'A');

    // From row 4 the "c" finds no later match, wraps round and reaches "cherry"; the "h" then
    // extends the text to "ch", which the focused row still fits.
    QTest::keyClicks(target, u8"ch");
    EXPECT_EQ(Selected(), std::vector<int>{2}) << "typing the start of a name finds it";
    EXPECT_EQ(Focused(), 2);
}

// Also when the key stays on the focused row: the platform's list view leaves the reached row
// the only selected one whichever way the focus moved.
TEST_F(ListViewTest, PlainNavigationKeysLeaveOnlyTheReachedRowSelected) {
    Fill({u"apple", u"banana", u"cherry", u"date", u"elder", u"fig"});
    Show();
    struct Case {
        std::vector<int> selected;
        int focused;
        Qt::Key key;
        int reached;
    };
    // In the first six cases the key cannot move the focus, which is already at the end it points
    // to. The last two move it, once to a row outside the selection and once to a row inside it.
    const Case cases[] = {
        {{0, 1, 2}, 0, Qt::Key_Home, 0},   {{3, 4, 5}, 5, Qt::Key_End, 5},
        {{0, 1, 2}, 0, Qt::Key_Up, 0},     {{3, 4, 5}, 5, Qt::Key_Down, 5},
        {{0, 2, 4}, 0, Qt::Key_PageUp, 0}, {{1, 5}, 5, Qt::Key_PageDown, 5},
        {{0, 1, 2}, 2, Qt::Key_Down, 3},   {{0, 1, 2}, 1, Qt::Key_Home, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << "key " << test.key << " from " << test.focused);
        // The start state is set by messages and the notices are cleared after it, so what is
        // recorded comes from the key alone.
        SetState(-1, 0, LVIS_SELECTED);
        for (int row : test.selected)
            SetState(row, LVIS_SELECTED, LVIS_SELECTED);
        SetState(test.focused, LVIS_FOCUSED, LVIS_FOCUSED);
        notices.clear();
        QTest::keyClick(Tree(), test.key);
        EXPECT_EQ(Selected(), std::vector<int>{test.reached});
        EXPECT_EQ(Focused(), test.reached);
        EXPECT_TRUE(Tree()->selectionModel()->isRowSelected(test.reached));
        EXPECT_EQ(Tree()->selectionModel()->selectedRows().size(), 1);
        // Each row whose selection changed is told once; the reached row only if it changed.
        std::vector<int> changed;
        // The exclusive or keeps the notices in which the selected bit flipped and leaves out
        // those about the focus only.
        for (const Notice& change : NoticesOf(LVN_ITEMCHANGED))
            if ((change.oldState ^ change.newState) & LVIS_SELECTED)
                changed.push_back(change.item);
        // Rows whose state before differs from the wanted one. With 0, 1 and 2 selected and Down
        // from row 2, these are 0, 1, 2 and the newly reached 3. With Home from row 1 they are
        // just 1 and 2, as row 0 was selected already.
        std::vector<int> expected;
        for (int row = 0; row < 6; ++row) {
            const bool was = std::count(test.selected.begin(), test.selected.end(), row) != 0;
            if (was != (row == test.reached))
                expected.push_back(row);
        }
        // The order of the notices is not prescribed, so they are sorted before the comparison.
        std::sort(changed.begin(), changed.end());
        EXPECT_EQ(changed, expected);
    }
}

TEST_F(ListViewTest, TypingFindsRowsByTheStartOfTheirNames) {
    Fill({u"alpha", u"sample", u"scores", u"second", u"zeta"});
    Show();
    QWidget* target = Tree();
    // A click and then Home start from a known row, with no typed text yet.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowPoint(3));
    QTest::keyClick(target, Qt::Key_Home);
    ASSERT_EQ(Focused(), 0);
    // The "s" alone goes to "sample"; the "c" right after makes it "sc", which "sample" does not
    // fit, and the search moves on to "scores".
    QTest::keyClicks(target, u8"sc");
    EXPECT_EQ(Selected(), std::vector<int>{2}) << "\"sc\" typed quickly finds \"scores\"";
    EXPECT_EQ(Focused(), 2);
    QTest::keyClicks(target, u8"x");
    EXPECT_EQ(Focused(), 2) << "no row starts with \"scx\"";
    // After the keyboard's interval, a letter starts a new search after the focused row.
    QTest::qWait(QApplication::keyboardInputInterval() + 100);
    // A capital finds a lower-case name. The search begins after row 2, so it reaches "second" and
    // not "scores" again.
    QTest::keyClicks(target, u8"S");
    EXPECT_EQ(Selected(), std::vector<int>{3});
    // Without this pause the "z" typed below would extend the "s" to "sz" and find nothing.
    QTest::qWait(QApplication::keyboardInputInterval() + 100);
    // Letters with Ctrl are shortcuts, not typing.
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    // Row 4 does start with "z", so a Ctrl+Z taken as typing would have moved the focus there.
    EXPECT_EQ(Focused(), 3);
    QTest::keyClicks(target, u8"z");
    EXPECT_EQ(Focused(), 4);
}

TEST_F(ListViewTest, DoubleClickAndEnterActivateTheFocusedRow) {
    Fill({u"one", u"two", u"three"});
    Show();
    QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, RowPoint(1));
    const auto doubles = NoticesOf(NM_DBLCLK);
    ASSERT_EQ(doubles.size(), 1u);
    EXPECT_EQ(doubles[0].item, 1);
    // The notice speaks in client coordinates of the list, which include the header, so the
    // viewport point is mapped to the tree before the comparison.
    const QPoint client = Viewport()->mapTo(Tree(), RowPoint(1));
    EXPECT_EQ(doubles[0].point.x, client.x());
    EXPECT_EQ(doubles[0].point.y, client.y());
    EXPECT_EQ(Focused(), 1);

    QTest::keyClick(Tree(), Qt::Key_Return);
    EXPECT_EQ(NoticesOf(NM_RETURN).size(), 1u);

    // A double click below the rows hits no row.
    QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, RowPoint(2) + QPoint(0, 100));
    // The double click on the row is still recorded, so the one on the empty area is the second.
    // It is reported as well, with -1 for the row.
    ASSERT_EQ(NoticesOf(NM_DBLCLK).size(), 2u);
    EXPECT_EQ(NoticesOf(NM_DBLCLK)[1].item, -1);
}

TEST_F(ListViewTest, IconsComeFromTheViewsImageListWithOverlayAndCutState) {
    HIMAGELIST small = ImageList_Create(16, 16, ILC_COLOR32, 2, 1);
    HIMAGELIST large = ImageList_Create(32, 32, ILC_COLOR32, 1, 1);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    // The red square becomes image 0, the one the rows below use, and the emblem follows it.
    ImageListAdd(small, QIcon(red));
    QPixmap emblem(16, 16);
    emblem.fill(Qt::transparent);
    {
        QPainter painter(&emblem);
        // The blue fills the lower left quarter, x 0 to 7 and y 8 to 15. Of the pixels read below,
        // 2, 13 lies inside it and 12, 4 outside, so one shows the overlay and the other the icon
        // beneath.
        painter.fillRect(0, 8, 8, 8, Qt::blue);
    }
    // The index of the added emblem is registered as overlay 1, the number that
    // INDEXTOOVERLAYMASK(1) puts into a row's state.
    ImageList_SetOverlayImage(small, ImageListAdd(small, QIcon(emblem)), 1);
    QPixmap largeRed(32, 32);
    largeRed.fill(Qt::red);
    ImageListAdd(large, QIcon(largeRed));
    // This list does not have LVS_SHAREIMAGELISTS, so it takes over both image lists and the test
    // must not destroy them.
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(small));
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(large));
    struct Case {
        UINT state;
        QColor atCorner;
        // The opacity expected away from the overlay: 255 for a full icon and about half, 127, for
        // a cut one.
        int centreAlpha;
    };
    const std::vector<Case> cases{
        {0, Qt::red, 255}, {LVIS_CUT, Qt::red, 127}, {INDEXTOOVERLAYMASK(1), Qt::blue, 255}};
    for (size_t row = 0; row < cases.size(); ++row) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE;
        item.iItem = static_cast<int>(row);
        item.pszText = const_cast<LPWSTR>(u"file");
        item.iImage = 0;
        item.state = cases[row].state;
        item.stateMask = LVIS_CUT | LVIS_OVERLAYMASK;
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    QAbstractItemModel* model = Tree()->model();
    // Reads the picture from the model as the views do, so it shows the composed icon and not the
    // raw image.
    auto icon = [&](int row) {
        return model->data(model->index(row, 0), Qt::DecorationRole).value<QPixmap>().toImage();
    };
    for (size_t row = 0; row < cases.size(); ++row) {
        const QImage image = icon(static_cast<int>(row));
        ASSERT_EQ(image.size(), QSize(16, 16)) << "the small list in report view";
        QColor corner = image.pixelColor(2, 13);
        // A cut icon is half transparent. Setting the alpha to full leaves only the colour to
        // compare, and the opacity is checked on its own at the other pixel.
        corner.setAlpha(255);
        EXPECT_EQ(corner, cases[row].atCorner) << row;
        EXPECT_NEAR(image.pixelColor(12, 4).alpha(), cases[row].centreAlpha, 2) << row;
    }
    SendMessageW(list, LVM_SETVIEW, LV_VIEW_ICON, 0);
    EXPECT_EQ(icon(0).size(), QSize(32, 32)) << "the normal list in icon view";
}

// Counts what the dialog procedure hears when Enter is pressed: the list's notice on one side, the
// default button's command on the other.
struct DialogRecord {
    int returns = 0;
    int okCommands = 0;
};
// The dialog procedure is a plain function and gets at the test's record through this pointer. It
// must be set before the dialog is created, as messages arrive during the creation, and stay valid
// until the dialog is destroyed.
DialogRecord* dialogRecord = nullptr;

// Returns TRUE for what it has handled and FALSE for the rest, which the dialog then treats in the
// default way.
INT_PTR RecordingDialogProc(HWND /*dialog*/, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == NM_RETURN) {
        ++dialogRecord->returns;
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        ++dialogRecord->okCommands;
        return TRUE;
    }
    return FALSE;
}

TEST_F(ListViewTest, EnterInsideADialogReachesTheListAsNmReturn) {
    // The dialog has the list and a default OK button. Enter in a dialog normally presses that
    // button, which is what makes the command count below meaningful.
    static const DialogTemplate dialogTemplate{
        WS_POPUP | WS_CAPTION | WS_SYSMENU,
        0,
        0,
        0,
        200,
        120,
        u"List Dialog",
        u"MS Shell Dlg",
        8,
        400,
        {{WC_LISTVIEWW, nullptr, 1000, 5, 5, 150, 80, LVS_REPORT | WS_TABSTOP | WS_BORDER, 0},
         {u"Button", u"OK", IDOK, 160, 5, 35, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, 0}}};
    DialogRecord record;
    dialogRecord = &record;
    HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &dialogTemplate, nullptr,
                                             RecordingDialogProc, 0);
    ASSERT_TRUE(dialog);
    HWND inDialog = GetDlgItem(dialog, 1000);
    Insert(0, u"row", 1, 0, 0, inDialog);
    ShowWindow(dialog, SW_SHOW);
    WidgetOfWindow(dialog)->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(WidgetOfWindow(dialog), 2000));
    SetFocus(inDialog);
    // The key goes to whichever widget got the focus from SetFocus, so it takes the same way as a
    // user's.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(record.returns, 1);
    EXPECT_EQ(record.okCommands, 0) << "the list keeps Enter from the dialog";
    // The list claims the arrow keys to move among its rows but not Tab, which stays with the
    // dialog to move between controls.
    EXPECT_TRUE(SendMessageW(inDialog, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS);
    EXPECT_FALSE(SendMessageW(inDialog, WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB);
    DestroyWindow(dialog);
    dialogRecord = nullptr;
}

TEST_F(ListViewTest, RightClicksAndMenuKeysAskForTheContextMenu) {
    Fill({u"one", u"two", u"three"});
    Show();
    // Showing the window logs messages too, so the log starts empty for the click.
    MessageLog().clear();
    QTest::mouseClick(Viewport(), Qt::RightButton, {}, RowPoint(2));
    EXPECT_EQ(Selected(), std::vector<int>{2}) << "a right click selects the row under it";
    ASSERT_EQ(NoticesOf(NM_RCLICK).size(), 1u);
    EXPECT_EQ(NoticesOf(NM_RCLICK)[0].item, 2);
    auto menus = LoggedOf(WM_CONTEXTMENU, top);
    ASSERT_EQ(menus.size(), 1u);
    // The request travels up to the parent, but wParam still names the list as the window that was
    // clicked.
    EXPECT_EQ(menus[0].wParam, reinterpret_cast<WPARAM>(list));
    POINT expected{RowPoint(2).x(), RowPoint(2).y()};
    // A context menu request gives its point in screen coordinates, unlike the click notices,
    // which use the list's client area.
    const QPoint global = Viewport()->mapToGlobal(RowPoint(2));
    expected = {global.x(), global.y()};
    EXPECT_EQ(menus[0].lParam, MAKELPARAM(expected.x, expected.y));

    MessageLog().clear();
    QTest::keyClick(Tree(), Qt::Key_F10, Qt::ShiftModifier);
    menus = LoggedOf(WM_CONTEXTMENU, top);
    ASSERT_EQ(menus.size(), 1u);
    // Both words are 0xFFFF, that is -1, -1, which tells the parent to choose a place itself.
    EXPECT_EQ(menus[0].lParam, MAKELPARAM(0xFFFF, 0xFFFF)) << "a keyboard request has no point";
}

// Where the subclass procedure notes the messages. It points into the test's stack and is valid
// only while the subclass is installed.
std::vector<UINT>* subclassSeen = nullptr;
// The procedure the list had before, which has to handle what the subclass lets through.
WNDPROC listProcedure = nullptr;

// Notes each message and then swallows the button presses and the menu request by returning 0
// without calling the old procedure. The list never sees those, so it cannot act on them.
LRESULT EatingLeftButton(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    subclassSeen->push_back(message);
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_CONTEXTMENU)
        return 0;
    return CallWindowProcW(listProcedure, window, message, wParam, lParam);
}

TEST_F(ListViewTest, ASubclassThatEatsTheButtonKeepsTheClickFromSelecting) {
    Fill({u"one", u"two", u"three"});
    Show();
    std::vector<UINT> seen;
    subclassSeen = &seen;
    // SetWindowLongPtrW returns the procedure it replaces, and that is kept both for forwarding
    // and for putting it back.
    listProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EatingLeftButton)));
    MessageLog().clear();
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowPoint(1));
    QTest::mouseClick(Viewport(), Qt::RightButton, {}, RowPoint(2));
    EXPECT_TRUE(Selected().empty());
    // That the presses were seen shows that Qt's mouse input goes through the window procedure
    // before the list selects a row.
    EXPECT_NE(std::find(seen.begin(), seen.end(), WM_LBUTTONDOWN), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), WM_RBUTTONDOWN), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), WM_CONTEXTMENU), seen.end());
    EXPECT_TRUE(LoggedOf(WM_CONTEXTMENU, top).empty()) << "the eaten menu request stops there";
    // The old procedure comes back before the local vector goes out of scope; the messages of the
    // list's destruction would otherwise be noted in a vector that no longer exists.
    SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(listProcedure));
    subclassSeen = nullptr;
}

TEST_F(ListViewTest, ARedrawHeldFillResetsTheModelOnce) {
    AddColumn(0, u"Name");
    AddColumn(1, u"Size");
    Show();
    QAbstractItemModel* model = Tree()->model();
    // The spies start after the columns are made and the window is shown, so they count only what
    // the filling causes.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    for (int row = 0; row < 1000; ++row) {
        // Inserted at the top, so the position is 0 for each. The numbers divisible by 7 from 0 to
        // 994 are selected, which makes 143 rows.
        const int at = Insert(0, u"file " + std::u16string(1, u'a' + row % 26), row,
                              row % 7 == 0 ? LVIS_SELECTED : 0, LVIS_SELECTED);
        // The list accepts texts for rows that its model does not show yet, so callers need not
        // know that drawing is held.
        SetText(at, 1, u"1 KB");
    }
    EXPECT_EQ(model->rowCount(), 0) << "the views see the old rows until drawing resumes";
    // Turning drawing on again hands over the thousand rows in one reset. Row by row the views
    // would get a thousand insertions and as many text changes.
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserts.count(), 0);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(model->rowCount(), 1000);
    // A model reset clears a Qt selection, so the selected rows have to be put back after it.
    EXPECT_EQ(Tree()->selectionModel()->selectedRows().size(), 143);
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), QString("1 KB"));
}

TEST_F(ListViewTest, CustomDrawIsAskedPerRowAndCellAndItsColoursAreUsed) {
    Fill({u"one", u"two", u"three"});
    const COLORREF red = RGB(255, 0, 0);
    // Set before the window is shown, so the first painting already asks. The answers form a
    // chain: CDRF_NOTIFYITEMDRAW at the start asks for a call per row, and CDRF_NOTIFYSUBITEMDRAW
    // for a row asks for one per cell. Without either the cell stage would not be reached.
    onNotify = [&](NMHDR* header) -> std::optional<LRESULT> {
        if (header->code != NM_CUSTOMDRAW)
            return std::nullopt;
        auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
        switch (draw->nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT:
            return CDRF_NOTIFYSUBITEMDRAW;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
            // The colour is written into the list's own record, and the list reads it after the
            // call returns. Only the cell in row 1, column 1 is changed.
            if (draw->nmcd.dwItemSpec == 1 && draw->iSubItem == 1)
                draw->clrTextBk = red;
            return CDRF_DODEFAULT;
        default:
            return CDRF_DODEFAULT;
        }
    };
    Show();
    const QImage image = Tree()->viewport()->grab().toImage();
    QTreeView* tree = Tree();
    const QRect redCell = tree->visualRect(tree->model()->index(1, 1));
    const QRect plainCell = tree->visualRect(tree->model()->index(2, 1));
    // Two pixels from the left edge there is background only, as the texts of this column are
    // aligned to the right.
    EXPECT_EQ(image.pixelColor(redCell.left() + 2, redCell.center().y()), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(plainCell.left() + 2, plainCell.center().y()),
              tree->palette().color(QPalette::Base));

    bool sawPrepaint = false;
    // Counts cell calls by row and sub-item.
    std::map<std::pair<int, int>, int> cells;
    std::map<int, LPARAM> rowParams;
    for (const Notice& notice : NoticesOf(NM_CUSTOMDRAW)) {
        if (notice.stage == CDDS_PREPAINT)
            sawPrepaint = true;
        if (notice.stage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM))
            ++cells[{notice.item, notice.subItem}];
        if (notice.stage == CDDS_ITEMPREPAINT)
            rowParams[notice.item] = notice.param;
    }
    EXPECT_TRUE(sawPrepaint);
    // At least one call is asked for, not exactly one, since the window may be painted more than
    // once before and during the grab.
    EXPECT_GE(cells[std::make_pair(1, 1)], 1);
    EXPECT_GE(cells[std::make_pair(2, 0)], 1);
    EXPECT_EQ(rowParams[2], 102);

    const COLORREF back = static_cast<COLORREF>(SendMessageW(list, LVM_GETBKCOLOR, 0, 0));
    const QColor base = tree->palette().color(QPalette::Base);
    // A list with no colours of its own answers with those of the palette, packed as a COLORREF.
    EXPECT_EQ(back, RGB(static_cast<BYTE>(base.red()), static_cast<BYTE>(base.green()),
                        static_cast<BYTE>(base.blue())));
    const COLORREF text = static_cast<COLORREF>(SendMessageW(list, LVM_GETTEXTCOLOR, 0, 0));
    const QColor textColour = tree->palette().color(QPalette::Text);
    EXPECT_EQ(text, RGB(static_cast<BYTE>(textColour.red()), static_cast<BYTE>(textColour.green()),
                        static_cast<BYTE>(textColour.blue())));
}

TEST_F(ListViewTest, IconAndReportViewsFollowTheStyle) {
    HIMAGELIST small = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    HIMAGELIST large = ImageList_Create(32, 32, ILC_COLOR32, 1, 1);
    // The message returns the image list that was there before. It is null the first time, and the
    // handle itself when the same list is set again.
    EXPECT_EQ(SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(small)),
              0);
    EXPECT_EQ(SendMessageW(list, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(large)),
              0);
    EXPECT_EQ(SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(small)),
              reinterpret_cast<LRESULT>(small));
    Fill({u"one", u"two", u"three"});
    Show();
    EXPECT_EQ(SendMessageW(list, LVM_GETVIEW, 0, 0), static_cast<LRESULT>(LV_VIEW_DETAILS));
    // Only the type bits are replaced; the other styles in the same word, such as the border and
    // the tab stop, have to survive the change.
    const DWORD reportStyle = static_cast<DWORD>(GetWindowLongPtrW(list, GWL_STYLE));
    SetWindowLongPtrW(list, GWL_STYLE,
                      static_cast<LONG_PTR>((reportStyle & ~LVS_TYPEMASK) | LVS_ICON));
    // The icon view is a child of the tree, so the list keeps one window and one handle for both
    // views.
    auto* icons = Tree()->findChild<QListView*>();
    ASSERT_TRUE(icons);
    EXPECT_TRUE(icons->isVisible());
    EXPECT_EQ(icons->viewMode(), QListView::IconMode);
    EXPECT_EQ(icons->iconSize(), QSize(32, 32));
    EXPECT_EQ(SendMessageW(list, LVM_GETVIEW, 0, 0), static_cast<LRESULT>(LV_VIEW_ICON));
    // The visible widget has changed, but seen from outside the focus is still on the same window.
    EXPECT_EQ(GetFocus(), list);

    // Hit tests and rectangles speak of the icon view now.
    RECT bounds{};
    // The message reads from left which part of the row is wanted and then overwrites the
    // rectangle with the answer.
    bounds.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&bounds)));
    LVHITTESTINFO hit{};
    // The middle of the rectangle just returned has to hit the same row, which ties the two
    // messages together.
    hit.pt = {(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
    EXPECT_EQ(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
    EXPECT_TRUE(hit.flags & LVHT_ONITEM);
    // The point is in client coordinates of the list and has to be moved into the icon view's
    // viewport before Qt can click there.
    const QPoint inIcons = icons->viewport()->mapFrom(Tree(), QPoint(hit.pt.x, hit.pt.y));
    QTest::mouseClick(icons->viewport(), Qt::LeftButton, {}, inIcons);
    EXPECT_EQ(Selected(), std::vector<int>{1});

    // Changing the view by message also updates the type bits of the style, just as changing the
    // style above changed the view.
    SendMessageW(list, LVM_SETVIEW, LV_VIEW_DETAILS, 0);
    EXPECT_FALSE(icons->isVisible());
    EXPECT_EQ(GetWindowLongPtrW(list, GWL_STYLE) & LVS_TYPEMASK, LVS_REPORT);
    // The selection was made in the icon view. The report view shows it too, as both follow the
    // rows.
    EXPECT_TRUE(Tree()->selectionModel()->isRowSelected(1, QModelIndex()));
    EXPECT_EQ(Tree()->iconSize(), QSize(16, 16));

    // The list owns image lists that it does not share: the leak checker of the sanitizer build
    // sees them go with the window.
}

TEST_F(ListViewTest, SharedImageListsOutliveTheList) {
    HIMAGELIST small = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    // The style is set before the image list is handed over, so that the list does not become its
    // owner.
    SetWindowLongPtrW(list, GWL_STYLE, GetWindowLongPtrW(list, GWL_STYLE) | LVS_SHAREIMAGELISTS);
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(small));
    // The list goes first, while the test still owns the image list and can destroy it afterwards
    // exactly once.
    DestroyWindow(list);
    list = nullptr;
    // A list that freed it too would show as a double free under the sanitizers.
    EXPECT_TRUE(ImageList_Destroy(small));
}

TEST_F(ListViewTest, HitTestsAndItemRectanglesUseClientCoordinates) {
    Fill({u"one", u"two", u"three"});
    Show();
    RECT rect{};
    rect.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&rect)));
    // Qt gives the cell relative to the viewport; mapping it to the tree adds the header's height,
    // as client coordinates do.
    const QPoint topLeft =
        Viewport()->mapTo(Tree(), Tree()->visualRect(Tree()->model()->index(2, 0)).topLeft());
    EXPECT_EQ(rect.left, topLeft.x());
    EXPECT_EQ(rect.top, topLeft.y());
    // The columns are 120 and 80 wide, and the bounds cover both and not only the name.
    EXPECT_EQ(rect.right - rect.left, 200) << "the row spans its columns";
    LVHITTESTINFO hit{};
    // 150 from the left is already in the second column, which begins at 120, and still counts as
    // a hit on row 2.
    hit.pt = {rect.left + 150, (rect.top + rect.bottom) / 2};
    EXPECT_EQ(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 2);
    EXPECT_EQ(hit.flags, LVHT_ONITEMLABEL);
    // A hundred pixels below the last row there is nothing to hit, so the result is -1 and the
    // flags say so.
    hit.pt = {rect.left + 5, rect.bottom + 100};
    EXPECT_EQ(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);
    EXPECT_EQ(hit.flags, LVHT_NOWHERE);
    EXPECT_TRUE(SendMessageW(list, LVM_ENSUREVISIBLE, 2, FALSE));
    // The list has three rows, so row 7 cannot be scrolled to and the message fails.
    EXPECT_FALSE(SendMessageW(list, LVM_ENSUREVISIBLE, 7, FALSE));
}

} // namespace
