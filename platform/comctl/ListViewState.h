#pragma once
// Internal to platform/comctl: the list view's state. Rows, columns and image lists are plain
// data here; the Qt views show them through ListModel, which only reads this state. Selection
// and focus live in the rows' state bits; the views' selection model mirrors them.
//
// Batching: while WM_SETREDRAW FALSE holds the window's drawing, changes send no model signals.
// The first change begins one model reset and freezes the counts the views see; WM_SETREDRAW
// TRUE (or a query that needs the views' layout) ends it.
//
// The class is defined in four files, as the tree view's parts are: ListView.cpp (the window
// class, message handling and input, with the keys of its own in ListKeyboard), ListViewState.cpp
// (the state itself over the row store, ListRows, with columns, image lists, batching, geometry and
// views), ListViewSelection.cpp (selection and focus kept in step with Qt's selection model) and
// ListViewCustomDraw.cpp (the custom-draw pass).

#include <string>
#include <vector>

#include "platform/comctl/Header.h"
#include "platform/comctl/ListKeyboard.h"
#include "platform/comctl/ListRows.h"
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

struct ListColumn {
    std::u16string title;
    int format = HDF_LEFT; // header format: justification and the sort arrow
    int width = 100;
    int subItem = 0;
    LPARAM headerParam = 0;
};

// What custom drawing decided for one cell.
struct ListCellLook {
    bool skip = false;
    bool customText = false;
    COLORREF text = 0;
    bool customBack = false;
    COLORREF back = 0;
};

class ListViewState final : public HeaderItems {
public:
    ListViewState(HWND window, ListTreeView* tree, DWORD style);
    ~ListViewState() override;
    ListViewState(const ListViewState&) = delete;
    ListViewState& operator=(const ListViewState&) = delete;

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    // Before the window's state goes: the Qt side stops reading it.
    void Detach();

    // For the model and the delegate.
    int ModelRowCount() const;
    int ModelColumnCount() const;
    const ListRow* RowAt(int row) const;
    const ListColumn* ColumnAt(int column) const;
    int SubItemOfColumn(int column) const;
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
    // Marks changes that the state makes to Qt's selection model itself, which must not come
    // back as the user's.
    class QtSyncScope {
    public:
        explicit QtSyncScope(ListViewState& state) : state(state) { ++state.qtSyncDepth; }
        ~QtSyncScope() { --state.qtSyncDepth; }
        QtSyncScope(const QtSyncScope&) = delete;
        QtSyncScope& operator=(const QtSyncScope&) = delete;

    private:
        ListViewState& state;
    };

    // Messages.
    LRESULT HandleOther(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT InsertItem(const LVITEMW* item);
    BOOL SetItem(const LVITEMW* item);
    BOOL GetItem(LVITEMW* item) const;
    BOOL SetItemText(int row, const LVITEMW* item);
    int GetItemText(int row, LVITEMW* item) const;
    BOOL SetItemState(int row, const LVITEMW* item);
    int GetNextItem(int start, UINT flags) const;
    BOOL DeleteItem(int row);
    BOOL DeleteAllItems();
    int InsertColumn(int index, const LVCOLUMNW* info);
    BOOL DeleteColumn(int index);
    BOOL GetColumn(int index, LVCOLUMNW* info) const;
    BOOL SetColumn(int index, const LVCOLUMNW* info);
    int ColumnWidth(int index) const;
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

    // Rows' state: changes the bits, mirrors them to Qt when asked, notifies LVN_ITEMCHANGED.
    // False when the window went away during the notification.
    bool ChangeState(int row, UINT state, UINT mask, bool toQt);
    bool NotifyItemChanged(int row, UINT oldState, UINT newState);
    void PushRowToQt(int row, UINT oldState, UINT newState);
    void SyncSelectionToQt();
    void SyncCurrentToQt();
    int FocusedRow() const;
    bool ClearOtherStates(int keep, UINT mask);

    // Model batching.
    bool Batching() const;
    void EnsurePendingReset();
    void FlushPendingReset();
    // Runs a change that the views learn of by one model reset (at once, or when batching ends).
    template <typename Change>
    void ResetWith(Change change);
    void AfterReset();
    void AllRowsChanged();
    void SetCellText(int row, int subItem, LPCWSTR text);
    void ApplyIconSizes();
    void RemoveRow(int row);
    void NoteSelected(size_t row) { noSelectionBefore = std::min(noSelectionBefore, row); }
    // Ends the pending reset once control is back in the event loop.
    void ScheduleFlush();

    // Views.
    void ApplyStyle(DWORD newStyle);
    QAbstractItemView* ActiveView() const;
    QModelIndex IndexOf(int row, int column) const;
    QPoint ClientToViewport(const QPoint& point) const;
    QRect ViewportToClient(const QRect& rect) const;
    QRect IconRectOf(const QRect& cell) const;
    void ApplyColumnWidth(int index);

    // Whether the state outlived a call out: a notification's receiver may destroy the window.
    // Guards live on the stack and end in the reverse order of their making; the state's end
    // marks every guard still standing.
    class LifetimeGuard {
    public:
        explicit LifetimeGuard(const ListViewState& state)
            : state(&state), outer(state.innermostGuard) {
            state.innermostGuard = this;
        }
        ~LifetimeGuard() {
            if (state)
                state->innermostGuard = outer;
        }
        LifetimeGuard(const LifetimeGuard&) = delete;
        LifetimeGuard& operator=(const LifetimeGuard&) = delete;
        bool Alive() const { return state != nullptr; }

    private:
        friend class ListViewState;
        const ListViewState* state;
        LifetimeGuard* outer;
    };
    static bool Alive(const LifetimeGuard& guard) { return guard.Alive(); }

    HWND window;
    HWND headerWindow = nullptr;
    DWORD style;
    ListRowStore rows;
    std::vector<ListColumn> columns;
    HIMAGELIST normalImages = nullptr;
    HIMAGELIST smallImages = nullptr;
    HIMAGELIST stateImages = nullptr;
    ListKeyboard keyboard;
    int selectedCount = 0;
    // No row before this one is selected (a lower bound, moved on by the scans for selected
    // rows and back by every row that becomes selected).
    mutable size_t noSelectionBefore = 0;

    ListTreeView* tree;
    ListIconView* icons = nullptr;
    ListModel* model = nullptr;
    ListDelegate* delegate = nullptr;

    bool resetPending = false;
    int frozenRows = 0;
    int frozenColumns = 0;
    int qtSyncDepth = 0;
    bool resizingSections = false;
    bool flushScheduled = false;

    // The paint pass under way: the parent's answers for it and for the row being painted.
    LRESULT paintAnswer = 0;
    int passRow = -1;
    LRESULT itemAnswer = 0;
    COLORREF itemText = 0;
    COLORREF itemBack = 0;

    mutable LifetimeGuard* innermostGuard = nullptr;
};
