// The list view's selection and focus: the rows' state bits are the truth, Qt's selection
// model mirrors them, and the user's changes in Qt come back as state changes with their
// LVN_ITEMCHANGED notifications.

#include <QItemSelectionModel>

#include <algorithm>

#include "platform/comctl/ListModel.h"
#include "platform/comctl/ListViewState.h"
#include "platform/comctl/ListWidgets.h"
#include "platform/comctl/ViewSupport.h"
#include "platform/win/WindowWidgets.h"

// ---- Selection and focus ------------------------------------------------------------------

QModelIndex ListViewState::IndexOf(int row, int column) const {
    return model->index(row, column);
}

void ListViewState::SyncCurrentToQt() {
    if (resetPending)
        return;
    // Changes made here raise Qt's signals too; QtSelectionChanged and QtCurrentChanged ignore
    // them while qtSyncDepth is above zero, so they do not return as the user's.
    QtSyncScope sync(*this);
    QItemSelectionModel* selection = tree->selectionModel();
    const int focused = FocusedRow();
    if (focused >= 0)
        selection->setCurrentIndex(IndexOf(focused, 0), QItemSelectionModel::NoUpdate);
    else
        selection->clearCurrentIndex();
}

void ListViewState::SyncSelectionToQt() {
    if (resetPending)
        return;
    QtSyncScope sync(*this);
    QItemSelectionModel* selectionModel = tree->selectionModel();
    if (selectedCount == 0) {
        selectionModel->clearSelection();
    } else {
        // Each run of selected rows as one range of whole rows: widening the ranges to rows
        // (QItemSelectionModel::Rows) merges every range with all before it, which costs the
        // square of the runs when many rows are selected apart.
        QItemSelection selection;
        // The first row of the open run, or -1 between runs. With rows 1, 2 and 4 selected out of
        // five, the ranges are 1 to 2 and 4 to 4.
        int runStart = -1;
        const int count = static_cast<int>(rows.size());
        const int lastColumn = std::max(0, ModelColumnCount() - 1);
        // Runs one step past the last row; that step counts as unselected and closes a run that
        // reaches the end.
        for (int row = 0; row <= count; ++row) {
            const bool selected =
                row < count && (rows[static_cast<size_t>(row)].state & LVIS_SELECTED);
            if (selected && runStart < 0)
                runStart = row;
            else if (!selected && runStart >= 0) {
                selection.select(IndexOf(runStart, 0), IndexOf(row - 1, lastColumn));
                runStart = -1;
            }
        }
        selectionModel->select(selection, QItemSelectionModel::ClearAndSelect);
    }
    SyncCurrentToQt();
}

// Passes on only the bits that differ, so an unchanged selection or focus costs Qt nothing. During
// a pending reset it does nothing, since AfterReset mirrors the whole state later.
void ListViewState::PushRowToQt(int row, UINT oldState, UINT newState) {
    if (resetPending)
        return;
    QtSyncScope sync(*this);
    const UINT changed = oldState ^ newState;
    QItemSelectionModel* selection = tree->selectionModel();
    if (changed & LVIS_SELECTED)
        selection->select(IndexOf(row, 0),
                          ((newState & LVIS_SELECTED) ? QItemSelectionModel::Select
                                                      : QItemSelectionModel::Deselect) |
                              QItemSelectionModel::Rows);
    if (changed & LVIS_FOCUSED) {
        if (newState & LVIS_FOCUSED)
            selection->setCurrentIndex(IndexOf(row, 0), QItemSelectionModel::NoUpdate);
        else if (selection->currentIndex().row() == row)
            selection->clearCurrentIndex();
    }
    // The selection model knows nothing of cut and overlay bits, so the row is announced as
    // changed through the model.
    if (changed & (LVIS_CUT | LVIS_OVERLAYMASK))
        model->RowChanged(row);
}

int ListViewState::FocusedRow() const {
    for (size_t row = 0; row < rows.size(); ++row)
        if (rows[row].state & LVIS_FOCUSED)
            return static_cast<int>(row);
    return -1;
}

// Returns false when the parent destroyed the list in its handler; the caller must then touch no
// member. Row -1, which stands for all rows, matches no row and leaves lParam at 0.
bool ListViewState::NotifyItemChanged(int row, UINT oldState, UINT newState) {
    const LifetimeGuard token(*this);
    NMLISTVIEW change{};
    change.iItem = row;
    change.uNewState = newState;
    change.uOldState = oldState;
    change.uChanged = LVIF_STATE;
    if (const ListRow* shown = RowAt(row))
        change.lParam = shown->param;
    SendNotification(window, LVN_ITEMCHANGED, &change.hdr);
    return Alive(token);
}

// Sets the bits in mask to those of state and keeps the others: a selected and focused row given
// state 0 with mask LVIS_SELECTED stays focused. A missing row or an unchanged state counts as
// success without a notification; false means the list is gone.
bool ListViewState::ChangeState(int row, UINT state, UINT mask, bool toQt) {
    if (!RowAt(row))
        return true;
    ListRow& changed = rows[static_cast<size_t>(row)];
    const UINT oldState = changed.state;
    const UINT newState = (oldState & ~mask) | (state & mask);
    if (oldState == newState)
        return true;
    // The reset has to open before the row changes, as it freezes the counts that Qt sees.
    if (Batching())
        EnsurePendingReset();
    changed.state = newState;
    // Keeps selectedCount equal to the number of selected rows; SyncSelectionToQt,
    // ClearOtherStates and GetNextItem take shortcuts when it is 0.
    if ((oldState ^ newState) & LVIS_SELECTED)
        selectedCount += (newState & LVIS_SELECTED) ? 1 : -1;
    if (newState & LVIS_SELECTED)
        NoteSelected(static_cast<size_t>(row));
    // Callers pass false when the change came from Qt, which already shows it.
    if (toQt)
        PushRowToQt(row, oldState, newState);
    return NotifyItemChanged(row, oldState, newState);
}

bool ListViewState::ClearOtherStates(int keep, UINT mask) {
    // With nothing selected the selection bit drops out of the mask, which often saves the pass
    // over all rows.
    if ((mask & LVIS_SELECTED) && selectedCount == 0)
        mask &= ~LVIS_SELECTED;
    if (!mask)
        return true;
    const LifetimeGuard token(*this);
    // The size is read anew on each step because a handler called through ChangeState may add or
    // remove rows.
    for (size_t row = 0; row < rows.size(); ++row)
        if (static_cast<int>(row) != keep && (rows[row].state & mask)) {
            if (!ChangeState(static_cast<int>(row), 0, mask, true))
                return false;
        }
    return Alive(token);
}

void ListViewState::QtSelectionChanged(const QItemSelection& selected,
                                       const QItemSelection& deselected) {
    if (qtSyncDepth > 0 || resetPending)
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
    // Deselections go first, so the parent hears of the old row leaving before the new one
    // arrives. If the list died on the way, the second half is skipped.
    if (apply(deselected, 0))
        apply(selected, LVIS_SELECTED);
}

void ListViewState::QtCurrentChanged(const QModelIndex& current, const QModelIndex& /*previous*/) {
    if (qtSyncDepth > 0 || resetPending)
        return;
    ScopedQtDispatch dispatch;
    const int row = current.isValid() ? current.row() : -1;
    // Row -1, for no current index, keeps no row, so every focus bit is cleared.
    if (!ClearOtherStates(row, LVIS_FOCUSED))
        return;
    if (row >= 0)
        ChangeState(row, LVIS_FOCUSED, LVIS_FOCUSED, false);
}
