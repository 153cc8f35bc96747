#pragma once
// The wrapper of a list-view control window. The control's own messages are sent through
// SendMessage; typed wrappers join as the control's message set grows.

#include "platform/framework/Wnd.h"

class CListCtrl : public CWnd {
public:
    CListCtrl();
    ~CListCtrl() override;

    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass classCListCtrl;
    const MessageTable* GetMessageTable() const override;

    // Creates the control as a child window of the parent.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
};
