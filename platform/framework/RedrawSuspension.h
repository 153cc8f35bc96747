#pragma once
// Drawing of a window is off from construction to destruction, then the window is redrawn once
// (invalidated, erased and updated), also when an exception ends the scope: the frame of a
// control's fill.

#include "platform/framework/Wnd.h"

class RedrawSuspension {
public:
    explicit RedrawSuspension(CWnd& window) : window(window) { window.SetRedraw(FALSE); }
    ~RedrawSuspension() {
        window.SetRedraw(TRUE);
        window.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    RedrawSuspension(const RedrawSuspension&) = delete;
    RedrawSuspension& operator=(const RedrawSuspension&) = delete;

private:
    CWnd& window;
};
