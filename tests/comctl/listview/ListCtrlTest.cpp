// The framework's wrappers of the list view and its header, on a live control.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QListView>
#include <QTreeView>

#include <string>

#include "platform/framework/HeaderCtrl.h"
#include "platform/framework/ListCtrl.h"
#include "platform/win/ImageListApi.h"
#include "platform/win/WindowWidgets.h"
#include "tests/support/TestEnvironment.h"
#include "tests/win/WindowTestSupport.h"

namespace {

// Calls the list and header wrappers on a live report view and compares their answers with each
// other and with the Qt widgets behind the handles. SetUp counts the live windows before it
// creates the parent and the list; TearDown destroys both and expects the same count, so a test
// that leaves a window behind fails. Each test starts with a list that has no columns or rows and
// adds what it needs.
class ListCtrlTest : public ReleasedResourcesTest {
protected:
    void SetUp() override {
        ReleasedResourcesTest::SetUp();
        RegisterTestWindowClasses();
        // Messages left from earlier work are handled before the count, so they cannot change it
        // later.
        PumpPendingMessages();
        windowsAtStart = LiveWindowCount();
        top = CreateWindowExW(0, kTestWindowClass, u"Lists", WS_OVERLAPPED | WS_CAPTION, 20, 20,
                              420, 320, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(top);
        ASSERT_TRUE(control.Create(LVS_REPORT | WS_VISIBLE | WS_BORDER, RECT{10, 10, 390, 270},
                                   CWnd::FromHandle(top), 7));
    }

    void TearDown() override {
        // Destroying the parent would take the child window along, so the list is destroyed first,
        // through its own wrapper.
        control.DestroyWindow();
        DestroyWindow(top);
        PumpPendingMessages();
        EXPECT_EQ(LiveWindowCount(), windowsAtStart);
        ReleasedResourcesTest::TearDown();
    }

    HWND top = nullptr;
    CListCtrl control;

private:
    int windowsAtStart = 0;
};

// Gets the rows' item data, not their indexes. A negative result puts the first one ahead: for 9
// and 6 it is 6 - 9 = -3, so the larger value comes first.
int CompareDescending(LPARAM first, LPARAM second, LPARAM sortData) {
    EXPECT_EQ(sortData, 77);
    return static_cast<int>(second - first);
}

TEST_F(ListCtrlTest, RowsGoThroughTheTypedCalls) {
    EXPECT_EQ(control.InsertColumn(0, u"Name", LVCFMT_LEFT, 120), 0);
    EXPECT_EQ(control.InsertColumn(1, u"Size", LVCFMT_RIGHT, 75, 1), 1);
    EXPECT_EQ(control.InsertItem(0, u"first"), 0);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    item.iItem = 1;
    item.pszText = const_cast<LPWSTR>(u"second");
    item.lParam = 5;
    item.state = LVIS_SELECTED;
    item.stateMask = LVIS_SELECTED;
    EXPECT_EQ(control.InsertItem(&item), 1);
    EXPECT_EQ(control.GetItemCount(), 2);

    // At 700 units, a read through a shorter fixed buffer would come back cut.
    const std::u16string longText(700, u'x');
    EXPECT_TRUE(control.SetItemText(0, 1, longText.c_str()));
    EXPECT_EQ(control.GetItemText(0, 1).AsU16String(), longText) << "texts of any length";
    EXPECT_EQ(control.GetItemText(1, 0).AsU16String(), u"second");
    EXPECT_TRUE(control.SetItemData(0, 9));
    EXPECT_EQ(control.GetItemData(0), 9u);
    EXPECT_EQ(control.GetItemData(1), 5u);

    LVITEMW read{};
    read.mask = LVIF_PARAM | LVIF_STATE;
    read.iItem = 1;
    read.stateMask = LVIS_SELECTED;
    ASSERT_TRUE(control.GetItem(&read));
    EXPECT_EQ(read.state, LVIS_SELECTED);
    // The mask now names the item data alone, so SetItem leaves the state as it is; the count of
    // two selected rows below relies on that.
    read.mask = LVIF_PARAM;
    read.lParam = 6;
    EXPECT_TRUE(control.SetItem(&read));
    EXPECT_EQ(control.GetItemData(1), 6u);

    EXPECT_TRUE(
        control.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
    // Only the bits asked for come back: the row is focused too, but that bit was not in the
    // question, and the cut bit is not set.
    EXPECT_EQ(control.GetItemState(0, LVIS_SELECTED | LVIS_CUT), LVIS_SELECTED);
    EXPECT_EQ(control.GetSelectedCount(), 2u);
    // The search begins after the given row, so -1 includes row 0, while starting at 0 finds row
    // 1.
    EXPECT_EQ(control.GetNextItem(-1, LVNI_FOCUSED), 0);
    EXPECT_EQ(control.GetNextItem(0, LVNI_SELECTED), 1);

    // Row 0 holds 9 and row 1 holds 6, so descending order leaves them in place; ascending order
    // would bring "second" to the top.
    EXPECT_TRUE(control.SortItems(&CompareDescending, 77));
    EXPECT_EQ(control.GetItemData(0), 9u);
    EXPECT_EQ(control.GetItemText(0, 0).AsU16String(), u"first");

    EXPECT_TRUE(control.DeleteItem(0));
    EXPECT_EQ(control.GetItemCount(), 1);
    EXPECT_TRUE(control.DeleteAllItems());
    EXPECT_EQ(control.GetItemCount(), 0);
}

TEST_F(ListCtrlTest, ColumnsHeaderImagesAndGeometry) {
    control.InsertColumn(0, u"Name", LVCFMT_LEFT, 120);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.pszText = const_cast<LPWSTR>(u"Type");
    column.cx = 90;
    column.fmt = LVCFMT_LEFT;
    EXPECT_EQ(control.InsertColumn(1, &column), 1);
    EXPECT_EQ(control.GetColumnWidth(1), 90);
    EXPECT_TRUE(control.SetColumnWidth(1, 60));
    EXPECT_EQ(control.GetColumnWidth(1), 60);

    CHeaderCtrl* header = control.GetHeaderCtrl();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->GetItemCount(), 2);
    HDITEMW item{};
    item.mask = HDI_FORMAT | HDI_WIDTH;
    ASSERT_TRUE(header->GetItem(1, &item));
    EXPECT_EQ(item.cxy, 60);
    // The format was read before the sort bit is added, so the alignment bits survive, and the
    // narrowed mask keeps the width out of the write.
    item.mask = HDI_FORMAT;
    item.fmt |= HDF_SORTDOWN;
    EXPECT_TRUE(header->SetItem(1, &item));
    auto* tree = qobject_cast<QTreeView*>(WidgetOfWindow(control.GetSafeHwnd()));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->header()->sortIndicatorSection(), 1);
    EXPECT_EQ(tree->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_TRUE(control.DeleteColumn(0));
    EXPECT_EQ(header->GetItemCount(), 1);

    // An object the owner attached to the header window is the one handed out.
    CHeaderCtrl own;
    ASSERT_TRUE(own.SubclassWindow(header->GetSafeHwnd()));
    EXPECT_EQ(control.GetHeaderCtrl(), &own);
    // Detached while both still exist, since the object ends with the test body, before TearDown
    // destroys the list.
    own.UnsubclassWindow();

    HIMAGELIST small = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    // The return value is the list set before, null the first time. Without LVS_SHAREIMAGELISTS
    // the control owns the image list, so the test does not destroy it.
    EXPECT_EQ(control.SetImageList(small, LVSIL_SMALL), nullptr);
    EXPECT_EQ(control.GetImageList(LVSIL_SMALL), small);
    EXPECT_EQ(control.GetImageList(LVSIL_NORMAL), nullptr);

    // No colour has been set, so the background must be the base colour of the Qt palette.
    const QColor base = tree->palette().color(QPalette::Base);
    EXPECT_EQ(control.GetBkColor(),
              RGB(static_cast<BYTE>(base.red()), static_cast<BYTE>(base.green()),
                  static_cast<BYTE>(base.blue())));
    EXPECT_NE(control.GetTextColor(), control.GetBkColor());

    control.InsertItem(0, u"row");
    RECT rect{};
    ASSERT_TRUE(control.GetItemRect(0, &rect, LVIR_BOUNDS));
    UINT flags = 0;
    EXPECT_EQ(control.HitTest(POINT{rect.left + 30, (rect.top + rect.bottom) / 2}, &flags), 0);
    EXPECT_TRUE(flags & LVHT_ONITEM);
    // There is only row 0, so asking for row 3 must fail.
    EXPECT_FALSE(control.GetItemRect(3, &rect, LVIR_BOUNDS));
    EXPECT_TRUE(control.EnsureVisible(0, FALSE));
}

TEST_F(ListCtrlTest, ModifyStyleSwitchesTheView) {
    EXPECT_FALSE(control.ModifyStyle(0, LVS_REPORT)) << "nothing to change";
    // The view type is a value within LVS_TYPEMASK, not a flag. LVS_ICON is 0, so adding it alone
    // would change nothing; the old type has to be removed by the mask.
    EXPECT_TRUE(control.ModifyStyle(LVS_TYPEMASK, LVS_ICON));
    EXPECT_EQ(control.GetStyle() & LVS_TYPEMASK, LVS_ICON);
    auto* tree = qobject_cast<QTreeView*>(WidgetOfWindow(control.GetSafeHwnd()));
    auto* icons = tree->findChild<QListView*>();
    ASSERT_TRUE(icons);
    // The parent window is never shown, so isVisible would be false in either view; isHidden tells
    // whether this child itself was hidden.
    EXPECT_FALSE(icons->isHidden());
    EXPECT_TRUE(control.ModifyStyle(LVS_TYPEMASK, LVS_REPORT | LVS_SHAREIMAGELISTS));
    EXPECT_TRUE(icons->isHidden());
}

} // namespace
