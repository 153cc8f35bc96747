/*
 * Copies the list's row state bits into Qt's selection model. One routine rebuilds the whole
 * selection from every row, another applies one row's changed bits, and the current index is
 * written apart from the selected ranges. All of them write under an Echo, so the signals that a
 * write raises can be told from the user's input.
 */
#include "platform/comctl/ListSelectionSync.h"

#include <QItemSelectionModel>

#include <algorithm>

#include "platform/comctl/ListItems.h"
#include "platform/comctl/ListModel.h"

ListSelectionSync::ListSelectionSync(ListModel& model, QItemSelectionModel& selection)
    : model(model), selection(selection) {}

void ListSelectionSync::ShowCurrent(int focusedRow) {
    const Echo echo(*this);
    // NoUpdate moves the current index alone; the selected rows stay as they are.
    if (focusedRow >= 0)
        selection.setCurrentIndex(model.index(focusedRow, 0), QItemSelectionModel::NoUpdate);
    else
        selection.clearCurrentIndex();
}

void ListSelectionSync::ShowAll(const ListItems& items, int columnCount) {
    {
        const Echo echo(*this);
        if (items.SelectedCount() == 0) {
            selection.clearSelection();
        } else {
            // Each run of selected rows as one range of whole rows: widening the ranges to rows
            // (QItemSelectionModel::Rows) merges every range with all before it, which costs the
            // square of the runs when many rows are selected apart.
            QItemSelection ranges;
            int runStart = -1;
            const int count = items.Count();
            const int lastColumn = std::max(0, columnCount - 1);
            // Runs one step past the last row so that a run reaching the end is closed too: with 5
            // rows and rows 3 and 4 selected, step 5 counts as unselected and adds the range 3 to
            // 4.
            for (int row = 0; row <= count; ++row) {
                const bool selected =
                    row < count && (items[static_cast<size_t>(row)].state & LVIS_SELECTED);
                if (selected && runStart < 0)
                    runStart = row;
                else if (!selected && runStart >= 0) {
                    ranges.select(model.index(runStart, 0), model.index(row - 1, lastColumn));
                    runStart = -1;
                }
            }
            selection.select(ranges, QItemSelectionModel::ClearAndSelect);
        }
    }
    ShowCurrent(items.FocusedRow());
}

void ListSelectionSync::ShowRow(int row, UINT oldState, UINT newState) {
    const Echo echo(*this);
    const UINT changed = oldState ^ newState;
    if (changed & LVIS_SELECTED)
        selection.select(model.index(row, 0),
                         ((newState & LVIS_SELECTED) ? QItemSelectionModel::Select
                                                     : QItemSelectionModel::Deselect) |
                             QItemSelectionModel::Rows);
    if (changed & LVIS_FOCUSED) {
        if (newState & LVIS_FOCUSED)
            selection.setCurrentIndex(model.index(row, 0), QItemSelectionModel::NoUpdate);
        else if (selection.currentIndex().row() == row)
            selection.clearCurrentIndex();
    }
}
