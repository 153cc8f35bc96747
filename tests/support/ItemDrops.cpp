/*
 * Builds a text/uri-list payload and plays a drag of it at the widget behind a window handle,
 * sending Qt's drag events one after the other on the calling thread and keeping the widget's
 * answers in the outcome.
 */
#include "tests/support/ItemDrops.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDropEvent>

#include "platform/shellapi/ShellTypes.h"
#include "platform/win/WindowWidgets.h"

std::unique_ptr<QMimeData> UriListData(const std::vector<std::string>& uris) {
    QByteArray list;
    // CR LF ends each URI, the last one too; an empty vector still gives data that has the format,
    // with no bytes.
    for (const std::string& uri : uris)
        list += QByteArray::fromStdString(uri) + "\r\n";
    auto data = std::make_unique<QMimeData>();
    data->setData(QStringLiteral("text/uri-list"), list);
    return data;
}

DropOutcome PlayDrop(HWND target, const QMimeData& data, bool leave) {
    DropOutcome outcome;
    QWidget* widget = WidgetOfWindow(target);
    if (!widget)
        return outcome;
    // A scroll area receives its drag events through its viewport, so the drag is aimed there.
    if (auto* scrolled = qobject_cast<QAbstractScrollArea*>(widget))
        widget = scrolled->viewport();
    const QPoint middle = widget->rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    outcome.entered = enter.isAccepted();
    // A refused enter ends the drag: a widget that refuses gets no move and no drop.
    if (!outcome.entered)
        return outcome;
    QDragMoveEvent move(middle + QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    if (leave) {
        QDragLeaveEvent gone;
        QApplication::sendEvent(widget, &gone);
        return outcome;
    }
    QDropEvent drop(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    outcome.taken = drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
    return outcome;
}
