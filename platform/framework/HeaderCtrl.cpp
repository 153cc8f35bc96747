#include "platform/framework/HeaderCtrl.h"

#include "platform/comctl/CommonControls.h"

const CRuntimeClass CHeaderCtrl::classCHeaderCtrl = {"CHeaderCtrl", &CWnd::classCWnd, nullptr};

CHeaderCtrl::CHeaderCtrl() = default;

CHeaderCtrl::~CHeaderCtrl() = default;

const CRuntimeClass* CHeaderCtrl::GetRuntimeClass() const {
    return &classCHeaderCtrl;
}

const MessageTable* CHeaderCtrl::GetMessageTable() const {
    static const MessageTable table = MessageTable::Of<CHeaderCtrl>(CWnd::GetMessageTable());
    return &table;
}

BOOL CHeaderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, WC_HEADERW, nullptr, style | WS_CHILD, rect, parent, id);
}
