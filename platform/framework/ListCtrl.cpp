#include "platform/framework/ListCtrl.h"

#include "platform/comctl/CommonControls.h"

const CRuntimeClass CListCtrl::classCListCtrl = {"CListCtrl", &CWnd::classCWnd, nullptr};

CListCtrl::CListCtrl() = default;

CListCtrl::~CListCtrl() = default;

const CRuntimeClass* CListCtrl::GetRuntimeClass() const {
    return &classCListCtrl;
}

const MessageTable* CListCtrl::GetMessageTable() const {
    static const MessageTable table = MessageTable::Of<CListCtrl>(CWnd::GetMessageTable());
    return &table;
}

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, WC_LISTVIEWW, nullptr, style | WS_CHILD, rect, parent, id);
}
