// The list view's state changes with their LVN_ITEMCHANGED notifications, shown in Qt's
// selection model through ListSelectionSync, and the user's changes in Qt coming back as state
// changes.

#include <QItemSelectionModel>

#include "platform/comctl/ListModel.h"
#include "platform/comctl/ListViewControl.h"
#include "platform/comctl/ViewSupport.h"
#include "platform/win/WindowWidgets.h"

QModelIndex ListViewControl::IndexOf(int row, int column) const {
    return model->index(row, column);
}

void ListViewControl::SyncSelectionToQt() {
    if (!batch->Open())
        selection->ShowAll(items, ModelColumnCount());
}

void ListViewControl::PushRowToQt(int row, UINT oldState, UINT newState) {
    if (batch->Open())
        return;
    selection->ShowRow(row, oldState, newState);
    // The exclusive or leaves just the bits that changed. Cut and overlay bits are no part of a Qt
    // selection, so the model has to announce the row for them to show.
    if ((oldState ^ newState) & (LVIS_CUT | LVIS_OVERLAYMASK)) {
        const ListSelectionSync::Echo echo(*selection);
        model->RowChanged(row);
    }
}

bool ListViewControl::NotifyItemChanged(int row, UINT oldState, UINT newState) {
    const LifetimeGuard token(*this);
    NMLISTVIEW change{};
    change.iItem = row;
    change.uNewState = newState;
    change.uOldState = oldState;
    change.uChanged = LVIF_STATE;
    // For row -1, which stands for all rows, there is no record and lParam stays 0.
    if (const ListRow* shown = RowAt(row))
        change.lParam = shown->param;
    SendNotification(window, LVN_ITEMCHANGED, &change.hdr);
    return Alive(token);
}

bool ListViewControl::ChangeState(int row, UINT state, UINT mask, bool toQt) {
    const ListRow* changed = RowAt(row);
    // True means that the control still exists, not that something changed, so a missing row or an
    // unchanged state also returns true.
    if (!changed)
        return true;
    const UINT oldState = changed->state;
    // Only bits in the mask move: a focused and selected row (3) with state 0 and mask
    // LVIS_SELECTED (2) keeps its focus and becomes 1.
    const UINT newState = (oldState & ~mask) | (state & mask);
    if (oldState == newState)
        return true;
    // The batch opens before the row changes, as a model reset has to be announced ahead of the
    // change it covers.
    if (batch->Batching())
        batch->Begin();
    items.SetState(static_cast<size_t>(row), newState);
    // A change that came from Qt is already shown there, so those callers pass false.
    if (toQt)
        PushRowToQt(row, oldState, newState);
    return NotifyItemChanged(row, oldState, newState);
}

bool ListViewControl::ClearOtherStates(int keep, UINT mask) {
    // With nothing selected there is no selection to clear, and dropping the bit can save the walk
    // over all rows.
    if ((mask & LVIS_SELECTED) && items.SelectedCount() == 0)
        mask &= ~LVIS_SELECTED;
    if (!mask)
        return true;
    const LifetimeGuard token(*this);
    // The size is read on each turn because a notified parent may remove rows. A keep of -1
    // matches no row, so all of them are cleared.
    for (size_t row = 0; row < items.size(); ++row)
        if (static_cast<int>(row) != keep && (items[row].state & mask)) {
            if (!ChangeState(static_cast<int>(row), 0, mask, true))
                return false;
        }
    return Alive(token);
}

void ListViewControl::QtSelectionChanged(const QItemSelection& selected,
                                         const QItemSelection& deselected) {
    if (selection->Echoing() || batch->Open())
        return;
    ScopedQtDispatch dispatch;
    const LifetimeGuard token(*this);
    auto apply = [&](const QItemSelection& ranges, UINT state) {
        for (const QItemSelectionRange& range : ranges)
            for (int row = range.top(); row <= range.bottom(); ++row) {
                if (!Alive(token))
                    return false;
                if (!ChangeState(row, state, LVIS_SELECTED, false))
                    return false;
            }
        return true;
    };
    // Deselection goes first: when the selection moves from row 2 to row 5, the parent hears that
    // 2 lost it before 5 gains it. If the window goes during the first part, the second is not
    // tried.
    if (apply(deselected, 0))
        apply(selected, LVIS_SELECTED);
}

void ListViewControl::QtCurrentChanged(const QModelIndex& current,
                                       const QModelIndex& /*previous*/) {
    if (selection->Echoing() || batch->Open())
        return;
    ScopedQtDispatch dispatch;
    const int row = current.isValid() ? current.row() : -1;
    // The old focus is found in the rows' state bits, not taken from Qt's previous index. An
    // invalid current index gives -1, which takes the focus from every row.
    if (!ClearOtherStates(row, LVIS_FOCUSED))
        return;
    if (row >= 0)
        ChangeState(row, LVIS_FOCUSED, LVIS_FOCUSED, false);
}
