#pragma once
// Internal to platform/comctl: the batching of a list view's model resets. A view told of each
// of many changes pays a pass over its rows for each; a batch tells it of a run of changes as
// one model reset. While a batch is open the model shows the row and column counts frozen when
// it opened and sends no signal; ending it sends the one reset, after which the list gives the
// views back what a reset loses. A change made while WM_SETREDRAW FALSE holds the window's
// drawing opens a batch; WM_SETREDRAW TRUE, a query that needs the views' layout, or the return
// to the event loop after a run of removals ends it.

#include <memory>

#include "platform/win/WindowApi.h"
#include "platform/win/WindowWidgets.h"

class ListModel;
class QObject;

class ListResetBatch {
public:
    // What the batch asks of the list it batches for.
    class Client {
    public:
        // The counts the views would see now.
        virtual int CurrentRowCount() const = 0;
        virtual int CurrentColumnCount() const = 0;
        // Around the model's reset signals: what the views change meanwhile (their selection,
        // their sections) is the reset's doing, not the user's.
        virtual void EnterModelReset() = 0;
        virtual void LeaveModelReset() = 0;
        // The views took a reset: they get back their column widths, sort mark and selection.
        virtual void ModelResetTaken() = 0;

    protected:
        ~Client() = default;
    };

    ListResetBatch(HWND window, ListModel& model, Client& client);
    ~ListResetBatch();
    ListResetBatch(const ListResetBatch&) = delete;
    ListResetBatch& operator=(const ListResetBatch&) = delete;

    bool Open() const { return open; }
    // Whether a change now goes into a batch: one is open, or the window's drawing is held.
    // Inline, as Begin: a fill asks for each of its messages.
    bool Batching() const { return open || IsRedrawSuspended(window); }
    // The counts the model reports.
    int RowCount() const { return open ? frozenRows : client.CurrentRowCount(); }
    int ColumnCount() const { return open ? frozenColumns : client.CurrentColumnCount(); }

    // Opens a batch, unless one is open.
    void Begin() {
        if (!open)
            OpenBatch();
    }
    // Ends the open batch, if any, with the model's reset.
    void End();
    // Ends the open batch for a window that goes: the views turn empty, nothing is given back.
    void Abandon() { Close(); }
    // Ends the batch once control is back in the event loop, unless the window's drawing is held
    // by then.
    void EndSoon();
    // Runs a change that the views learn of by one reset: at once, or when the batch ends.
    template <typename Change>
    void ResetWith(Change change) {
        if (Batching()) {
            Begin();
            change();
            return;
        }
        BeginReset();
        change();
        EndReset();
    }

private:
    void OpenBatch();
    // Sends the open batch's reset; false when none was open.
    bool Close();
    void BeginReset();
    void EndReset();

    HWND window;
    ListModel& model;
    Client& client;
    // The context of EndSoon's call: a call still due when the batch goes is dropped with it.
    std::unique_ptr<QObject> timerContext;
    bool open = false;
    bool endScheduled = false;
    int frozenRows = 0;
    int frozenColumns = 0;
};
