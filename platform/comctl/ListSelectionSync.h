#pragma once
// Internal to platform/comctl: a list view's selection shown in Qt's selection model. The rows'
// state bits (ListItems) are the truth; the sync writes them into the selection model that the
// views draw and the user's input changes. What that model signals while the sync writes, or
// while an Echo stands, is the sync's own echo and not the user's input: Echoing() tells.
// Callers write nothing while a batch of model resets is open; its end shows the whole selection.

#include "platform/win/BaseTypes.h"

class ListItems;
class ListModel;
class QItemSelectionModel;

class ListSelectionSync {
public:
    ListSelectionSync(ListModel& model, QItemSelectionModel& selection);

    // Marks what the selection model signals meanwhile as an echo.
    class Echo {
    public:
        explicit Echo(ListSelectionSync& sync) : sync(sync) { ++sync.echoDepth; }
        ~Echo() { --sync.echoDepth; }
        Echo(const Echo&) = delete;
        Echo& operator=(const Echo&) = delete;

    private:
        ListSelectionSync& sync;
    };
    void BeginEcho() { ++echoDepth; }
    void EndEcho() { --echoDepth; }
    bool Echoing() const { return echoDepth > 0; }

    // The whole selection, one range of whole rows per run of selected rows, and the focused row
    // as the current one.
    void ShowAll(const ListItems& items, int columnCount);
    // The focused row (-1: none) as the current one.
    void ShowCurrent(int focusedRow);
    // One row's change of state bits.
    void ShowRow(int row, UINT oldState, UINT newState);

private:
    ListModel& model;
    QItemSelectionModel& selection;
    int echoDepth = 0;
};
