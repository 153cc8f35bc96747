#pragma once
// Internal to platform/comctl: a list view's rows (ListRowStore) with what the item messages ask
// of them, as plain data. The rows' state bits are the selection's and focus's truth; the table
// keeps the count of selected rows in step with every change it makes, and a lower bound below
// which no row is selected, so that finding the first selected row again after each of a run of
// deletions walks the rows once. It knows nothing of the views or the notifications.

#include <algorithm>
#include <string_view>

#include "platform/comctl/ListRows.h"
#include "platform/comctl/ViewRecords.h"

class ListItems {
public:
    std::size_t size() const { return rows.size(); }
    bool empty() const { return rows.empty(); }
    int Count() const { return static_cast<int>(rows.size()); }
    // Null out of range.
    const ListRow* At(int row) const {
        return row >= 0 && static_cast<std::size_t>(row) < rows.size()
                   ? &rows[static_cast<std::size_t>(row)]
                   : nullptr;
    }
    const ListRow& operator[](std::size_t row) const { return rows[row]; }
    const ListRowStore& Rows() const { return rows; }

    // A row with its first sub-item's text.
    void Insert(std::size_t at, LPARAM param, int image, UINT state, std::u16string_view text);
    void Erase(std::size_t row);
    void Clear();
    void SetText(std::size_t row, int subItem, std::u16string_view text) {
        rows.SetText(row, subItem, text);
    }
    void SetParam(std::size_t row, LPARAM param) { rows[row].param = param; }
    void SetImage(std::size_t row, int image) { rows[row].image = image; }
    // Puts the rows in a new order: rowAt(i) is the row that goes to position i, each row once.
    template <typename RowAt>
    void Reorder(RowAt rowAt) {
        rows.Reorder(rowAt);
        noSelectionBefore = 0;
    }

    // The row's state bits become newState.
    void SetState(std::size_t row, UINT newState);
    // Every row's bits under the mask become the state's; onFirstChange() runs before the first
    // row changes. Returns whether any row changed.
    template <typename OnFirstChange>
    bool SetEveryState(UINT state, UINT mask, OnFirstChange onFirstChange);

    int SelectedCount() const { return selectedCount; }
    // The first row after start (-1: from the top) whose bits hold all of the flags (LVNI_).
    int Next(int start, UINT flags) const;
    int FocusedRow() const;

    // LVM_GETITEMW and LVM_GETITEMTEXTW: false (0 units) for a row out of range.
    bool Read(LVITEMW& item) const;
    int ReadText(int row, LVITEMW& item) const;

private:
    void NoteSelected(std::size_t row) { noSelectionBefore = std::min(noSelectionBefore, row); }

    ListRowStore rows;
    int selectedCount = 0;
    // No row before this one is selected (a lower bound, moved on by the scans for selected
    // rows and back by every row that becomes selected).
    mutable std::size_t noSelectionBefore = 0;
};

template <typename OnFirstChange>
bool ListItems::SetEveryState(UINT state, UINT mask, OnFirstChange onFirstChange) {
    bool changed = false;
    for (ListRow& each : rows) {
        const UINT newState = (each.state & ~mask) | (state & mask);
        if (newState == each.state)
            continue;
        if (!changed)
            onFirstChange();
        changed = true;
        if ((newState ^ each.state) & LVIS_SELECTED)
            selectedCount += (newState & LVIS_SELECTED) ? 1 : -1;
        each.state = newState;
    }
    if (changed && (state & mask & LVIS_SELECTED))
        NoteSelected(0);
    return changed;
}
