#pragma once
// Internal to platform/comctl: one list-view window, the answers to its messages and the Qt
// views that show it. Its parts, each with its contract in its own header: the rows with their
// state bits and item records (ListItems, over the row store ListRows), the columns
// (ListColumnSet), the batching of model resets (ListResetBatch) and the selection shown in Qt
// (ListSelectionSync). ListModel shows rows and columns to Qt's views and only reads them.
//
// The class is defined in four files: ListView.cpp (the window class, message handling and
// input, with the keys of its own in ListKeyboard), ListViewControl.cpp (rows, columns, image
// lists, geometry and views), ListViewSelection.cpp (state changes with their notifications, and
// the user's selection coming back from Qt) and ListViewCustomDraw.cpp (the custom-draw pass).

#include <memory>

#include "platform/comctl/Header.h"
#include "platform/comctl/ListColumnSet.h"
#include "platform/comctl/ListItems.h"
#include "platform/comctl/ListKeyboard.h"
#include "platform/comctl/ListResetBatch.h"
#include "platform/comctl/ListSelectionSync.h"
#include "platform/comctl/ViewRecords.h"
#include "platform/win/WindowApi.h"

class QAbstractItemView;
class QItemSelection;
class QModelIndex;
class QPoint;
class QRect;
class ListTreeView;
class ListIconView;
class ListModel;
class ListDelegate;

// What custom drawing decided for one cell.
struct ListCellLook {
    bool skip = false;
    bool customText = false;
    COLORREF text = 0;
    bool customBack = false;
    COLORREF back = 0;
};

class ListViewControl final : public HeaderItems, private ListResetBatch::Client {
public:
    ListViewControl(HWND window, ListTreeView* tree, DWORD style);
    ~ListViewControl() override;
    ListViewControl(const ListViewControl&) = delete;
    ListViewControl& operator=(const ListViewControl&) = delete;

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    // Before the window's state goes: the Qt side stops reading it.
    void Detach();

    // For the model and the delegate.
    int ModelRowCount() const { return batch->RowCount(); }
    int ModelColumnCount() const { return batch->ColumnCount(); }
    const ListRow* RowAt(int row) const { return items.At(row); }
    const ListColumn* ColumnAt(int column) const { return columns.At(column); }
    int SubItemOfColumn(int column) const { return columns.SubItemOf(column); }
    bool IconMode() const;
    HIMAGELIST ShownImageList() const;
    ListCellLook CellLook(int row, int column, bool report);
    void BeginPaintPass(const QRect& area);
    void EndPaintPass(const QRect& area);

    // HeaderItems: the columns.
    int HeaderItemCount() const override;
    BOOL GetHeaderItem(int index, HDITEMW& item) const override;
    BOOL SetHeaderItem(int index, const HDITEMW& item) override;
    int InsertHeaderItem(int index, const HDITEMW& item) override;
    BOOL DeleteHeaderItem(int index) override;
    void HeaderItemResized(int index, int width) override;

    // Qt's selection model changed through the user's input.
    void QtSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void QtCurrentChanged(const QModelIndex& current, const QModelIndex& previous);

private:
    // ListResetBatch::Client.
    int CurrentRowCount() const override { return items.Count(); }
    int CurrentColumnCount() const override { return columns.ShownCount(); }
    void EnterModelReset() override;
    void LeaveModelReset() override;
    void ModelResetTaken() override;

    // Messages.
    LRESULT HandleOther(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT InsertItem(const LVITEMW* item);
    BOOL SetItem(const LVITEMW* item);
    BOOL SetItemText(int row, const LVITEMW* item);
    BOOL SetItemState(int row, const LVITEMW* item);
    BOOL DeleteItem(int row);
    BOOL DeleteAllItems();
    int InsertColumn(int index, const LVCOLUMNW* info);
    BOOL DeleteColumn(int index);
    BOOL SetColumn(int index, const LVCOLUMNW* info);
    BOOL SetColumnWidth(int index, int width);
    HIMAGELIST SetImageList(int type, HIMAGELIST list);
    HIMAGELIST ImageList(int type) const;
    BOOL SortItems(LPARAM sortData, PFNLVCOMPARE compare);
    int HitTest(LVHITTESTINFO* info);
    BOOL ItemRect(int row, RECT* rect);
    BOOL EnsureVisible(int row);
    LRESULT SetView(DWORD view);
    COLORREF BackColour() const;
    COLORREF TextColour() const;

    // Input.
    LRESULT SendActivation(UINT code, LPARAM point, WPARAM keys);
    LRESULT KeyDown(WPARAM key, LPARAM lParam);

    // Rows' state: changes the bits, shows them in Qt when asked, notifies LVN_ITEMCHANGED.
    // False when the window went away during the notification.
    bool ChangeState(int row, UINT state, UINT mask, bool toQt);
    bool NotifyItemChanged(int row, UINT oldState, UINT newState);
    void PushRowToQt(int row, UINT oldState, UINT newState);
    void SyncSelectionToQt();
    bool ClearOtherStates(int keep, UINT mask);

    // Model changes, told to the views at once or batched.
    void AllRowsChanged();
    // A column's header changed, or with the layout its cells.
    void ColumnChanged(int index, ListColumnSet::Change change);
    void SetCellText(int row, int subItem, LPCWSTR text);
    void ApplyIconSizes();
    void RemoveRow(int row);

    // Views.
    void ApplyStyle(DWORD newStyle);
    QAbstractItemView* ActiveView() const;
    QModelIndex IndexOf(int row, int column) const;
    QPoint ClientToViewport(const QPoint& point) const;
    QRect ViewportToClient(const QRect& rect) const;
    QRect IconRectOf(const QRect& cell) const;
    void ApplyColumnWidth(int index);

    // Whether the control outlived a call out: a notification's receiver may destroy the window.
    // Guards live on the stack and end in the reverse order of their making; the control's end
    // marks every guard still standing.
    class LifetimeGuard {
    public:
        explicit LifetimeGuard(const ListViewControl& control)
            : control(&control), outer(control.innermostGuard) {
            control.innermostGuard = this;
        }
        ~LifetimeGuard() {
            if (control)
                control->innermostGuard = outer;
        }
        LifetimeGuard(const LifetimeGuard&) = delete;
        LifetimeGuard& operator=(const LifetimeGuard&) = delete;
        bool Alive() const { return control != nullptr; }

    private:
        friend class ListViewControl;
        const ListViewControl* control;
        LifetimeGuard* outer;
    };
    static bool Alive(const LifetimeGuard& guard) { return guard.Alive(); }

    HWND window;
    HWND headerWindow = nullptr;
    DWORD style;
    ListItems items;
    ListColumnSet columns;
    HIMAGELIST normalImages = nullptr;
    HIMAGELIST smallImages = nullptr;
    HIMAGELIST stateImages = nullptr;
    ListKeyboard keyboard;

    ListTreeView* tree;
    ListIconView* icons = nullptr;
    ListModel* model = nullptr;
    ListDelegate* delegate = nullptr;
    std::unique_ptr<ListResetBatch> batch;
    std::unique_ptr<ListSelectionSync> selection;
    // Section sizes that change meanwhile are ours or a reset's, not the user's.
    bool resizingSections = false;

    // The paint pass under way: the parent's answers for it and for the row being painted.
    LRESULT paintAnswer = 0;
    int passRow = -1;
    LRESULT itemAnswer = 0;
    COLORREF itemText = 0;
    COLORREF itemBack = 0;

    mutable LifetimeGuard* innermostGuard = nullptr;
};
