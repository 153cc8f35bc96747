/*
 * Splits a model reset in two: OpenBatch freezes the counts and sends the begin signal, Close
 * sends the end signal later. End also has the client restore the views, as EndReset does after a
 * single change.
 */
#include "platform/comctl/ListResetBatch.h"

#include <QObject>
#include <QTimer>

#include "platform/comctl/ListModel.h"

ListResetBatch::ListResetBatch(HWND window, ListModel& model, Client& client)
    : window(window), model(model), client(client), timerContext(std::make_unique<QObject>()) {}

ListResetBatch::~ListResetBatch() = default;

void ListResetBatch::OpenBatch() {
    frozenRows = client.CurrentRowCount();
    frozenColumns = client.CurrentColumnCount();
    BeginReset();
    client.LeaveModelReset();
    open = true;
}

void ListResetBatch::End() {
    if (Close())
        client.ModelResetTaken();
}

bool ListResetBatch::Close() {
    if (!open)
        return false;
    client.EnterModelReset();
    // Cleared before the reset is sent, so that RowCount gives the current count when the views
    // read again.
    open = false;
    model.Reset();
    client.LeaveModelReset();
    return true;
}

void ListResetBatch::EndSoon() {
    if (endScheduled || IsRedrawSuspended(window))
        return;
    // One pending call serves a whole run of removals.
    endScheduled = true;
    QTimer::singleShot(0, timerContext.get(), [this] {
        endScheduled = false;
        if (!IsRedrawSuspended(window))
            End();
    });
}

void ListResetBatch::BeginReset() {
    client.EnterModelReset();
    model.Resetting();
}

void ListResetBatch::EndReset() {
    model.Reset();
    client.LeaveModelReset();
    client.ModelResetTaken();
}
