#pragma once
// The wrapper of a tree-view control window. The control's own messages are sent through
// SendMessage; typed wrappers join as the control's message set grows.

#include "platform/framework/Wnd.h"

class CTreeCtrl : public CWnd {
public:
    CTreeCtrl();
    ~CTreeCtrl() override;

    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass classCTreeCtrl;
    const MessageTable* GetMessageTable() const override;

    // Creates the control as a child window of the parent.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
};
