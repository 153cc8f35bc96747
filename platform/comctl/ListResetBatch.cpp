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
    client.EnterModelReset();
    model.Resetting();
    client.LeaveModelReset();
    open = true;
}

void ListResetBatch::End() {
    if (!open)
        return;
    client.EnterModelReset();
    open = false;
    model.Reset();
    client.LeaveModelReset();
    client.ModelResetTaken();
}

void ListResetBatch::Abandon() {
    if (!open)
        return;
    client.EnterModelReset();
    open = false;
    model.Reset();
    client.LeaveModelReset();
}

void ListResetBatch::EndSoon() {
    if (endScheduled || IsRedrawSuspended(window))
        return;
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
