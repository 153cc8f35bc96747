/*
 * Turns typed calls into the messages of a header control and casts the answers back. Apart from
 * the window handle inherited from CWnd it keeps no state here, so the items live in the control.
 * A CListCtrl also uses this class to stand for its own header window.
 */
#include "platform/framework/HeaderCtrl.h"

#include "platform/comctl/CommonControls.h"

const CRuntimeClass CHeaderCtrl::classCHeaderCtrl = {"CHeaderCtrl", &CWnd::classCWnd, nullptr};

CHeaderCtrl::CHeaderCtrl() = default;

CHeaderCtrl::~CHeaderCtrl() = default;

const CRuntimeClass* CHeaderCtrl::GetRuntimeClass() const {
    return &classCHeaderCtrl;
}

const MessageTable* CHeaderCtrl::GetMessageTable() const {
    // Built at the first call and shared by all objects; it continues into the table of CWnd.
    static const MessageTable table = MessageTable::Of<CHeaderCtrl>(CWnd::GetMessageTable());
    return &table;
}

BOOL CHeaderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, WC_HEADERW, nullptr, style | WS_CHILD, rect, parent, id);
}

int CHeaderCtrl::GetItemCount() const {
    // The -1 keeps a missing window apart from a header without items, which answers 0.
    if (!IsWindow(windowHandle))
        return -1;
    return static_cast<int>(SendMessage(HDM_GETITEMCOUNT));
}

BOOL CHeaderCtrl::GetItem(int index, HDITEMW* item) const {
    return static_cast<BOOL>(
        SendMessage(HDM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}

BOOL CHeaderCtrl::SetItem(int index, HDITEMW* item) {
    return static_cast<BOOL>(
        SendMessage(HDM_SETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}

int CHeaderCtrl::InsertItem(int index, HDITEMW* item) {
    return static_cast<int>(
        SendMessage(HDM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}

BOOL CHeaderCtrl::DeleteItem(int index) {
    return static_cast<BOOL>(SendMessage(HDM_DELETEITEM, static_cast<WPARAM>(index)));
}
