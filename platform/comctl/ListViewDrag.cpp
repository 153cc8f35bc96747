/*
 * Turns a drag begun in a Qt view into the list view's notification, taking the row from the
 * view's current index and the pointer position from the cursor.
 */
#include "platform/comctl/ListViewDrag.h"

#include <QAbstractItemView>
#include <QCursor>

#include "platform/comctl/ListViewControl.h"
#include "platform/comctl/ViewSupport.h"
#include "platform/win/WindowWidgets.h"

void SendBeginDrag(QAbstractItemView* view, const ListViewControl* control) {
    HWND window = WindowOfWidget(view);
    QWidget* windowWidget = WidgetOfWindow(window);
    // The press made the pressed row the current one.
    const int row = view->currentIndex().row();
    // Without a current index the row is -1, for which RowAt gives null, and nothing is sent.
    const ListRow* pressed = control ? control->RowAt(row) : nullptr;
    if (!windowWidget || !pressed)
        return;
    NMLISTVIEW drag{};
    drag.iItem = row;
    drag.lParam = pressed->param;
    const QPoint client = windowWidget->mapFromGlobal(QCursor::pos());
    drag.ptAction = {client.x(), client.y()};
    ScopedQtDispatch dispatch;
    SendNotification(window, LVN_BEGINDRAG, &drag.hdr);
}
