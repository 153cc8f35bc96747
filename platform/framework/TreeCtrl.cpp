#include "platform/framework/TreeCtrl.h"

#include "platform/comctl/CommonControls.h"

const CRuntimeClass CTreeCtrl::classCTreeCtrl = {"CTreeCtrl", &CWnd::classCWnd, nullptr};

CTreeCtrl::CTreeCtrl() = default;

CTreeCtrl::~CTreeCtrl() = default;

const CRuntimeClass* CTreeCtrl::GetRuntimeClass() const {
    return &classCTreeCtrl;
}

const MessageTable* CTreeCtrl::GetMessageTable() const {
    static const MessageTable table = MessageTable::Of<CTreeCtrl>(CWnd::GetMessageTable());
    return &table;
}

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, WC_TREEVIEWW, nullptr, style | WS_CHILD, rect, parent, id);
}
