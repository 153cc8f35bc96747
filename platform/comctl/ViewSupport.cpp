/*
 * Completes the caller's header in place and sends it synchronously, so the parent's changes to
 * the record are there on return.
 */
#include "platform/comctl/ViewSupport.h"

#include "platform/win/WindowWidgets.h"

LRESULT SendNotification(HWND control, UINT code, NMHDR* header) {
    header->hwndFrom = control;
    const HWND parent = NotificationParent(control, &header->idFrom);
    header->code = code;
    if (!parent)
        return 0;
    return SendMessageW(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}
